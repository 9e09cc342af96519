#include "integration/platform.h"

#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace glimra {

namespace {

bool is_dot_or_dot_dot(const QString& name) {
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

FolderListing list_folder(const QString& folder) {
    FolderListing out;
    if (folder.isEmpty())
        return out;
#ifdef Q_OS_WIN
    // A drive root already ends in its separator (C:\ for example).
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.utf16()), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            out.error = qt_error_string(int(code));
        return out;
    }
    do {
        FolderEntry e{QString::fromWCharArray(data.cFileName), EntryKind::File};
        if (is_dot_or_dot_dot(e.name))
            continue;
        // A link to a folder carries the folder attribute itself.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            e.kind = EntryKind::Folder;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
            e.kind = EntryKind::Other;
        out.entries << e;
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
#else
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d) {
        out.error = qt_error_string(errno);
        return out;
    }
    const int fd = ::dirfd(d);
    while (const dirent* ent = ::readdir(d)) {
        FolderEntry e{QFile::decodeName(ent->d_name), EntryKind::Other};
        if (is_dot_or_dot_dot(e.name))
            continue;
        // stat, not lstat: a link counts as what it leads to.
        struct stat st {};
        if (::fstatat(fd, ent->d_name, &st, 0) == 0) {
            if (S_ISDIR(st.st_mode))
                e.kind = EntryKind::Folder;
            else if (S_ISREG(st.st_mode))
                e.kind = EntryKind::File;
        }
        out.entries << e;
    }
    ::closedir(d);
#endif
    return out;
}

void set_app_identity() {
#ifdef Q_OS_WIN
    // Looked up at run time so a shell32 without the function cannot stop start-up.
    using SetId = HRESULT(WINAPI*)(PCWSTR);
    if (HMODULE shell32 = ::LoadLibraryW(L"shell32.dll")) {
        auto fn = reinterpret_cast<SetId>(reinterpret_cast<void*>(
            ::GetProcAddress(shell32, "SetCurrentProcessExplicitAppUserModelID")));
        if (fn)
            fn(reinterpret_cast<PCWSTR>(QString::fromLatin1(APP_USER_MODEL_ID).utf16()));
    }
#endif
}

void set_desktop_file_name(QGuiApplication& app) {
#ifndef Q_OS_WIN
    // The freedesktop counterpart of the AppUserModelID: the shell groups our
    // windows under tavrik-glimra.desktop.
    app.setDesktopFileName(QString::fromLatin1(DESKTOP_FILE_NAME));
#else
    Q_UNUSED(app);
#endif
}

} // namespace glimra

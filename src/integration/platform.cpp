#include "integration/platform.h"

#include "app/settings.h"

#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimra {

void set_app_identity() {
#ifdef Q_OS_WIN
    // Looked up at run time so a shell32 without the function cannot stop start-up.
    using SetId = HRESULT(WINAPI*)(PCWSTR);
    if (HMODULE shell32 = ::LoadLibraryW(L"shell32.dll")) {
        auto fn = reinterpret_cast<SetId>(reinterpret_cast<void*>(
            ::GetProcAddress(shell32, "SetCurrentProcessExplicitAppUserModelID")));
        if (fn)
            fn(L"Tavrik.Glimra");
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

#include "integration/platform.h"

#include "app/settings.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#ifdef Q_OS_WIN
#include <QProcess>
#include <io.h>
#include <windows.h>
// Needs what windows.h declares.
#include <shellapi.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef GLIMRA_HAVE_XCB
#include <xcb/xcb.h>
#endif
#endif

namespace glimra {

namespace {

bool is_dot_or_dot_dot(const QString& name) {
    return name == QLatin1String(".") || name == QLatin1String("..");
}

#ifndef Q_OS_WIN
EntryKind kind_of_mode(mode_t mode) {
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

EntryKind entry_kind(int folder_fd, const dirent* ent) {
#ifdef _DIRENT_HAVE_D_TYPE
    // The type the directory already holds spares a stat per entry, which in a
    // folder of 100,000 files is most of the listing's time.
    switch (ent->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
#endif
    // stat, not lstat: a link counts as what it leads to.
    struct stat st {};
    if (::fstatat(folder_fd, ent->d_name, &st, 0) != 0)
        return EntryKind::Other;
    return kind_of_mode(st.st_mode);
}
#endif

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
        e.kind = entry_kind(fd, ent);
        out.entries << e;
    }
    ::closedir(d);
#endif
    return out;
}

bool display_pixel_bound_possible() {
#ifdef Q_OS_WIN
    return true;
#elif defined(GLIMRA_HAVE_XCB)
    // Only where Qt will use X: a Wayland session has no such size before Qt is up.
    return x11_platform_expected(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                 qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY"));
#else
    return false;
#endif
}

#if !defined(Q_OS_WIN) && defined(GLIMRA_HAVE_XCB)
namespace {

// An X server that sees one client leave just as the next arrives can drop the
// newcomer (Xvfb 21.1 reset about one such connection in ten). Closed at once,
// the size probe would cost Qt its own connection, made a moment later, and the
// launch would end for want of a display; the newest probe stays connected
// until close_display_probe() instead.
std::mutex probe_mutex;
xcb_connection_t* held_probe = nullptr;

void keep_probe(xcb_connection_t* c) {
    {
        std::lock_guard lock(probe_mutex);
        std::swap(held_probe, c);
    }
    // The older one leaves only now that the newer one is connected.
    if (c)
        ::xcb_disconnect(c);
}

} // namespace
#endif

void close_display_probe() {
#if !defined(Q_OS_WIN) && defined(GLIMRA_HAVE_XCB)
    xcb_connection_t* c = nullptr;
    {
        std::lock_guard lock(probe_mutex);
        c = std::exchange(held_probe, nullptr);
    }
    if (c)
        ::xcb_disconnect(c);
#endif
}

QSize display_pixel_bound() {
#ifdef Q_OS_WIN
    QSize largest;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    for (DWORD i = 0; ::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        // The mode is in the monitor's own pixels, whatever the scaling.
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
            ::EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode))
            largest = largest.expandedTo(QSize(int(mode.dmPelsWidth), int(mode.dmPelsHeight)));
    }
    return largest;
#elif defined(GLIMRA_HAVE_XCB)
    if (!display_pixel_bound_possible())
        return {};
    int number = 0;
    xcb_connection_t* c = ::xcb_connect(nullptr, &number);
    QSize size;
    if (!::xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = ::xcb_setup_roots_iterator(::xcb_get_setup(c));
        for (; it.rem > 0 && number > 0; --number)
            ::xcb_screen_next(&it);
        if (it.rem > 0)
            size = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
        keep_probe(c);
    } else {
        ::xcb_disconnect(c);
    }
    return size;
#else
    return {};
#endif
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

std::jthread preload_font_configuration() {
#ifndef Q_OS_WIN
    // Fontconfig keeps one configuration per process, made safely from any
    // thread; Qt's fonts then find it ready instead of parsing it themselves.
    return std::jthread([core = current_core()] {
        leave_core(core);
        FcInit();
    });
#else
    return {};
#endif
}

bool x11_platform_expected(const QByteArray& qpa_platform, const QByteArray& wayland_display,
                           const QByteArray& session_type, const QByteArray& display) {
    if (!qpa_platform.isEmpty())
        return qpa_platform.split(';').first().startsWith("xcb");
    if (!wayland_display.isEmpty() || session_type == "wayland")
        return false;
    return !display.isEmpty();
}

std::jthread preload_display_libraries() {
#ifndef Q_OS_WIN
    if (!x11_platform_expected(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                               qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY")))
        return {};
    // Asked here, not on the thread: Qt reads its configuration again once
    // the application object exists, and that must not race this read.
    const QByteArray plugins = QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    return std::jthread([plugins, core = current_core()] {
        leave_core(core);
        // Never closed: Qt opens the same files and keeps them for the process.
        for (const char* name : {"/platforms/libqxcb.so",
                                 "/platforminputcontexts/libcomposeplatforminputcontextplugin.so"})
            ::dlopen((plugins + name).constData(), RTLD_NOW | RTLD_LOCAL);
        ::dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
    });
#else
    return {};
#endif
}

namespace {

// 0 never asked, 1 being asked, 2 answered.
std::atomic<int> tray_host_lookup{0};

} // namespace

std::jthread preload_session_bus() {
#ifndef Q_OS_WIN
    tray_host_lookup = 1;
    return std::jthread([core = current_core()] {
        // The bus's own thread, which Qt makes here, keeps to the other cores
        // too: it only waits on the bus.
        leave_core(core);
        (void)QDBusConnection::sessionBus().isConnected();
        // Qt keeps the answer for the process. Asked for messages rather than
        // for a tray: that question looks for no X tray window, whose watcher
        // belongs to the window's thread.
        (void)QSystemTrayIcon::supportsMessages();
        tray_host_lookup = 2;
        tray_host_lookup.notify_all();
    });
#else
    return {};
#endif
}

bool tray_host_lookup_running() {
    return tray_host_lookup == 1;
}

void wait_for_tray_host_lookup() {
    tray_host_lookup.wait(1);
}

#ifdef Q_OS_LINUX
namespace {

// The kernel's struct sched_attr, which glibc 2.36 does not declare.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
    std::uint32_t util_min;
    std::uint32_t util_max;
};

// Under the normal policy the runtime is the turn the thread asks for. The
// threads it makes later start with the system's turn: a decoder or a file
// reader with short turns would win the core from the window and the display
// server as often as lose it. Kernels before custom turns ignore the request.
void ask_short_turn(pid_t tid, std::uint64_t runtime_ns) {
    constexpr std::uint64_t RESET_ON_FORK = 0x01;
    if (::sched_getscheduler(tid) != SCHED_OTHER)
        return;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno != 0)
        return;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.flags = RESET_ON_FORK;
    attr.runtime = runtime_ns;
    ::syscall(SYS_sched_setattr, tid, &attr, 0u);
}

} // namespace
#endif

int current_core() {
#ifdef Q_OS_LINUX
    return ::sched_getcpu();
#else
    return -1;
#endif
}

void leave_core(int core) {
#ifdef Q_OS_LINUX
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (core < 0 || core >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof cores, &cores) != 0 ||
        !CPU_ISSET(core, &cores) || CPU_COUNT(&cores) < 2)
        return;
    CPU_CLR(core, &cores);
    ::sched_setaffinity(0, sizeof cores, &cores);
#else
    Q_UNUSED(core);
#endif
}

void take_all_cores() {
#ifdef Q_OS_LINUX
    // The process's first thread never leaves a core, so its set is the process's.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(::getpid(), sizeof cores, &cores) == 0)
        ::sched_setaffinity(0, sizeof cores, &cores);
#endif
}

void lower_thread_priority() {
#ifdef Q_OS_WIN
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(Q_OS_LINUX)
    // Linux keeps a nice value per thread; elsewhere this call would lower the
    // whole process, the window included. Qt's thread priorities change nothing
    // under the normal scheduling policy.
    constexpr int BACKGROUND_NICE = 5;
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now < BACKGROUND_NICE)
        ::setpriority(PRIO_PROCESS, self, BACKGROUND_NICE);
#endif
}

void ask_quick_wakeups() {
#ifdef Q_OS_LINUX
    // 0.1 ms, the shortest the kernel grants.
    constexpr std::uint64_t QUICK_TURN_NS = 100'000;
    ask_short_turn(::gettid(), QUICK_TURN_NS);
    // Every event from the display passes through Qt's reader thread first.
    // Finding it reads a file per thread of the process, which a pool thread
    // does while the window is made.
    QThreadPool::globalInstance()->start([] {
        QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QXcbEventQueue")
                ask_short_turn(tid.toInt(), QUICK_TURN_NS);
        }
    });
#endif
}

quint64 thread_turn_ns(qint64 tid) {
#ifdef Q_OS_LINUX
    SchedAttr attr{};
    if (::syscall(SYS_sched_getattr, static_cast<pid_t>(tid), &attr, sizeof attr, 0u) != 0 ||
        attr.policy != SCHED_OTHER)
        return 0;
    return attr.runtime;
#else
    Q_UNUSED(tid);
    return 0;
#endif
}

std::jthread prepare_first_frame(QWidget& window) {
#if defined(MADV_POPULATE_WRITE)
    // Qt makes both when the window is first shown and painted, at this size;
    // made now, the first paint finds them and only the faults are left.
    (void)window.winId();
    QBackingStore* store = window.backingStore();
    if (!store)
        return {};
    store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return {};
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = (uintptr_t(image->constBits()) + page - 1) & ~(page - 1);
    const auto end =
        (uintptr_t(image->constBits()) + uintptr_t(image->sizeInBytes())) & ~(page - 1);
    return std::jthread([start, end, core = current_core()] {
        leave_core(core);
        // In slices, so the paint that may start meanwhile never waits long
        // for the memory map; the call maps pages without touching their bytes.
        constexpr uintptr_t SLICE = 256 * 1024;
        for (uintptr_t at = start; at < end; at += SLICE)
            if (::madvise(reinterpret_cast<void*>(at), std::min(SLICE, end - at),
                          MADV_POPULATE_WRITE) != 0)
                return;
    });
#else
    Q_UNUSED(window);
    return {};
#endif
}

QString windows_launch_command(const QString& exe, const QStringList& args) {
    // Backslashes whatever the build: this is the form Windows reads.
    QStringList parts{QLatin1Char('"') + QString(exe).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                      QLatin1Char('"')};
    for (const QString& a : args)
        parts << QLatin1Char('"') + a + QLatin1Char('"');
    return parts.join(QLatin1Char(' '));
}

QString exec_launch_command(const QString& exe, const QStringList& args) {
    QStringList parts;
    for (const QString& raw : QStringList{exe} + args) {
        QString quoted(QLatin1Char('"'));
        for (const QChar c : raw) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            // A lone % would start a field code the launcher replaces.
            else if (c == QLatin1Char('%'))
                quoted += QLatin1Char('%');
            quoted += c;
        }
        parts << quoted + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

QString launch_command(const QStringList& args) {
    const QString exe = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    return windows_launch_command(exe, args);
#else
    return exec_launch_command(exe, args);
#endif
}

#ifdef Q_OS_WIN

namespace {

std::unique_ptr<QSettings> run_key() {
    return std::make_unique<QSettings>(QString::fromLatin1(RUN_KEY), QSettings::NativeFormat);
}

} // namespace

QString autostart_entry_path() {
    return QString::fromLatin1(RUN_KEY) + QLatin1Char('\\') + QString::fromLatin1(APP_NAME);
}

bool autostart_enabled() {
    return run_key()->contains(QString::fromLatin1(APP_NAME));
}

bool set_autostart(bool on, QString* error) {
    auto key = run_key();
    if (on)
        key->setValue(QString::fromLatin1(APP_NAME), launch_command({QStringLiteral("--tray")}));
    else
        key->remove(QString::fromLatin1(APP_NAME));
    key->sync();
    if (key->status() == QSettings::NoError)
        return true;
    // QSettings keeps only a status; a refused registry write is an access problem.
    if (error)
        *error = qt_error_string(ERROR_ACCESS_DENIED);
    return false;
}

#else

namespace {

// The string-value escapes of a desktop entry, applied over the Exec quoting.
QString desktop_string(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    return out;
}

bool hidden_entry(const QByteArray& text) {
    bool in_entry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            in_entry = line == "[Desktop Entry]";
        else if (in_entry && line.startsWith("Hidden") && line.mid(6).trimmed().startsWith('='))
            return line.mid(line.indexOf('=') + 1).trimmed() == "true";
    }
    return false;
}

} // namespace

QString autostart_entry_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QString::fromLatin1(DESKTOP_FILE_NAME) +
           QStringLiteral(".desktop");
}

bool autostart_enabled() {
    QFile f(autostart_entry_path());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return !hidden_entry(f.readAll());
}

bool set_autostart(bool on, QString* error) {
    const QString path = autostart_entry_path();
    if (!on) {
        QFile f(path);
        if (!f.exists() || f.remove())
            return true;
        if (error)
            *error = f.errorString();
        return false;
    }
    // Without the folder the save below fails and says why.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                          QString::fromLatin1(APP_NAME) + QStringLiteral("\nExec=") +
                          desktop_string(launch_command({QStringLiteral("--tray")})) +
                          QLatin1Char('\n');
    const QByteArray bytes = entry.toUtf8();
    // commit() does not notice when its own final flush fails, so flush first:
    // a cut-short entry would otherwise count as written.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() && f.commit())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

#endif

bool sync_to_disk(QFile& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != FALSE;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool replace_file(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const QString src = QDir::toNativeSeparators(from), dst = QDir::toNativeSeparators(to);
    return ::MoveFileExW(reinterpret_cast<LPCWSTR>(src.utf16()),
                         reinterpret_cast<LPCWSTR>(dst.utf16()),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
#else
    // rename() replaces atomically: readers see the old file or the new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

QString thumbnail_cache_root() {
#ifdef Q_OS_WIN
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
#endif
    return base.isEmpty() ? QString() : base + QStringLiteral("/thumbnails");
}

QStringList process_arguments(int argc, char** argv) {
    QStringList args;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            args << QString::fromWCharArray(wide[i]);
        ::LocalFree(wide);
    }
#else
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
#endif
    return args;
}

// File services: trash, reveal, rename and the Pictures folder.

#ifndef Q_OS_WIN
namespace {

// Qt 6.4 reports success but moves the file into files/ under the working
// folder when it cannot set up the home trash: on a fresh account without the
// user's data folder, or when Trash there is not a folder. So the home trash,
// which Qt also falls back to for other volumes, is set up here first.
bool home_trash_ready() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QDir top(data);
    const QString trash = QStringLiteral("Trash");
    if (!top.exists(trash))
        top.mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir dir(top.filePath(trash));
    for (const QString& sub : {QStringLiteral("files"), QStringLiteral("info")}) {
        if (!dir.exists(sub))
            dir.mkdir(sub);
        if (!QFileInfo(dir.filePath(sub)).isDir())
            return false;
    }
    return true;
}

} // namespace
#endif

bool move_to_trash(const QString& path) {
#ifndef Q_OS_WIN
    if (!home_trash_ready())
        return false;
#endif
    // Only a file that has really gone counts as moved.
    return QFile::moveToTrash(path) && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
}

void reveal_file(const QString& path) {
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("explorer"),
                            {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#else
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous, so a slow or activating file manager never blocks the window;
    // an error (nobody owns the name, no activatable service) opens the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             QDesktopServices::openUrl(folder);
                         w->deleteLater();
                     });
#endif
}

std::optional<SystemError> rename_file(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused.
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                      0) != FALSE)
        return std::nullopt;
    const DWORD code = ::GetLastError();
    // qt_error_string reads small numbers as C library codes, which Windows
    // error numbers are not.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const QString message =
        length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    ::LocalFree(buffer);
    return SystemError{int(code), message};
#else
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    int rc = -1;
#ifdef RENAME_NOREPLACE
    rc = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
    // File systems without the flag refuse it; the caller has checked the target.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
        rc = ::rename(a.constData(), b.constData());
#else
    rc = ::rename(a.constData(), b.constData());
#endif
    if (rc == 0)
        return std::nullopt;
    const int code = errno;
    return SystemError{code, qt_error_string(code)};
#endif
}

QString pictures_folder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QImage large_image(QSize size, QImage::Format format) {
#ifdef MADV_HUGEPAGE
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0)
        return {};
    const qsizetype bpl = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const size_t bytes = size_t(bpl) * size_t(size.height());
    // Small pictures gain nothing and would round up to a whole large page.
    if (bytes < 4 * HUGE_PAGE)
        return QImage(size, format);
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* data = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!data)
        return QImage(size, format);
    // Only advice: without large pages the memory is as any other.
    ::madvise(data, rounded, MADV_HUGEPAGE);
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), bpl, format,
        [](void* p) { std::free(p); }, data);
#else
    return QImage(size, format);
#endif
}

} // namespace glimra

#include "app/startup.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/texts.h"
#include "branding/app_style.h"
#include "branding/theme_icons.h"
#include "browser/folder_tree.h"
#include "integration/default_viewer.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"
#include "viewer/image_list.h"
#include "viewer/jpeg_reduced.h"
#include "viewer/paths.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace glimra {

void configure_application(QApplication& app) {
    QApplication::setApplicationName(QString::fromLatin1(APP_NAME));
    QApplication::setApplicationVersion(QString::fromLatin1(APP_VERSION));
    QApplication::setOrganizationName(QString::fromLatin1(ORG_NAME));
    set_desktop_file_name(app);
    // Before any widget exists, so every one is made with it.
    if (!dynamic_cast<AppStyle*>(QApplication::style()))
        QApplication::setStyle(new AppStyle(QApplication::style()->name()));
#ifndef Q_OS_WIN
    apply_fallback_icon_theme();
    // Where the Korean face is missing, Latin letters would come from the
    // desktop's Latin face and Hangul from a Korean one. A Korean face of the
    // desktop has both, as the missing face does, and one face is one font
    // engine to make before the first frame rather than two.
    QFont::insertSubstitutions(QString::fromLatin1(APP_FONT_FAMILY),
                               {QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR")});
#endif
    QApplication::setFont(QFont(QString::fromLatin1(APP_FONT_FAMILY), APP_FONT_POINT_SIZE));
    // Hiding into the tray must never end the process.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool install_qt_translation(QApplication& app) {
    auto* tr = new QTranslator(&app);
    if (tr->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QApplication::installTranslator(tr))
        return true;
    delete tr;
    return false;
}

void claim_main_thread() {
    (void)QThread::currentThread();
}

std::jthread look_up_fonts() {
    QFont brand(QString::fromLatin1(BRAND_FONT_FAMILY), BRAND_FONT_POINT_SIZE);
    brand.setBold(true);
    return std::jthread([fonts = QList<QFont>{QApplication::font(), brand}, core = current_core()] {
        leave_core(core);
        QFontDatabase::families();
        for (const QFont& f : fonts)
            (void)QFontInfo(f).family();
        // Korean text asks for a font of its own script, whose fallback list
        // fontconfig sorts once per process: sorted here, not in the window's
        // first layout.
        (void)QFontMetrics(fonts.first()).horizontalAdvance(QStringLiteral("열기"));
    });
}

void start_loading_image_plugins() {
    static std::once_flag started;
    std::call_once(started, [] { QThreadPool::globalInstance()->start([] { SUPPORTED(); }); });
}

void configure_image_reader() {
    QImageReader::setAllocationLimit(IMAGE_ALLOCATION_LIMIT_MB);
}

QStringList path_arguments(const QStringList& args) {
    QStringList paths;
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("--")))
            paths << a;
    return paths;
}

InfoRequest info_request(const QStringList& args) {
    for (const QString& a : args) {
        if (a == QLatin1String("--help"))
            return InfoRequest::Help;
        if (a == QLatin1String("--version"))
            return InfoRequest::Version;
    }
    return InfoRequest::None;
}

namespace {

// Answered before the application object exists, so no display is needed.
bool answer_info_request(const QStringList& args) {
    const InfoRequest request = info_request(args);
    if (request == InfoRequest::None)
        return false;
    const QString text = request == InfoRequest::Help ? usage_text() : version_text() + '\n';
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
    return true;
}

// The raster engine splits a tall fill (a scroll bar's groove, a gradient)
// across the global thread pool and waits for every part. The pool starts its
// threads when first asked and ends them after 30 s idle, so the window's first
// frames, with the decoders busy, would wait for threads being made and
// scheduled. Made here, on a thread of their own, and kept.
std::jthread start_paint_helpers() {
    return std::jthread([core = current_core()] {
        leave_core(core);
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        // Each holds its thread a moment, so the next one needs a thread of its
        // own; the threads stay for good and paint beside the window's.
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                take_all_cores();
            });
    });
}

// How long a shown window may go without its first paint before what waits
// for that paint runs anyway (a window mapped where it cannot be seen).
constexpr int FIRST_PAINT_WAIT_MS = 500;

// Runs `fn` once, in the event loop's turn after the first paint of `window`
// (so after that frame is on its way to the screen), or after the wait above.
void after_first_frame(QWidget& window, std::function<void()> fn) {
    struct Watcher : QObject {
        std::function<void()> fn;
        void run() {
            if (fn)
                std::exchange(fn, nullptr)();
            deleteLater();
        }
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, this, &Watcher::run);
            }
            return false;
        }
    };
    auto* watcher = new Watcher;
    watcher->setParent(&window);
    watcher->fn = std::move(fn);
    window.installEventFilter(watcher);
    QTimer::singleShot(FIRST_PAINT_WAIT_MS, watcher, &Watcher::run);
}

} // namespace

int run_application(int argc, char** argv) {
    claim_main_thread();
    const QStringList args = process_arguments(argc, argv).mid(1);
    if (answer_info_request(args))
        return 0;
    set_app_identity();
    // A JPEG asked for is decoded while Qt loads, connects to the display and
    // the window is made, from the first thing on: it takes longer than all of
    // that. Anything else, or where the display's size cannot be known yet,
    // from when Qt is up.
    const QStringList paths = path_arguments(args);
    const bool early =
        !paths.isEmpty() && display_pixel_bound_possible() && decodes_before_qt(paths.first());
    configure_image_reader();
    if (early)
        start_head_start(paths.first());
    // Made while Qt connects to the display; joined before the first text.
    std::jthread fonts = preload_font_configuration();
    std::jthread paint_helpers = start_paint_helpers();
    // Its folder is read and sorted meanwhile too: thousands of names take longer.
    if (!paths.isEmpty())
        start_listing_ahead(paths.first());
    // Last of the threads started here: making a thread waits for a library
    // being loaded, and Qt loads these first thing, binding their symbols.
    std::jthread display_libraries = preload_display_libraries();
    // Qt sees the program name alone: every argument is ours ("--tray",
    // "--set-default" or a path), and a file named like one of Qt's options
    // must neither vanish nor change the window.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    // Qt is connected: the head start's display probe may leave now.
    close_display_probe();
    if (fonts.joinable())
        fonts.join();
    configure_application(app);

    // The hand-off comes before any other work: a launch that hands over pays
    // for nothing else, and its head start stops.
    if (send_instance_message(args)) {
        cancel_head_start();
        return 0;
    }
    if (args.contains(QLatin1String("--set-default"))) {
        cancel_head_start();
        write_setting(Setting::DefaultPromptSkipOnce, true);
        open_default_apps_settings();
        return 0;
    }

    // A folder's tree reads the folders it shows while the window is made.
    if (!paths.isEmpty()) {
        const QString launch = normalize_path(paths.first());
        if (QFileInfo(launch).isDir())
            start_folder_tree_ahead(launch);
    }

    // The screen reader bridge connects on the first text; a launch that
    // hands over must not wait for that connection.
    std::jthread bus = preload_session_bus();
    std::jthread fonts_found = look_up_fonts();
    install_qt_translation(app);
    // The first look-up of a file asked for waits for the image plug-ins;
    // without one they are loaded after the first frame, which needs none.
    if (!paths.isEmpty())
        start_loading_image_plugins();

    if (!paths.isEmpty() && !early)
        start_head_start(paths.first());

    MainWindow window;
    // What was asked for is opened before the window goes on screen: shown
    // first, it would sit there unable to answer until the folder was read.
    if (!paths.isEmpty())
        window.open_path(paths.first());
    // Declared after the window, so it is joined before the window goes.
    std::jthread first_frame;
    if (!paths.isEmpty() || !args.contains(QLatin1String("--tray"))) {
        first_frame = prepare_first_frame(window);
        window.show();
        // The window's first frame does not wait for it: a launch made that
        // soon is still starting Qt when this one listens.
        after_first_frame(window, [&window] {
            // A head start slower than Qt probes after the call above.
            close_display_probe();
            start_instance_server(&window);
        });
    } else {
        start_instance_server(&window);
    }
    return QApplication::exec();
}

} // namespace glimra

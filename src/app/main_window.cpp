#include "app/main_window.h"

#include "app/settings.h"
#include "app/startup.h"
#include "branding/app_style.h"
#include "branding/icons.h"
#include "branding/style.h"
#include "branding/theme_icons.h"
#include "browser/browser.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"
#include "viewer/image_view.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QMovie>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace glimra {

namespace {

// How long a shown window may go without its first paint before start-up
// finishes anyway.
constexpr int FIRST_PAINT_WAIT_MS = 500;
// How often start-up looks again whether the icon thread is through.
constexpr int ICON_THREAD_POLL_MS = 4;

} // namespace

MainWindow::MainWindow() {
    // First, so the icon thread has the whole making of the canvas for them.
    _paint_glyphs_ahead();
    // The toolbars' overflow buttons ask every image plug-in about the style's
    // icon files unless AppStyle gives that icon; then the pool loads them
    // meanwhile, started only now so that making the glyph thread does not
    // wait for them.
    const auto* style = dynamic_cast<const AppStyle*>(QApplication::style());
    if (!style || !style->gives_overflow_arrow())
        start_loading_image_plugins();
    resize(1280, 820);
    setAcceptDrops(true);
    // The window itself takes the keys; the canvas never takes focus.
    setFocusPolicy(Qt::StrongFocus);
    // Before the children exist, so each is styled once as it is polished
    // rather than made again when the sheet arrives.
    setStyleSheet(STYLE);

    _decoder = new DecodeService(this);
    connect(_decoder, &DecodeService::finished, this, &MainWindow::_on_decoded);

    // The first frame shows the canvas bare; its words and logo follow in the next.
    view = new ImageView(nullptr, ImageView::EmptyCanvas::Later);
    // A graphics view takes every drag for its scene and then refuses the drop;
    // files dropped on the canvas belong to the window.
    view->setAcceptDrops(false);

    stack = new QStackedWidget();
    stack->insertWidget(VIEW_PAGE, view);
    setCentralWidget(stack);

    slide_timer = new QTimer(this);
    slide_timer->setInterval(SLIDE_INTERVAL_MS);
    connect(slide_timer, &QTimer::timeout, this, [this] { step(1); });

    // The screen reader bridge waits for the session bus, which the bus thread
    // is connecting meanwhile; asked as late as can be, just before the first
    // texts would ask for it.
    (void)QAccessible::isActive();
    _build_actions();
    _build_toolbars();
    _build_statusbar();

    connect(view, &ImageView::mouseInfo, this, &MainWindow::_on_mouse_info);
    connect(view, &ImageView::zoomChanged, this, &MainWindow::_on_zoom_changed);
    connect(view, &ImageView::wheelNav, this, &MainWindow::step);
    connect(view, &ImageView::doubleClicked, this, &MainWindow::toggle_fullscreen);

    _setup_resident();
    _update_ui();

    // A window that is not shown (started for the tray) paints nothing: it
    // finishes on the first pass of the event loop.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || _first_paint_seen)
            _finish_startup_in_turns();
        else
            QTimer::singleShot(FIRST_PAINT_WAIT_MS, this, &MainWindow::_finish_startup_in_turns);
    });
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::Paint && !_first_paint_seen) {
        _first_paint_seen = true;
        // Queued, so the whole first frame reaches the screen before the rest is built.
        QTimer::singleShot(0, this, &MainWindow::_finish_startup_in_turns);
    }
    return QMainWindow::event(e);
}

void MainWindow::_finish_startup() {
    while (_startup_pending)
        _startup_step(false);
}

void MainWindow::_finish_startup_in_turns() {
    if (!_startup_pending)
        return;
    // Each part in a turn of its own: clicks and the window manager's pings
    // are answered between them.
    const bool waits = !_startup_step(true);
    if (_startup_pending)
        QTimer::singleShot(waits ? ICON_THREAD_POLL_MS : 0, this,
                           &MainWindow::_finish_startup_in_turns);
}

bool MainWindow::_startup_step(bool in_turns) {
    // The steps after the first look up icons; in turns they come once the
    // icon thread is through, rather than wait for it.
    if (in_turns && _startup_steps_done > 0 && _startup_steps_done < 3 && icon_theme_thread_busy())
        return false;
    if (in_turns && _startup_steps_done == 3 && !tray && tray_host_lookup_running())
        return false;
    switch (_startup_steps_done) {
    case 0:
        view->build_empty_canvas();
        // Both on threads of their own while the turns below run: the check of
        // the toolbar's glyphs that came from the cache, and the window icon.
        paint_held_glyphs();
        _window_logo = logo_icon();
        if (!edit_tb)
            _build_edit_toolbar();
        break;
    case 1:
        _correct_stale_glyphs();
        break;
    case 2:
        // Together these icons take longer than a frame: one per turn.
        if (_paint_later_icon())
            return true;
        break;
    case 3:
        if (_setup_tray_part())
            return true;
        break;
    default:
        QApplication::setWindowIcon(_window_logo);
        // Unless the window started it, nothing before needed it.
        start_loading_image_plugins();
        _setup_updater();
        _startup_pending = false;
        break;
    }
    ++_startup_steps_done;
    return true;
}

Browser* MainWindow::_ensure_browser() {
    if (!browser) {
        // Its folder icons come from the theme, and the icon loader is not shared.
        wait_for_icon_theme_indexes();
        browser = new Browser(stack, _decoder);
        browser->paint_after_cards(main_tb);
        connect(browser, &Browser::imageActivated, this, &MainWindow::_open_from_browser);
        connect(browser, &Browser::statusChanged, this, &MainWindow::_on_browser_status);
        stack->insertWidget(LIST_PAGE, browser);
    }
    return browser;
}

MainWindow::~MainWindow() {
    // The icon thread may still paint for this window when it closes at once.
    wait_for_icon_theme_indexes();
    _stop_movie();
    // No result may reach the window while its children go.
    _decoder->disconnect(this);
}

} // namespace glimra

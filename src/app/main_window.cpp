#include "app/main_window.h"

#include "app/settings.h"
#include "branding/style.h"
#include "browser/browser.h"
#include "viewer/decode_service.h"
#include "viewer/image_view.h"

#include <QMovie>
#include <QStackedWidget>
#include <QTimer>

namespace glimra {

MainWindow::MainWindow() {
    resize(1280, 820);
    setAcceptDrops(true);
    // The window itself takes the keys; the canvas never takes focus.
    setFocusPolicy(Qt::StrongFocus);

    _decoder = new DecodeService(this);
    connect(_decoder, &DecodeService::finished, this, &MainWindow::_on_decoded);

    view = new ImageView();
    // A graphics view takes every drag for its scene and then refuses the drop;
    // files dropped on the canvas belong to the window.
    view->setAcceptDrops(false);
    browser = new Browser(nullptr, _decoder);
    connect(browser, &Browser::imageActivated, this, &MainWindow::_open_from_browser);
    connect(browser, &Browser::statusChanged, this, &MainWindow::_on_browser_status);

    stack = new QStackedWidget();
    stack->insertWidget(VIEW_PAGE, view);
    stack->insertWidget(LIST_PAGE, browser);
    setCentralWidget(stack);

    slide_timer = new QTimer(this);
    slide_timer->setInterval(SLIDE_INTERVAL_MS);
    connect(slide_timer, &QTimer::timeout, this, [this] { step(1); });

    _build_actions();
    _build_toolbars();
    _build_statusbar();

    connect(view, &ImageView::mouseInfo, this, &MainWindow::_on_mouse_info);
    connect(view, &ImageView::zoomChanged, this, &MainWindow::_on_zoom_changed);
    connect(view, &ImageView::wheelNav, this, &MainWindow::step);
    connect(view, &ImageView::doubleClicked, this, &MainWindow::toggle_fullscreen);

    setStyleSheet(STYLE);

    _setup_resident();
    _update_ui();
}

MainWindow::~MainWindow() {
    _stop_movie();
    // No result may reach the window while its children go.
    _decoder->disconnect(this);
}

} // namespace glimra

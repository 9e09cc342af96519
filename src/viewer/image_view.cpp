#include "viewer/image_view.h"

#include "app/settings.h"
#include "branding/icons.h"
#include "viewer/canvas_text.h"

#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPen>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace glimra {

double clamp_zoom(double s) {
    return std::clamp(s, MIN_ZOOM, MAX_ZOOM);
}

// Scale 0.5 at pixel ratio 2 gives 1 device pixel per image pixel and is exact; 1.25 at ratio 1 is
// not.
bool pixel_exact(double scale, double dpr) {
    const double device = scale * dpr;
    // Zoom steps multiply out to within rounding of a whole number.
    return device >= 1.0 - 1e-9 && std::abs(device - std::round(device)) < 1e-9;
}

// A 1600x900 scene in an 800x600 viewport gives min(1, 0.5, 0.67) = 0.5; a 100x100 scene stays at
// 1.
double fit_scale(QSizeF viewport, QSizeF scene) {
    return std::min({1.0, viewport.width() / scene.width(), viewport.height() / scene.height()});
}

// Rounds outwards: a drag from x = 1.2 to 3.5 takes columns 1, 2 and 3. One wholly outside the
// image gives an empty rectangle.
QRect selection_rect(const QRectF& dragged, const QRect& image) {
    return dragged.toAlignedRect().intersected(image);
}

ImageView::ImageView(QWidget* parent, EmptyCanvas empty_canvas) : QGraphicsView(parent) {
    _scene = new QGraphicsScene(this);
    setScene(_scene);

    // The scene owns the items added to it, so these raw pointers are never deleted here.
    item = new QGraphicsPixmapItem();
    item->setTransformationMode(Qt::SmoothTransformation);
    _scene->addItem(item);

    sel_item = new QGraphicsRectItem();
    QPen pen{QColor(QStringLiteral("#ffd400"))};
    // Zero width and a cosmetic pen keep the outline one device pixel thick at every zoom.
    pen.setWidth(0);
    pen.setStyle(Qt::DashLine);
    pen.setCosmetic(true);
    sel_item->setPen(pen);
    sel_item->setBrush(QColor(255, 212, 0, 40));
    sel_item->setZValue(10);
    sel_item->hide();
    _scene->addItem(sel_item);

    setBackgroundBrush(QColor(0, 0, 0));
    // That brush covers every pixel of the canvas, so the viewport is not also
    // filled with its palette's colour before each paint.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Without tracking, moves would arrive only while a button is held, and mouseInfo would not
    // follow a hovering mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);

    // ScrollHandDrag has already put the open hand on the viewport; the second branch removes it
    // until build_empty_canvas() sets it.
    if (empty_canvas == EmptyCanvas::Now)
        build_empty_canvas();
    else
        viewport()->unsetCursor();
    set_pixmap(QPixmap());
}

void ImageView::build_empty_canvas() {
    // The three items are built together, so hint alone tells whether they exist, here and in the
    // other methods.
    if (hint)
        return;
    // Left for later with the rest, unless edit mode already set its own.
    if (dragMode() == QGraphicsView::ScrollHandDrag)
        viewport()->setCursor(Qt::OpenHandCursor);
    hint = new CanvasText(QStringLiteral("이미지를 끌어다 놓거나 Ctrl+O 로 여세요"),
                          QFont(QString::fromLatin1(APP_FONT_FAMILY), 14),
                          QColor(QStringLiteral("#8a8a8a")));
    _scene->addItem(hint);

    logo = new QGraphicsPixmapItem(make_logo(96, devicePixelRatioF()));
    logo->setTransformationMode(Qt::SmoothTransformation);
    QFont brand_font(QString::fromLatin1(BRAND_FONT_FAMILY), BRAND_FONT_POINT_SIZE);
    brand_font.setBold(true);
    brand = new CanvasText(QString::fromLatin1(APP_NAME), brand_font,
                           QColor(QStringLiteral("#e8e8e8")));
    _scene->addItem(logo);
    _scene->addItem(brand);

    const double hint_w = hint->boundingRect().width();
    // Centres logo and name over the hint, which stays at the origin: the logo spans y = -170 to
    // -74 and the name starts at -62.
    logo->setPos((hint_w - 96) / 2, -170);
    brand->setPos((hint_w - brand->boundingRect().width()) / 2, -62);

    // A picture may already be showing when this runs late; then the items start hidden, and scene
    // rectangle and zoom stay untouched.
    const bool empty = item->pixmap().isNull();
    hint->setVisible(empty);
    logo->setVisible(empty);
    brand->setVisible(empty);
    if (empty)
        _show_empty();
}

void ImageView::_show_empty() {
    if (hint) {
        const QRectF r = hint->sceneBoundingRect().united(logo->sceneBoundingRect());
        _scene->setSceneRect(r.adjusted(-20, -20, 20, 20));
    }
    resetTransform();
    Q_EMIT zoomChanged(1.0);
}

// Drops the old full source first, so it can't replace the new picture later; set_full_source()
// must therefore come after this call. keep_view preserves only a zoom the user chose: in fit mode
// the new picture is fitted anyway.
void ImageView::set_pixmap(const QPixmap& pm, bool keep_view) {
    _full_source = QImage();
    item->setPixmap(pm);
    clear_selection();
    const bool empty = pm.isNull();
    if (hint) {
        hint->setVisible(empty);
        logo->setVisible(empty);
        brand->setVisible(empty);
    }
    if (empty) {
        _show_empty();
        return;
    }
    // A reduced stand-in carries a pixel ratio that gives it the full image's size.
    _scene->setSceneRect(QRectF(QPointF(), pm.deviceIndependentSize()));
    if (!keep_view)
        _fit_mode = true;
    if (_fit_mode)
        fit();
    else
        _update_smoothing();
}

// Changes the pixels only: scene rectangle, zoom and selection stay, so the frame must have the
// size of the picture set before.
void ImageView::update_frame(const QPixmap& pm) {
    _full_source = QImage();
    item->setPixmap(pm);
    _update_smoothing();
}

void ImageView::set_full_source(const QImage& image) {
    _full_source = image;
    _use_full_if_needed();
}

void ImageView::_use_full_if_needed() {
    if (_full_source.isNull() || sceneRect().width() <= 0)
        return;
    const double have = item->pixmap().width() / sceneRect().width();
    if (scale_factor() * devicePixelRatioF() <= have + 1e-9)
        return;
    item->setPixmap(QPixmap::fromImage(_full_source));
    _full_source = QImage();
    _update_smoothing();
}

bool ImageView::has_image() const {
    return !item->pixmap().isNull();
}

double ImageView::scale_factor() const {
    return transform().m11();
}

void ImageView::_apply_scale(double s) {
    const double c = clamp_zoom(s);
    // Must precede the next two calls, which read the scale back from the transform.
    setTransform(QTransform::fromScale(c, c));
    _use_full_if_needed();
    _update_smoothing();
    Q_EMIT zoomChanged(c);
}

void ImageView::showEvent(QShowEvent* e) {
    QGraphicsView::showEvent(e);
    // The native window is missing until the widget is shown, hence not in the constructor. The
    // unique connection keeps repeated shows from adding more.
    if (QWindow* w = window()->windowHandle())
        connect(w, &QWindow::screenChanged, this, &ImageView::_on_screen_changed,
                Qt::UniqueConnection);
    _on_screen_changed();
}

void ImageView::_on_screen_changed() {
    if (logo && logo->pixmap().devicePixelRatio() != devicePixelRatioF())
        logo->setPixmap(make_logo(96, devicePixelRatioF()));
    // A denser screen may need more pixels than a reduced stand-in has.
    _use_full_if_needed();
    _update_smoothing();
}

void ImageView::_update_smoothing() {
    // A reduced stand-in (pixel ratio below 1) is not the image's own pixels:
    // blocking it up would only show its coarseness.
    const bool own_pixels = item->pixmap().devicePixelRatio() == 1.0;
    const bool exact = own_pixels && pixel_exact(scale_factor(), devicePixelRatioF());
    item->setTransformationMode(exact ? Qt::FastTransformation : Qt::SmoothTransformation);
}

void ImageView::fit() {
    // Set even without an image, so that the next picture is fitted.
    _fit_mode = true;
    if (!has_image())
        return;
    _apply_scale(fit_scale(viewport()->size(), sceneRect().size()));
}

void ImageView::zoom(double factor) {
    if (!has_image())
        return;
    _fit_mode = false;
    _apply_scale(scale_factor() * factor);
}

void ImageView::actual_size() {
    if (!has_image())
        return;
    _fit_mode = false;
    _apply_scale(1.0);
}

void ImageView::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    if (_fit_mode)
        fit();
}

void ImageView::set_edit_mode(bool on) {
    _edit_mode = on;
    // A drag cut short by leaving edit mode must not come back with it.
    _drag_start.reset();
    setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
    // Follows setDragMode(), which changes the viewport's cursor itself.
    viewport()->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    clear_selection();
}

// Hiding is what makes selection() empty; a press that never moves therefore selects nothing.
void ImageView::clear_selection() {
    sel_item->hide();
    sel_item->setRect(QRectF());
}

QRect ImageView::selection() const {
    if (!sel_item->isVisible() || !has_image())
        return {};
    return selection_rect(sel_item->rect(), sceneRect().toRect());
}

// The far edge is included: in a picture 100 wide x may reach 100, without which the last column
// could not be fully covered.
QPointF ImageView::_clamp(QPointF p) const {
    const QRectF r = sceneRect();
    return {std::clamp(p.x(), r.left(), r.left() + r.width()),
            std::clamp(p.y(), r.top(), r.top() + r.height())};
}

QPointF ImageView::scene_pos_of(const QMouseEvent* e) const {
    return mapToScene(e->position().toPoint());
}

void ImageView::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    if (dy == 0)
        return;
    // Only the sign counts: each event is one step, whatever its angle. The base class is not
    // called, so the wheel never scrolls.
    if (e->modifiers() & Qt::ControlModifier)
        zoom(dy > 0 ? ZOOM_IN_STEP : ZOOM_OUT_STEP);
    else
        Q_EMIT wheelNav(dy > 0 ? -1 : 1);
    e->accept();
}

void ImageView::mousePressEvent(QMouseEvent* e) {
    if (_edit_mode && e->button() == Qt::LeftButton && has_image()) {
        _drag_start = _clamp(scene_pos_of(e));
        clear_selection();
        e->accept();
        return;
    }
    QGraphicsView::mousePressEvent(e);
}

void ImageView::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = scene_pos_of(e);
    // Not clamped: receivers also get positions outside the picture, and must check the range.
    Q_EMIT mouseInfo(int(p.x()), int(p.y()));
    // The release may have gone elsewhere (a menu, another window); without the
    // button held there is no drag.
    if (!(e->buttons() & Qt::LeftButton))
        _drag_start.reset();
    if (_edit_mode && _drag_start) {
        // Dragging from (50, 40) back to (10, 20) would give negative sides; normalized, it is
        // 40x20 at (10, 20).
        sel_item->setRect(QRectF(*_drag_start, _clamp(p)).normalized());
        sel_item->show();
        e->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(e);
}

void ImageView::mouseReleaseEvent(QMouseEvent* e) {
    // Read before the reset. The base class never saw the press that began this drag, so it must
    // not get the release.
    const bool dragging = _edit_mode && _drag_start;
    _drag_start.reset();
    if (dragging) {
        e->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(e);
}

// Qt sends this in place of the second press, so in edit mode a double click's second press starts
// no drag.
void ImageView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!_edit_mode)
        Q_EMIT doubleClicked();
    e->accept();
}

} // namespace glimra

#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>

#include <optional>

class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsScene;

namespace glimra {

namespace test {
struct TestAccess;
}

class CanvasText;

inline constexpr double MIN_ZOOM = 0.02;
inline constexpr double MAX_ZOOM = 32.0;
// One zoom step in and out, by key, button or wheel.
inline constexpr double ZOOM_IN_STEP = 1.25;
inline constexpr double ZOOM_OUT_STEP = 0.8;

// The scale at which an image fills a viewport without ever being enlarged.
double fit_scale(QSizeF viewport, QSizeF scene);
double clamp_zoom(double s);
// Whether a scale draws every image pixel as a whole block of device pixels,
// which smoothing would only blur.
bool pixel_exact(double scale, double dpr);
// Smallest integer rectangle holding the dragged rectangle, cut to the image.
QRect selection_rect(const QRectF& dragged, const QRect& image);

// The canvas of view mode: scene coordinates are image pixels.
class ImageView : public QGraphicsView {
    Q_OBJECT
public:
    // What the empty canvas shows (a hint, the logo and the program's name)
    // needs the first text shaping in two fonts of its own, and the hand over
    // the canvas is read from the cursor theme when the window is shown. A
    // window can ask for them later, after its first frame, which then shows
    // the canvas bare.
    enum class EmptyCanvas { Now, Later };
    explicit ImageView(QWidget* parent = nullptr, EmptyCanvas empty_canvas = EmptyCanvas::Now);

    // Builds what the empty canvas shows, and sets the hand, when they were
    // left for later; nothing once built.
    void build_empty_canvas();

    void set_pixmap(const QPixmap& pm, bool keep_view = false);
    void update_frame(const QPixmap& pm);
    // The full picture behind a reduced stand-in that set_pixmap showed. It
    // replaces the stand-in only once the zoom asks for more pixels than the
    // stand-in has, so a fitted picture never changes when it arrives.
    void set_full_source(const QImage& image);
    bool has_image() const;
    double scale_factor() const;
    void fit();
    void zoom(double factor);
    void actual_size();
    void set_edit_mode(bool on);
    void clear_selection();
    QRect selection() const;

    // Whether the image follows the window's size (until the user zooms).
    bool fit_mode() const { return _fit_mode; }
    bool edit_mode() const { return _edit_mode; }

Q_SIGNALS:
    void mouseInfo(int x, int y);
    void zoomChanged(double factor);
    void wheelNav(int delta);
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend struct test::TestAccess;

    void _apply_scale(double s);
    // Smoothing off exactly when every image pixel covers a whole block of device pixels.
    void _update_smoothing();
    // A screen of another pixel ratio: the logo is painted again and the
    // smoothing rule looked at anew.
    void _on_screen_changed();
    void _use_full_if_needed();
    // The empty canvas's scene: its hint, logo and name when built, the scale reset.
    void _show_empty();
    QPointF _clamp(QPointF p) const;
    QPointF scene_pos_of(const QMouseEvent* e) const;

    QGraphicsScene* _scene = nullptr;
    QGraphicsPixmapItem* item = nullptr;
    CanvasText* hint = nullptr;
    QGraphicsPixmapItem* logo = nullptr;
    CanvasText* brand = nullptr;
    QGraphicsRectItem* sel_item = nullptr;
    QImage _full_source;
    bool _fit_mode = true;
    bool _edit_mode = false;
    std::optional<QPointF> _drag_start;
};

} // namespace glimra

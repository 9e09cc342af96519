// Image operations: each builds a new image and hands it to _push.
#include "app/main_window.h"

#include "editing/image_edits.h"

#include <QColorSpace>

#include <algorithm>

namespace glimra {

void MainWindow::transform_image(const QTransform& t) {
    _ensure_full();
    if (!_history.has_image())
        return;
    _ensure_static();
    QImage turned = _history.image().transformed(t, Qt::SmoothTransformation);
    // Qt's quarter-turn path forgets the colour space; the saved file must keep it.
    turned.setColorSpace(_history.image().colorSpace());
    _push(turned, false);
}

void MainWindow::grayscale() {
    _ensure_full();
    if (!_history.has_image())
        return;
    _ensure_static();
    _push(_history.image().convertToFormat(QImage::Format_Grayscale8), true);
}

void MainWindow::crop_selection() {
    _ensure_full();
    const auto r = _selection_or_warn();
    if (!r)
        return;
    // A file loaded in edit mode may be animating: its next frame would
    // silently replace the edit.
    _ensure_static();
    _push(_history.image().copy(*r), false);
}

QImage MainWindow::_paint_region(const QRect& r, const QImage& patch) const {
    return paint_patch(_history.image(), r.topLeft(), patch);
}

void MainWindow::mosaic_selection() {
    _ensure_full();
    const auto r = _selection_or_warn();
    if (!r)
        return;
    _ensure_static();
    const QImage& image = _history.image();
    const int block = mosaic_block_size(std::max(image.width(), image.height()));
    _push(_paint_region(*r, mosaic_patch(image.copy(*r), block)), true);
}

void MainWindow::blur_selection() {
    _ensure_full();
    const auto r = _selection_or_warn();
    if (!r)
        return;
    _ensure_static();
    _push(_paint_region(*r, blur_patch(_history.image().copy(*r))), true);
}

} // namespace glimra

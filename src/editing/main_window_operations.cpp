// Image operations. Not built yet: they arrive with the editing work.
#include "app/main_window.h"

namespace glimra {

void MainWindow::transform_image(const QTransform& t) {
    Q_UNUSED(t);
}
void MainWindow::grayscale() {}
void MainWindow::crop_selection() {}
QImage MainWindow::_paint_region(const QRect& r, const QImage& patch) const {
    Q_UNUSED(r);
    Q_UNUSED(patch);
    return {};
}
void MainWindow::mosaic_selection() {}
void MainWindow::blur_selection() {}

} // namespace glimra

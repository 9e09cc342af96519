// Update checks and notices. Not built yet: they arrive with the update work.
#include "app/main_window.h"

namespace glimra {

void MainWindow::_setup_updater() {}
void MainWindow::check_update(bool manual) {
    Q_UNUSED(manual);
}
void MainWindow::_on_update_available(const QVariantMap& info, bool manual) {
    Q_UNUSED(info);
    Q_UNUSED(manual);
}
void MainWindow::_on_tray_message_clicked() {}
void MainWindow::_show_update_dialog(const QVariantMap& info) {
    Q_UNUSED(info);
}

} // namespace glimra

// File commands and screen capture. Not built yet: these commands arrive with
// the file-commands work and do nothing until then.
#include "app/main_window.h"

namespace glimra {

void MainWindow::copy_image() {}
QStringList MainWindow::_target_paths() const {
    return {};
}
void MainWindow::delete_current() {}
void MainWindow::rename_current() {}
void MainWindow::reveal_in_explorer() {}
void MainWindow::show_info() {}
void MainWindow::_after_files_changed() {}
void MainWindow::capture_screen() {}
void MainWindow::_do_capture() {}

} // namespace glimra

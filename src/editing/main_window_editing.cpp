// Edit mode, undo and saving. Only entering and leaving edit mode is built so
// far; undo, saving and the question about unsaved edits arrive with the
// editing work (confirm_discard lets every caller go on until then).
#include "app/main_window.h"

#include "viewer/image_view.h"

#include <QAction>
#include <QToolBar>

namespace glimra {

void MainWindow::toggle_edit(std::optional<bool> on) {
    bool want = on.value_or(!view->edit_mode);
    if (want && image.isNull())
        want = false;
    a_edit->setChecked(want);
    if (want) {
        toggle_list(false);
        _ensure_static();
    }
    edit_tb->setVisible(want && !isFullScreen());
    view->set_edit_mode(want);
}

std::optional<QRect> MainWindow::_selection_or_warn() {
    return std::nullopt;
}
void MainWindow::_ensure_static() {}
void MainWindow::_push(const QImage& new_image, bool keep_view) {
    Q_UNUSED(new_image);
    Q_UNUSED(keep_view);
}
void MainWindow::undo() {}
bool MainWindow::_write(const QString& path) {
    Q_UNUSED(path);
    return false;
}
bool MainWindow::save() {
    return false;
}
bool MainWindow::save_as() {
    return false;
}
bool MainWindow::confirm_discard() {
    return true;
}

} // namespace glimra

// Edit mode, undo and saving.
#include "app/main_window.h"

#include "app/settings.h"
#include "editing/save_rules.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMovie>
#include <QStatusBar>
#include <QToolBar>

namespace glimra {

// Without a value the mode flips. A request to switch on while no image is loaded becomes off, and
// the action's check mark follows that result rather than the request.
void MainWindow::toggle_edit(std::optional<bool> on) {
    _ensure_full();
    bool want = on.value_or(!view->edit_mode());
    if (want && !_history.has_image())
        want = false;
    a_edit->setChecked(want);
    if (want) {
        toggle_list(false);
        _ensure_static();
        _build_hidden_parts();
    }
    // Not made yet, it is hidden as it should be.
    if (edit_tb)
        edit_tb->setVisible(want && !isFullScreen());
    view->set_edit_mode(want);
}

// Gives the selection in image pixels, or nothing after telling the user why; callers simply
// return in that case.
std::optional<QRect> MainWindow::_selection_or_warn() {
    // Without an image there is nothing to select or to ask for.
    if (!_history.has_image())
        return std::nullopt;
    // Clipping matters because QImage::copy fills whatever lies outside the picture with blank
    // pixels. On an 800-pixel-wide image, a selection starting at x = 799 shrinks to width 1 and
    // counts as none.
    const QRect r = view->selection().intersected(_history.image().rect());
    if (r.width() < 2 || r.height() < 2) {
        statusBar()->showMessage(QStringLiteral("먼저 마우스로 드래그해서 영역을 선택하세요"),
                                 3000);
        // This also freezes a running animation, through _ensure_static.
        if (!a_edit->isChecked())
            toggle_edit(true);
        return std::nullopt;
    }
    return r;
}

void MainWindow::_ensure_static() {
    if (!movie)
        return;
    // The frame has to be taken while the movie is still there; undo entries and the modified flag
    // stay as they are.
    _history.show_frame(movie->currentImage());
    _stop_movie();
}

// On failure the history, the view and the undo stack are unchanged. Edits that keep the image
// size pass keep_view as true; crops and transforms pass false.
void MainWindow::_push(const QImage& new_image, bool keep_view) {
    if (!_history.push(new_image)) {
        statusBar()->showMessage(QStringLiteral("메모리가 부족해서 편집하지 못했습니다"), 3000);
        return;
    }
    _show_history(keep_view);
}

void MainWindow::_show_history(bool keep_view) {
    // The converted pixmap is only for the screen; _write saves the history's own image.
    view->set_pixmap(_display_pixmap(_history.image()), keep_view);
    _update_ui();
}

void MainWindow::undo() {
    if (_history.undo())
        _show_history(false);
}

bool MainWindow::_write(const QString& path) {
    // Flattening for formats without transparency affects only this copy, so the working image
    // keeps its alpha.
    const QImage out = image_for_suffix(_history.image(), path);
    // What the camera wrote comes from the file the image was loaded from.
    if (!write_image_file(out, path, current_path())) {
        QMessageBox::warning(this, QStringLiteral("저장"),
                             QStringLiteral("저장하지 못했습니다:\n%1").arg(path));
        return false;
    }
    // Reached only after a successful write: a failed one keeps the undo steps and the modified
    // flag, so confirm_discard still asks.
    _history.saved();
    statusBar()->showMessage(QStringLiteral("저장했습니다: %1").arg(file_name_of(path)), 3000);
    return true;
}

bool MainWindow::save() {
    _ensure_full();
    const QString path = current_path();
    if (!_history.has_image())
        return false;
    // Writing one frame over an animation or a multi-page file would drop the rest.
    if (path.isEmpty() || !saves_in_place(path) || holds_several_frames(path))
        return save_as();
    const bool ok = _write(path);
    _update_ui();
    return ok;
}

// The format follows the suffix of the chosen name, not the selected filter. False means
// cancelled, failed or no image.
bool MainWindow::save_as() {
    _ensure_full();
    if (!_history.has_image())
        return false;
    const QString current = current_path();
    const QString start =
        save_as_start(current, folder, !current.isEmpty() && holds_several_frames(current));
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("다른 이름으로 저장"), start,
        QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;WebP (*.webp)"));
    if (chosen.isEmpty())
        return false;
    const QString path = normalize_path(chosen);
    if (!_write(path))
        return false;
    // Comes after _write, which reads the metadata from the file that is current until then.
    open_path(path);
    return true;
}

// True means the caller may go on. Choosing Save passes on the result of save(), so a cancelled
// file dialog or a failed write stops the caller too.
bool MainWindow::confirm_discard() {
    if (!_history.modified())
        return true;
    const auto answer = QMessageBox::question(
        this, QString::fromLatin1(APP_NAME), QStringLiteral("변경 내용을 저장할까요?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return save();
    if (answer == QMessageBox::Discard) {
        // Clears the modified flag, so asking again without a new edit returns true at once.
        _history.discard();
        return true;
    }
    return false;
}

} // namespace glimra

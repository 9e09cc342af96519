// File commands: clipboard, trash, rename, reveal and file information.
#include "app/main_window.h"

#include "browser/browser.h"
#include "filecmds/file_texts.h"
#include "filecmds/plain_message.h"
#include "filecmds/rename_rules.h"
#include "integration/platform.h"
#include "viewer/paths.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>

#include <algorithm>

namespace glimra {

namespace {

// Anything at the path, a dangling link included, takes the name.
bool name_taken(const QString& path) {
    // exists() follows a link and is false when its target is gone, so the isSymLink() test is
    // what catches a dangling one.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void MainWindow::copy_image() {
    // The canvas may still show the reduced stand-in: copy the picture itself.
    _ensure_full();
    if (!_history.has_image())
        return;
    QGuiApplication::clipboard()->setImage(_history.image());
    statusBar()->showMessage(QStringLiteral("클립보드에 복사했습니다"), 2000);
}

// Page 1 of the stack is the browser, where the selection counts and may hold several files; on
// any other page the target is the current path, if there is one.
QStringList MainWindow::_target_paths() const {
    if (stack->currentIndex() == 1)
        return browser->selected_images();
    const QString path = current_path();
    return path.isEmpty() ? QStringList() : QStringList{path};
}

void MainWindow::delete_current() {
    const QStringList targets = _target_paths();
    if (targets.isEmpty())
        return;
    const QString title = QStringLiteral("삭제");
    // Only an explicit Yes goes on; any other way of closing the box leaves the files alone.
    if (plain_message(this, QMessageBox::Question, title, delete_question(targets),
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    // Kept from before the move, because the cleanup afterwards has to look this path up in the
    // shortened list.
    const QString old_current = current_path();
    const bool current_targeted = !old_current.isEmpty() && targets.contains(old_current);
    if (current_targeted)
        _stop_movie();
    // A file that cannot be moved does not stop the others; the names are gathered for one warning
    // at the end.
    QStringList failed;
    for (const QString& path : targets)
        if (!move_to_trash(path))
            failed << file_name_of(path);
    // Edits of the current image are given up only once its file has gone: when
    // it stayed on disk they are still unsaved and keep their question.
    if (current_targeted && !name_taken(old_current))
        _history.discard();

    // The list and view are brought up to date before the warning, which blocks until it is
    // closed.
    _after_files_changed(old_current);
    if (!failed.isEmpty())
        plain_message(this, QMessageBox::Warning, title, not_deleted_text(failed));
}

void MainWindow::rename_current() {
    const QStringList targets = _target_paths();
    if (targets.isEmpty())
        return;
    // With several files selected, only the first is renamed.
    const QString old_path = targets.first();
    const QString old_name = file_name_of(old_path);
    const QString title = QStringLiteral("이름 변경");
    bool ok = false;
    // The dialog offers the stem alone; renamed_file_name puts the old extension back when the
    // answer has none.
    const QString answer = QInputDialog::getText(this, title, QStringLiteral("새 파일 이름:"),
                                                 QLineEdit::Normal, split_name(old_name).stem, &ok);
    // Cancelling gives an empty name too, so it ends the same way as a blank or unchanged answer.
    const QString new_name = ok ? renamed_file_name(old_name, answer) : QString();
    if (new_name.isEmpty())
        return;
    // Must come before the name is joined to the folder: "../x.png" would otherwise move the file
    // out of it.
    if (!is_plain_file_name(new_name)) {
        plain_message(this, QMessageBox::Warning, title,
                      QStringLiteral("사용할 수 없는 파일 이름입니다."));
        return;
    }

    // Renaming reloads the current image from its new name, which would drop
    // its edits; a Save here writes them under the old name first.
    if (old_path == current_path() && _history.modified()) {
        // The path is compared again because the names above were worked out for old_path; if
        // another file is current after the prompt, the rename is dropped.
        if (!confirm_discard() || current_path() != old_path)
            return;
    }

    const QString new_path =
        QDir::toNativeSeparators(QDir(parent_path(old_path)).filePath(new_name));
    if (name_taken(new_path)) {
        plain_message(this, QMessageBox::Warning, title,
                      QStringLiteral("같은 이름의 파일이 이미 있습니다."));
        return;
    }
    const bool is_current = old_path == current_path();
    // The running animation holds the file open, which Windows will not rename.
    if (is_current)
        _stop_movie();
    // A result that tests true is the failure. Returning here leaves the list with the old name,
    // which is still the one on disk.
    if (const auto error = rename_file(old_path, new_path)) {
        plain_message(this, QMessageBox::Warning, title,
                      rename_error_text(error->code, error->message, old_path, new_path));
        return;
    }
    // A file picked in the browser need not be in this list. Replacing the entry in place keeps
    // its position, so index stays valid for the reload below.
    if (const qsizetype at = files.indexOf(old_path); at >= 0)
        files[at] = new_path;
    if (is_current)
        load_index(index, true);
    if (stack->currentIndex() == 1)
        browser->refresh(new_path);
    _update_ui();
}

void MainWindow::reveal_in_explorer() {
    const QString path = current_path();
    if (!path.isEmpty())
        reveal_file(path);
}

void MainWindow::show_info() {
    _ensure_full();
    const QString path = current_path();
    if (path.isEmpty() || !_history.has_image())
        return;
    // Size and time come from the disk, not from the loaded picture; if the file has gone since it
    // was loaded, no box is shown.
    const QFileInfo info(path);
    const QDateTime mtime = info.lastModified();
    if (!info.exists() || !mtime.isValid())
        return;
    const QImage& image = _history.image();
    const FileFacts facts{path, image.width(), image.height(), _bits(), info.size(), mtime};
    plain_message(this, QMessageBox::Information, QStringLiteral("파일 정보"), info_text(facts));
}

// Drops every listed file that no longer exists, not just the ones trashed here. If the old
// current file is still there, only index is corrected and nothing is reloaded, so its edits
// survive: with the first two of three files gone, index 2 becomes 0. Otherwise the file now at
// the old position is loaded, clamped to the end: after deleting the last of three, index 2
// becomes 1.
void MainWindow::_after_files_changed(const QString& old_current) {
    const int old_index = index;
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& p) { return !QFileInfo::exists(p); }),
                files.end());
    const qsizetype kept = old_current.isEmpty() ? -1 : files.indexOf(old_current);
    if (kept >= 0)
        index = int(kept);
    else if (!files.isEmpty())
        load_index(std::clamp(old_index, 0, int(files.size()) - 1), true);
    else
        _clear_image();
    if (stack->currentIndex() == 1)
        browser->refresh(browser->current_path());
    _update_ui();
}

} // namespace glimra

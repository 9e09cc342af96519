// View mode and list mode, full screen, slideshow, keys and drops.
#include "app/main_window.h"

#include "app/texts.h"
#include "browser/browser.h"
#include "viewer/image_view.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace glimra {

// Without an argument this flips the page; with one it sets it, so callers can pass false whatever
// page is showing. Both branches end in _update_ui, which reads the page from the stack and so has
// to run after the switch.
void MainWindow::toggle_list(std::optional<bool> on) {
    const bool want = on.value_or(stack->currentIndex() != LIST_PAGE);
    a_list->setChecked(want);
    if (want) {
        // Edit mode belongs to the view page, so it is ended before the list takes over.
        if (a_edit->isChecked())
            toggle_edit(false);
        const QString where =
            !folder.isEmpty() ? folder
                              : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        _ensure_browser();
        stack->setCurrentIndex(LIST_PAGE);
        browser->navigate(where, current_path());
        browser->focus_grid();
    } else {
        stack->setCurrentIndex(VIEW_PAGE);
        setFocus();
        _resume_view();
    }
    _update_ui();
}

void MainWindow::_open_from_browser(const QString& path) {
    open_path(path);
    toggle_list(false);
}

// Entering and leaving share this one method, with isFullScreen() choosing the branch. What is
// hidden on the way in has to be restored on the way out.
void MainWindow::toggle_fullscreen() {
    if (isFullScreen()) {
        main_tb->show();
        // The edit toolbar may not exist yet. It returns only if edit mode is on, unlike the main
        // toolbar, which is simply shown.
        if (edit_tb)
            edit_tb->setVisible(a_edit->isChecked());
        statusBar()->show();
        if (_was_maximized)
            showMaximized();
        else
            showNormal();
    } else {
        // Has to be read before showFullScreen(), which clears the maximized state; the way out
        // then picks showMaximized() or showNormal() from it.
        _was_maximized = isMaximized();
        main_tb->hide();
        if (edit_tb)
            edit_tb->hide();
        statusBar()->hide();
        toggle_list(false);
        showFullScreen();
    }
    // The new geometry arrives with the next pass of the event loop.
    QTimer::singleShot(0, this, [this] {
        // Only a fitted picture follows the new window size; a zoom the user chose stays as it is.
        if (view->fit_mode())
            view->fit();
    });
}

void MainWindow::toggle_slideshow(std::optional<bool> on) {
    const bool want = on.value_or(!slide_timer->isActive());
    // With no files the request is overridden, even an explicit true: the action is unchecked
    // again so it does not claim a running show.
    if (files.isEmpty()) {
        slide_timer->stop();
        a_slide->setChecked(false);
        return;
    }
    a_slide->setChecked(want);
    if (want) {
        toggle_list(false);
        // toggle_fullscreen() flips, so calling it while already full screen would leave that
        // mode.
        if (!isFullScreen())
            toggle_fullscreen();
        slide_timer->start();
    } else {
        // Stopping leaves the window full screen; Escape in keyPressEvent takes that further step
        // itself.
        slide_timer->stop();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    // Escape works on both pages and peels off one layer per press, in the order full screen, edit
    // mode, list. A slideshow is the exception: one press stops it and also leaves full screen.
    if (e->key() == Qt::Key_Escape) {
        if (a_slide->isChecked())
            toggle_slideshow(false);
        if (isFullScreen())
            toggle_fullscreen();
        else if (a_edit->isChecked())
            toggle_edit(false);
        else if (stack->currentIndex() == LIST_PAGE)
            toggle_list(false);
        e->accept();
        return;
    }
    // On the list page the remaining keys go to the base class, so arrows and Space do not step
    // through pictures behind the list.
    if (stack->currentIndex() == LIST_PAGE) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        step(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
        step(-1);
        break;
    case Qt::Key_Home:
        load_index(0);
        break;
    case Qt::Key_End:
        // Indexes start at 0: with 5 files, End loads index 4.
        load_index(int(files.size()) - 1);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        view->zoom(ZOOM_IN_STEP);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        view->zoom(ZOOM_OUT_STEP);
        break;
    case Qt::Key_Asterisk:
    case Qt::Key_0:
        _ensure_full();
        view->actual_size();
        break;
    case Qt::Key_Slash:
        view->fit();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        toggle_fullscreen();
        break;
    default:
        QMainWindow::keyPressEvent(e);
        // Returns before the accept() below, so the base class decides whether an unknown key is
        // consumed.
        return;
    }
    e->accept();
}

namespace {

// Opening a dropped file only reads it, so every stage of the drag answers
// "copy": a source told "moved" may delete its original. A source that offers
// no copy gets no drop.
bool accept_as_copy(QDropEvent* e) {
    if (!e->mimeData()->hasUrls() || !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return false;
    }
    // The action is set by hand because acceptProposedAction() would take the source's proposal,
    // which may be a move.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    return true;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    accept_as_copy(e);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* e) {
    accept_as_copy(e);
}

void MainWindow::dropEvent(QDropEvent* e) {
    if (!accept_as_copy(e))
        return;
    // The first local file wins and the rest are ignored: a web link followed by two files opens
    // the first of the two. A drop with no local file opens nothing.
    for (const QUrl& url : e->mimeData()->urls()) {
        if (url.isLocalFile()) {
            open_path(url.toLocalFile());
            return;
        }
    }
}

void MainWindow::show_help() {
    QMessageBox::information(this, QStringLiteral("단축키"), help_text());
}

} // namespace glimra

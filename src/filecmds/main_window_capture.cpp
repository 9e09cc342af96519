// Screen capture into the Pictures folder, opened for editing.
#include "app/main_window.h"

#include "filecmds/capture_files.h"
#include "integration/platform.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace glimra {

namespace {

// Long enough for the window manager to take the hidden window off the screen.
constexpr int CAPTURE_DELAY_MS = 400;

} // namespace

void MainWindow::capture_screen() {
    hide();
    QTimer::singleShot(CAPTURE_DELAY_MS, this, &MainWindow::_do_capture);
}

void MainWindow::_do_capture() {
    // The hidden window keeps its last geometry.
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    show();
    _store_capture(shot);
}

void MainWindow::_store_capture(const QPixmap& shot) {
    // Without screen access (a Wayland session, for one) the grab comes back
    // empty; an empty file would only be opened as unreadable.
    if (shot.isNull())
        return;
    const QString pictures = pictures_folder();
    if (pictures.isEmpty())
        return;
    const QString dir = QDir::toNativeSeparators(QDir(pictures).filePath(QStringLiteral("캡처")));
    if (!QDir().mkpath(dir))
        return;
    const QString path = write_capture(shot, dir, QDateTime::currentDateTime());
    if (path.isEmpty())
        return;
    open_path(path);
    toggle_edit(true);
    statusBar()->showMessage(QStringLiteral("캡처 저장: %1").arg(path), 4000);
}

} // namespace glimra

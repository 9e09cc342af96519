// Residency: start-up switches, bringing the window forward, quitting, closing.
#include "app/main_window.h"

#include "app/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QSignalBlocker>

namespace glimra {

void MainWindow::_setup_resident() {
    _quitting = false;
    _tray_notified = false;
    _update_info.reset();
    // Initial check marks must not write the settings they mirror.
    {
        const QSignalBlocker b1(a_tray_close), b2(a_update_notify);
        a_tray_close->setChecked(setting_bool(Setting::CloseToTray));
        a_update_notify->setChecked(setting_bool(Setting::UpdateNotify));
    }
    // Tray icon, update checker and the default-viewer prompt come with the
    // desktop-integration and update work; the window runs without them until then.
}

void MainWindow::_toggle_autostart(bool on) {
    // Not built yet: the autostart entry arrives with the desktop-integration work.
    Q_UNUSED(on);
}

void MainWindow::bring_to_front() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::quit_app() {
    if (!confirm_discard())
        return;
    _quitting = true;
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Without the tray a close is a real quit, after the question about edits.
    if (!confirm_discard()) {
        e->ignore();
        return;
    }
    _quitting = true;
    e->accept();
    QApplication::quit();
}

} // namespace glimra

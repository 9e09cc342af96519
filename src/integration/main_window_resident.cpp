// Residency: the tray icon and its menu, bringing the window forward, quitting,
// closing into the tray, and autostart.
#include "app/main_window.h"

#include "app/settings.h"
#include "branding/icons.h"
#include "integration/platform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>

namespace glimra {

namespace {

constexpr int DEFAULT_VIEWER_DELAY_MS = 1500;
constexpr int BALLOON_MS = 3000;

// Check marks that mirror stored state must not write it back.
void set_checked_quietly(QAction* a, bool on) {
    const QSignalBlocker blocker(a);
    a->setChecked(on);
}

} // namespace

void MainWindow::_setup_resident() {
    _quitting = false;
    _tray_notified = false;
    set_checked_quietly(a_autostart, autostart_enabled());
    set_checked_quietly(a_tray_close, setting_bool(Setting::CloseToTray));
    set_checked_quietly(a_update_notify, setting_bool(Setting::UpdateNotify));

    _tray_available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    _show_balloon = [this](const QString& title, const QString& text, int ms) {
        _finish_startup();
        tray->showMessage(title, text, logo_icon(), ms);
    };

    _update_info.reset();
    // The tray icon and the update checker wait for the first paint (_finish_startup).
    QTimer::singleShot(DEFAULT_VIEWER_DELAY_MS, this, &MainWindow::maybe_ask_default_viewer);
}

bool MainWindow::_setup_tray_part() {
    // Making the icon asks the session bus for a tray host, unless the bus
    // thread has asked already, and showing it asks the display for one, each a
    // few round trips the window waits for: a turn each.
    if (!tray) {
        wait_for_tray_host_lookup();
        tray = new QSystemTrayIcon(logo_icon(), this);
        tray->setToolTip(QString::fromLatin1(APP_NAME));
        return true;
    }
    if (!tray->contextMenu()) {
        auto* menu = new QMenu(this);
        menu->addAction(QString::fromLatin1(APP_NAME) + QStringLiteral(" 열기"), this,
                        [this] { bring_to_front(); });
        menu->addAction(QStringLiteral("목록보기"), this, [this] {
            bring_to_front();
            toggle_list(true);
        });
        menu->addAction(QStringLiteral("화면 캡처"), this, [this] { capture_screen(); });
        menu->addSeparator();
        menu->addAction(a_autostart);
        menu->addAction(a_update_notify);
        menu->addAction(QStringLiteral("업데이트 확인"), this, [this] { check_update(true); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("종료"), this, [this] { quit_app(); });
        tray->setContextMenu(menu);

        connect(tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                        bring_to_front();
                });
        connect(tray, &QSystemTrayIcon::messageClicked, this,
                &MainWindow::_on_tray_message_clicked);
        return true;
    }
    tray->show();
    return false;
}

void MainWindow::_toggle_autostart(bool on) {
    QString error;
    if (!set_autostart(on, &error))
        QMessageBox::warning(this, QString::fromLatin1(APP_NAME),
                             QStringLiteral("자동 실행 설정을 바꾸지 못했습니다.\n") + error);
    set_checked_quietly(a_autostart, autostart_enabled());
}

void MainWindow::bring_to_front() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::quit_app() {
    _finish_startup();
    // The question about unsaved edits must be in view, not behind a tray icon.
    if (_history.modified())
        bring_to_front();
    if (!confirm_discard())
        return;
    _quitting = true;
    tray->hide();
    QApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    _finish_startup();
    if (!confirm_discard()) {
        e->ignore();
        return;
    }
    if (!_quitting && a_tray_close->isChecked() && _tray_available()) {
        e->ignore();
        if (isFullScreen())
            toggle_fullscreen();
        slide_timer->stop();
        a_slide->setChecked(false);
        _stop_movie();
        hide();
        if (!_tray_notified) {
            _show_balloon(QString::fromLatin1(APP_NAME),
                          QStringLiteral("트레이에서 계속 실행 중이에요."), BALLOON_MS);
            _tray_notified = true;
        }
        return;
    }
    tray->hide();
    e->accept();
    QApplication::quit();
}

} // namespace glimra

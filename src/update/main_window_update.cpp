// Update checks and the notice of a newer version.
#include "app/main_window.h"

#include "app/settings.h"
#include "update/update_checker.h"
#include "update/update_dialog.h"

#include <QMessageBox>

#include <optional>
#include <utility>

namespace glimra {

namespace {

constexpr int UPDATE_BALLOON_MS = 8000;

} // namespace

void MainWindow::_setup_updater() {
    updater = new UpdateChecker(this);
    connect(updater, &UpdateChecker::available, this, &MainWindow::_on_update_available);
    connect(updater, &UpdateChecker::checked, this, [this](const QString& message) {
        QMessageBox::information(this, QStringLiteral("업데이트 확인"), message);
    });
    updater->start();
}

void MainWindow::check_update(bool manual) {
    _finish_startup();
    updater->check(manual);
}

void MainWindow::_on_update_available(const QVariantMap& info, bool manual) {
    // Kept even when only a balloon is shown: a click on it arrives later without the document,
    // and _on_tray_message_clicked() finds it here.
    _update_info = info;
    // A manual check gets the dialog even while the window is hidden; an automatic one then shows
    // only the balloon.
    if (manual || isVisible()) {
        _show_update_dialog();
        return;
    }
    _show_balloon(QString::fromLatin1(APP_NAME), update_balloon_text(info), UPDATE_BALLOON_MS);
}

void MainWindow::_on_tray_message_clicked() {
    if (_update_info)
        _show_update_dialog();
}

void MainWindow::_show_update_dialog() {
    // Taking the document out empties _update_info before the dialog runs its own event loop, so a
    // balloon click during exec(), or a second one after it, finds nothing and opens no second
    // notice.
    const std::optional<QVariantMap> info = std::exchange(_update_info, std::nullopt);
    if (!info)
        return;
    // Without the window in view the notice stands alone rather than bringing it up.
    UpdateDialog dialog(*info, isVisible() ? this : nullptr);
    dialog.exec();
}

} // namespace glimra

// Single-instance hand-off. Not built yet: every launch is its own instance
// until the hand-off work lands.
#include "app/single_instance.h"

#include "app/main_window.h"

namespace glimra {

bool send_instance_message(const QStringList& args) {
    Q_UNUSED(args);
    return false;
}

void start_instance_server(MainWindow* window) {
    Q_UNUSED(window);
}

void MainWindow::handle_message(const QStringList& args) {
    Q_UNUSED(args);
}

} // namespace glimra

// The one-time question whether to become the default image viewer. Not built yet.
#include "app/main_window.h"

namespace glimra {

void MainWindow::maybe_ask_default_viewer() {}

} // namespace glimra

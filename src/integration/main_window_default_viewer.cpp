// The one-time question whether to become the default image viewer.
#include "app/main_window.h"

#include "app/settings.h"
#include "integration/default_viewer.h"
#include "integration/default_viewer_dialog.h"

namespace glimra {

void MainWindow::maybe_ask_default_viewer() {
    // "--set-default" leaves this so the run right after it does not ask again.
    if (setting_bool(Setting::DefaultPromptSkipOnce)) {
        remove_setting(Setting::DefaultPromptSkipOnce);
        return;
    }
    if (!isVisible() || !associations_registered() || is_default_viewer() ||
        setting_bool(Setting::DefaultPromptNever))
        return;
    DefaultViewerDialog dialog(this);
    dialog.exec();
}

} // namespace glimra

#include "browser/browser.h"

namespace glimra {

Browser::Browser(QWidget* parent) : QWidget(parent) {}

void Browser::navigate(const QString& folder, const QString& select, bool record) {
    // Listing arrives with the folder browser; until then list mode stays empty.
    Q_UNUSED(folder);
    Q_UNUSED(select);
    Q_UNUSED(record);
}

void Browser::emit_status() {}

void Browser::focus_grid() {
    setFocus();
}

} // namespace glimra

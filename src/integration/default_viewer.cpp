#include "integration/default_viewer.h"

#include "app/settings.h"

#include <QDesktopServices>
#include <QUrl>

namespace glimra {

void open_default_apps_settings() {
#ifdef Q_OS_WIN
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(DEFAULT_APPS_URI)));
#else
    // The desktop-integration work decides the freedesktop counterpart; nothing yet.
#endif
}

} // namespace glimra

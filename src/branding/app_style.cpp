#include "branding/app_style.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace glimra {

namespace {

// The arrow in the sizes the common style gives it, read by the PNG reader
// itself; null when any file is missing.
QIcon overflow_arrow() {
    QIcon icon;
    for (int width : {8, 16, 32}) {
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1.png")
                .arg(width),
            "png");
        // Otherwise every plug-in is asked first whether it reads "png".
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

AppStyle::AppStyle(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {
    const QString key = base.toLower();
    if (key == QLatin1String("fusion") || key == QLatin1String("windows") ||
        key == QLatin1String("windowsvista"))
        _overflow = overflow_arrow();
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                             const QWidget* widget) const {
    const Qt::LayoutDirection direction =
        option ? option->direction : QGuiApplication::layoutDirection();
    if (icon == SP_ToolBarHorizontalExtensionButton && direction == Qt::LeftToRight &&
        !_overflow.isNull())
        return _overflow;
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace glimra

#include "branding/app_style.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace glimra {

namespace {

// The arrow's files in the sizes the common style gives it.
QStringList overflow_arrow_files() {
    QStringList files;
    for (int width : {8, 16, 32})
        files << QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1.png")
                     .arg(width);
    return files;
}

// The pictures, read by the PNG reader itself; empty when any is unreadable.
QList<QImage> read_overflow_arrow(const QStringList& files) {
    QList<QImage> images;
    for (const QString& file : files) {
        QImageReader reader(file, "png");
        // Otherwise every plug-in is asked first whether it reads "png".
        reader.setAutoDetectImageFormat(false);
        images << reader.read();
        if (images.last().isNull())
            return {};
    }
    return images;
}

} // namespace

AppStyle::AppStyle(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {
    const QString key = base.toLower();
    const QStringList files = overflow_arrow_files();
    _overflow_expected =
        (key == QLatin1String("fusion") || key == QLatin1String("windows") ||
         key == QLatin1String("windowsvista")) &&
        std::all_of(files.begin(), files.end(), [](const QString& f) { return QFile::exists(f); });
    if (_overflow_expected)
        _overflow_images = std::async(std::launch::async, read_overflow_arrow, files);
}

const QIcon& AppStyle::_overflow_arrow() const {
    // Pixmaps belong to the GUI thread, so the icon is put together here.
    if (_overflow_images.valid())
        for (const QImage& image : _overflow_images.get())
            _overflow.addPixmap(QPixmap::fromImage(image));
    return _overflow;
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                             const QWidget* widget) const {
    const Qt::LayoutDirection direction =
        option ? option->direction : QGuiApplication::layoutDirection();
    if (icon == SP_ToolBarHorizontalExtensionButton && direction == Qt::LeftToRight &&
        _overflow_expected && !_overflow_arrow().isNull())
        return _overflow;
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace glimra

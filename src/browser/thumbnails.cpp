#include "browser/thumbnails.h"

#include "viewer/decode_guard.h"
#include "viewer/display_color.h"
#include "viewer/image_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace glimra {

QSize thumb_read_size(QSize header, int size) {
    if (header.width() > size || header.height() > size)
        return header.scaled(size, size, Qt::KeepAspectRatio);
    return header;
}

QImage read_thumb_image(const QString& path, int size, qreal dpr, const QColorSpace& display) {
    // A FIFO or device would block the reading thread for good.
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!decode_refusal(reader).isEmpty())
        return {};
    const QSize header = reader.size();
    const int device_size = qRound(size * std::max(dpr, 1.0));
    // The scaled read lets the JPEG decoder skip most of the work on big photos.
    if (header.isValid() && (header.width() > device_size || header.height() > device_size))
        reader.setScaledSize(thumb_read_size(header, device_size));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return to_display(image, display);
}

QPixmap thumb_pixmap(const QImage& image, int size) {
    if (image.isNull())
        return {};
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(thumb_ratio(pm.size(), size));
    return pm;
}

qreal thumb_ratio(QSize pixels, int size) {
    // The logical size stays what a plain screen gets; only the pixel count grows.
    const QSize logical = thumb_read_size(pixels, size);
    if (logical.width() > 0 && logical != pixels)
        return qreal(pixels.width()) / logical.width();
    return 1.0;
}

QPixmap read_thumb(const QString& path, int size, qreal dpr, const QColorSpace& display) {
    return thumb_pixmap(read_thumb_image(path, size, dpr, display), size);
}

QString first_image(const QString& folder, int limit) {
    if (folder.isEmpty())
        return {};
    // System entries count toward the limit too, so the scan stays bounded in any folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString best;
    std::optional<NaturalKey> best_key;
    for (int number = 0; number <= limit && it.hasNext(); ++number) {
        it.next();
        const QString name = it.fileName();
        if (!is_image(name) || !it.fileInfo().isFile())
            continue;
        NaturalKey key = natural_key(name);
        if (!best_key || key < *best_key) {
            best_key = std::move(key);
            best = name;
        }
    }
    if (best.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(folder).filePath(best));
}

} // namespace glimra

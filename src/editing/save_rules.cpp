#include "editing/save_rules.h"

#include "viewer/image_list.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

namespace glimra {

namespace {

QString lower_suffix(const QString& path) {
    return file_extension(path).toLower();
}

} // namespace

bool saves_in_place(const QString& path) {
    static const QStringList in_place = {QStringLiteral(".tif"),  QStringLiteral(".tiff"),
                                         QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                         QStringLiteral(".jpg"),  QStringLiteral(".png"),
                                         QStringLiteral(".jfif"), QStringLiteral(".jpeg")};
    return in_place.contains(lower_suffix(path));
}

QImage image_for_suffix(const QImage& image, const QString& path) {
    static const QStringList opaque = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                       QStringLiteral(".jfif"), QStringLiteral(".bmp")};
    if (image.hasAlphaChannel() && opaque.contains(lower_suffix(path)))
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

QByteArray writer_format(const QString& path) {
    const QString suffix = lower_suffix(path).mid(1);
    // Qt's JPEG writer answers only to "jpg" and "jpeg", yet JFIF files are
    // JPEG files and are saved in place.
    if (suffix == QLatin1String("jfif") || suffix == QLatin1String("jpe"))
        return QByteArrayLiteral("jpeg");
    return suffix.toLatin1();
}

bool write_image_file(const QImage& image, const QString& path, int quality) {
    if (image.isNull())
        return false;
    const QByteArray format = writer_format(path);
    if (format.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace glimra

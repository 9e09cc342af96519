#include "editing/save_rules.h"

#include "editing/metadata_module.h"
#include "editing/safe_write.h"
#include "viewer/decode_guard.h"
#include "viewer/image_list.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

namespace glimra {

namespace {

QString lower_suffix(const QString& path) {
    return file_extension(path).toLower();
}

// A colour profile describes three channels; grey pixels cannot carry one.
bool takes_colour_profile(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return false;
    default:
        return true;
    }
}

} // namespace

bool saves_in_place(const QString& path) {
    static const QStringList in_place = {QStringLiteral(".tif"),  QStringLiteral(".tiff"),
                                         QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                         QStringLiteral(".jpg"),  QStringLiteral(".png"),
                                         QStringLiteral(".jfif"), QStringLiteral(".jpeg")};
    return in_place.contains(lower_suffix(path));
}

bool holds_several_frames(const QString& path) {
    // The file may have been swapped for a pipe since it was shown; reading its
    // header would then block the window. The guard reads the header, so the
    // count asks a reader of its own.
    QImageReader guard(path);
    if (!decode_refusal(guard).isEmpty())
        return false;
    QImageReader reader(path);
    return reader.imageCount() > 1;
}

QString save_as_start(const QString& current, const QString& folder, bool several_frames) {
    if (current.isEmpty())
        return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("image.png")));
    if (saves_in_place(current) && !several_frames)
        return current;
    const QString name = QFileInfo(current).fileName();
    const QString stem = name.left(name.size() - file_extension(name).size());
    return QDir::toNativeSeparators(
        QFileInfo(current).dir().filePath(stem + QStringLiteral(".png")));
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

int save_quality(const QString& path) {
    static const QByteArrayList lossy = {"jpg", "jpeg", "webp"};
    return lossy.contains(writer_format(path)) ? SAVE_QUALITY : -1;
}

bool write_image_file(const QImage& source_image, const QString& path,
                      const QString& metadata_from) {
    if (source_image.isNull())
        return false;
    const QByteArray format = writer_format(path);
    if (format.isEmpty())
        return false;
    const MetadataFunctions* metadata = nullptr;
    if (!metadata_from.isEmpty()) {
        // Writing the file without what the source carries would lose it unseen.
        metadata = metadata_functions();
        if (!metadata)
            return false;
    }
    QImage image = source_image;
    // Qt's reader drops the profile of a JPEG that it turns upright; the
    // pixels are still in that profile's colours.
    if (!metadata_from.isEmpty() && !image.colorSpace().isValid() && takes_colour_profile(image))
        if (const QByteArray icc = metadata->colour_profile_of(metadata_from); !icc.isEmpty())
            image.setColorSpace(QColorSpace::fromIccProfile(icc));
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(save_quality(path));
        if (!writer.write(image))
            return false;
    }
    if (metadata_from.isEmpty())
        return write_file_safely(path, encoded);
    return metadata->write_with_metadata_of(
        metadata_from, encoded, image.size(),
        [&](const QByteArray& bytes) { return write_file_safely(path, bytes); });
}

} // namespace glimra

#include "branding/glyph_cache.h"

#include <QDataStream>
#include <QIODevice>
#include <QStandardPaths>

namespace glimra {

namespace {

constexpr quint32 MAGIC = 0x476c7931; // "Gly1"
// Glyph pictures are 64 x 64; anything far larger is damage, not a picture.
constexpr int MAX_EDGE = 1024;

} // namespace

QByteArray encode_glyph_cache(const QByteArray& key, const QList<QImage>& images) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << MAGIC << key << quint32(images.size());
    for (const QImage& image : images) {
        // Raw pixels: reading them back costs a copy, where a PNG would cost a decode.
        const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out << qint32(img.width()) << qint32(img.height());
        for (int y = 0; y < img.height(); ++y)
            out.writeRawData(reinterpret_cast<const char*>(img.constScanLine(y)),
                             int(img.width()) * 4);
    }
    return data;
}

std::optional<QList<QImage>> decode_glyph_cache(const QByteArray& data, const QByteArray& key,
                                                qsizetype count) {
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, stored_count = 0;
    QByteArray stored_key;
    in >> magic >> stored_key >> stored_count;
    if (in.status() != QDataStream::Ok || magic != MAGIC || stored_key != key ||
        qsizetype(stored_count) != count)
        return std::nullopt;
    QList<QImage> images;
    images.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        qint32 w = 0, h = 0;
        in >> w >> h;
        if (in.status() != QDataStream::Ok || w <= 0 || h <= 0 || w > MAX_EDGE || h > MAX_EDGE)
            return std::nullopt;
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y)
            if (in.readRawData(reinterpret_cast<char*>(img.scanLine(y)), w * 4) != w * 4)
                return std::nullopt;
        images << img;
    }
    if (!in.atEnd())
        return std::nullopt;
    return images;
}

QString glyph_cache_path() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/toolbar-glyphs");
}

} // namespace glimra

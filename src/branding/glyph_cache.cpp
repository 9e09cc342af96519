/*
 * Packs a list of pictures into one block of bytes and unpacks it again. A QDataStream header
 * holds a magic number, the key, the picture count and each width and height; the pixel runs of
 * the pictures follow in the same order, as raw memory. Decoding compares the header with what the
 * caller expects, then checks each run against both the picture and the bytes left, and gives up
 * on the whole block at the first mismatch.
 */
#include "branding/glyph_cache.h"

#include <QDataStream>
#include <QIODevice>
#include <QStandardPaths>

#include <cstring>

namespace glimra {

namespace {

constexpr quint32 MAGIC = 0x476c7931; // "Gly1"
// Glyph pictures are 64 x 64; anything far larger is damage, not a picture.
constexpr int MAX_EDGE = 1024;

} // namespace

namespace {

// Glyphs are line art on a transparent square: pixels are kept as runs of
// transparent ones and of drawn ones, which makes the file a fraction of the
// pictures' size and reading it a matter of a few copies.
void append_runs(QByteArray& out, const QImage& img) {
    // Four bytes a pixel leave no padding at the end of a row, so the picture can be walked as one
    // array and a run may cross rows. Another pixel depth would break this.
    const auto* px = reinterpret_cast<const quint32*>(img.constBits());
    const qsizetype n = qsizetype(img.width()) * img.height();
    for (qsizetype i = 0; i < n;) {
        // The pixels 0 0 A B 0 become the counts 2, 2 followed by A B, then the counts 1, 0 with
        // no pixels after them.
        qsizetype clear = 0, drawn = 0;
        while (i + clear < n && px[i + clear] == 0)
            ++clear;
        while (i + clear + drawn < n && px[i + clear + drawn] != 0)
            ++drawn;
        const quint32 counts[2] = {quint32(clear), quint32(drawn)};
        out.append(reinterpret_cast<const char*>(counts), sizeof counts);
        out.append(reinterpret_cast<const char*>(px + i + clear), drawn * 4);
        i += clear + drawn;
    }
}

// Moves `at` past what it has read, so the next picture goes on from there. On false the picture
// may be half filled and must be dropped.
bool read_runs(const char*& at, const char* end, QImage& img) {
    auto* px = reinterpret_cast<quint32*>(img.bits());
    const qsizetype n = qsizetype(img.width()) * img.height();
    for (qsizetype i = 0; i < n;) {
        quint32 counts[2];
        if (end - at < qsizetype(sizeof counts))
            return false;
        // Copied out rather than read through a cast pointer, since the header before it can have
        // a length that leaves `at` unaligned.
        std::memcpy(counts, at, sizeof counts);
        at += sizeof counts;
        const qsizetype clear = counts[0], drawn = counts[1];
        // A pair of zeros would never advance the loop. `clear` is checked before it is
        // subtracted, so the room left for `drawn` cannot go negative: with one pixel to go, the
        // counts 1, 1 fail because no room is left for the drawn one.
        if (clear + drawn == 0 || clear > n - i || drawn > n - i - clear || end - at < drawn * 4)
            return false;
        // A new QImage holds uninitialised memory, so transparent pixels must be written too.
        std::memset(px + i, 0, clear * 4);
        std::memcpy(px + i + clear, at, drawn * 4);
        at += drawn * 4;
        i += clear + drawn;
    }
    return true;
}

} // namespace

QByteArray encode_glyph_cache(const QByteArray& key, const QList<QImage>& images) {
    QByteArray data;
    {
        // The inner scope ends the stream before raw runs are appended to the same array.
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << MAGIC << key << quint32(images.size());
        for (const QImage& image : images)
            out << qint32(image.width()) << qint32(image.height());
    }
    for (const QImage& image : images)
        append_runs(data, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return data;
}

std::optional<QList<QImage>> decode_glyph_cache(QByteArrayView data, const QByteArray& key,
                                                qsizetype count) {
    // Wraps the caller's bytes without copying them, so it must not outlive `data`.
    const QByteArray head = QByteArray::fromRawData(data.data(), data.size());
    QDataStream in(head);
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
        // Checked before the picture is allocated, so a damaged size cannot ask for a huge one.
        if (in.status() != QDataStream::Ok || w <= 0 || h <= 0 || w > MAX_EDGE || h > MAX_EDGE)
            return std::nullopt;
        images << QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    }
    // The runs begin where the stream stopped reading the header.
    const char* at = data.data() + in.device()->pos();
    const char* end = data.data() + data.size();
    for (QImage& img : images)
        if (img.isNull() || !read_runs(at, end, img))
            return std::nullopt;
    // Bytes left over mean the block does not match its header.
    if (at != end)
        return std::nullopt;
    return images;
}

QString glyph_cache_path() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without the check, an empty folder would give a path at the root of the file system.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/toolbar-glyphs");
}

} // namespace glimra

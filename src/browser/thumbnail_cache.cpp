#include "browser/thumbnail_cache.h"

#include "viewer/decode_guard.h"

#include "app/settings.h"
#include "browser/thumbnails.h"
#include "integration/platform.h"
#include "viewer/display_color.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>

namespace glimra {

namespace {

constexpr int FOLDER_EDGES[] = {128, 256, 512, 1024};

QString md5_name(const QString& uri) {
    return QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString mtime_text(const QFileInfo& info) {
    return QString::number(info.lastModified().toSecsSinceEpoch());
}

// Cache folders hold what people looked at: for the user alone.
bool make_private_dir(const QString& dir) {
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool write_entry(const QString& file, const QImage& image, const QString& uri,
                 const QFileInfo& info) {
    const QString dir = QFileInfo(file).absolutePath();
    if (!make_private_dir(QFileInfo(dir).absolutePath()) || !make_private_dir(dir))
        return false;
    // A temporary file is made with mode 0600; renamed over the entry, readers
    // see the old thumbnail or the new one, never half of one.
    QTemporaryFile tmp(file + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return false;
    // Keys go on the image: the writer's own text option cuts keys at the first
    // colon, which "Thumb::URI" has.
    QImage tagged = image;
    tagged.setText(QStringLiteral("Thumb::URI"), uri);
    tagged.setText(QStringLiteral("Thumb::MTime"), mtime_text(info));
    tagged.setText(QStringLiteral("Thumb::Size"), QString::number(info.size()));
    tagged.setText(QStringLiteral("Software"), QString::fromLatin1(APP_NAME));
    QImageWriter writer(&tmp, "png");
    // zlib's quickest level: a tenth of the default's time for a little more
    // disk, and the card waits for this write.
    writer.setCompression(1);
    if (!writer.write(tagged) || !tmp.flush())
        return false;
    tmp.close();
    if (!replace_file(tmp.fileName(), file))
        return false;
    tmp.setAutoRemove(false);
    return true;
}

// The entry's image when its keys still describe the file. The reader's own
// text lookup also cuts keys at the first colon, so the keys come from the image.
QImage read_entry(const QString& file, const QString& uri, const QFileInfo& info) {
    if (!QFileInfo::exists(file))
        return {};
    QImageReader reader(file, "png");
    // The cache folder is anyone's to write into; what lies there is as hostile
    // as any other file.
    if (!decode_refusal(reader).isEmpty())
        return {};
    const QImage image = reader.read();
    if (image.text(QStringLiteral("Thumb::URI")) != uri ||
        image.text(QStringLiteral("Thumb::MTime")) != mtime_text(info))
        return {};
    return image;
}

bool inside(const QString& path, const QString& root) {
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(root) + QLatin1Char('/'));
}

} // namespace

QString thumbnail_uri(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

int thumbnail_folder_edge(int edge) {
    for (int e : FOLDER_EDGES)
        if (edge <= e)
            return e;
    return FOLDER_EDGES[std::size(FOLDER_EDGES) - 1];
}

QString thumbnail_size_folder(int edge) {
    switch (thumbnail_folder_edge(edge)) {
    case 128:
        return QStringLiteral("normal");
    case 256:
        return QStringLiteral("large");
    case 512:
        return QStringLiteral("x-large");
    default:
        return QStringLiteral("xx-large");
    }
}

QString thumbnail_cache_file(const QString& root, const QString& folder, const QString& uri) {
    return root + QLatin1Char('/') + folder + QLatin1Char('/') + md5_name(uri);
}

QString thumbnail_fail_file(const QString& root, const QString& uri) {
    return root + QStringLiteral("/fail/tavrik-glimra-") + QString::fromLatin1(APP_VERSION) +
           QLatin1Char('/') + md5_name(uri);
}

CachedThumb read_cached_thumb(const QString& root, const QString& path, int edge) {
    const QFileInfo info(path);
    if (root.isEmpty() || !info.isFile())
        return {};
    const QString uri = thumbnail_uri(path);
    if (QImage image =
            read_entry(thumbnail_cache_file(root, thumbnail_size_folder(edge), uri), uri, info);
        !image.isNull())
        return {CacheState::Found, image};
    if (QFileInfo::exists(thumbnail_fail_file(root, uri)) &&
        !read_entry(thumbnail_fail_file(root, uri), uri, info).isNull())
        return {CacheState::Failed, {}};
    return {};
}

bool write_cached_thumb(const QString& root, const QString& path, int edge, const QImage& image) {
    if (root.isEmpty() || image.isNull())
        return false;
    const QString uri = thumbnail_uri(path);
    return write_entry(thumbnail_cache_file(root, thumbnail_size_folder(edge), uri), image, uri,
                       QFileInfo(path));
}

bool write_failed_thumb(const QString& root, const QString& path) {
    if (root.isEmpty())
        return false;
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    const QString uri = thumbnail_uri(path);
    return write_entry(thumbnail_fail_file(root, uri), mark, uri, QFileInfo(path));
}

QImage cached_thumb_image(const QString& root, const QString& path, int size, qreal dpr,
                          const QColorSpace& display) {
    const int device_size = qRound(size * std::max(dpr, 1.0));
    // The cache's own pictures are never thumbnailed into it.
    // Beyond the largest size folder the cache would give a blurred picture.
    const bool use_cache = !root.isEmpty() &&
                           device_size <= FOLDER_EDGES[std::size(FOLDER_EDGES) - 1] &&
                           !inside(QFileInfo(path).absoluteFilePath(), root);
    if (!use_cache)
        return read_thumb_image(path, size, dpr, display);
    const int edge = thumbnail_folder_edge(device_size);
    CachedThumb cached = read_cached_thumb(root, path, device_size);
    if (cached.state == CacheState::Failed)
        return {};
    QImage image = cached.image;
    if (cached.state == CacheState::Missing) {
        const QSize header = QImageReader(path).size();
        image = read_thumb_image(path, edge, 1.0, QColorSpace());
        if (image.isNull()) {
            if (QFileInfo(path).isFile())
                write_failed_thumb(root, path);
            return {};
        }
        // A picture no larger than the thumbnail is quicker to read itself.
        if (header.isValid() && (header.width() > edge || header.height() > edge))
            write_cached_thumb(root, path, edge, image);
    }
    if (image.width() > device_size || image.height() > device_size)
        image = image.scaled(thumb_read_size(image.size(), device_size), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return to_display(image, display);
}

} // namespace glimra

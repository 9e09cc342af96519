#pragma once

#include <QColorSpace>
#include <QImage>
#include <QString>

namespace glimra {

// The file's URI as thumbnail caches name it: file:// and the absolute path,
// percent-encoded.
QString thumbnail_uri(const QString& path);

// The cache's size folder for a thumbnail edge: "normal" (128), "large" (256),
// "x-large" (512) or "xx-large" (1024), the smallest that holds the edge.
QString thumbnail_size_folder(int edge);
int thumbnail_folder_edge(int edge);

// Where the thumbnail of `uri` lives in that folder: <md5 of the URI>.png.
QString thumbnail_cache_file(const QString& root, const QString& folder, const QString& uri);
// Where a failed read of `uri` is noted, under fail/ in our own folder.
QString thumbnail_fail_file(const QString& root, const QString& uri);

enum class CacheState { Missing, Found, Failed };
struct CachedThumb {
    CacheState state = CacheState::Missing;
    QImage image;
};

// A cached thumbnail of at least `edge` pixels, or a noted failure, valid only
// while its URI and modification time are the file's.
CachedThumb read_cached_thumb(const QString& root, const QString& path, int edge);
// Written atomically with mode 0600; false when it could not be.
bool write_cached_thumb(const QString& root, const QString& path, int edge, const QImage& image);
bool write_failed_thumb(const QString& root, const QString& path);

// A card's thumbnail as read_thumb_image gives it, through the cache in `root`
// (none when empty): from the cache when it has a valid one, otherwise decoded
// at the cache folder's size, written there and scaled to the card's pixels.
QImage cached_thumb_image(const QString& root, const QString& path, int size, qreal dpr,
                          const QColorSpace& display);

} // namespace glimra

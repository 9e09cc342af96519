/*
 * Keeps decoded pictures near the current one under a byte budget and works out which neighbours
 * to read ahead. insert() appends, so list order is age and _trim() evicts from the front. _bytes
 * must equal the sum of the entries' bytes(), which is why a removal subtracts before it erases.
 * find() looks at the file on disk at each call, so a lookup is not free of I/O.
 */
#include "viewer/preload_cache.h"

#include "viewer/display_color.h"

#include <QFileInfo>

#include <algorithm>

namespace glimra {

QList<int> preload_positions(int index, int count, int direction) {
    QList<int> out;
    if (count <= 1 || index < 0 || index >= count)
        return out;
    const int d = direction < 0 ? -1 : 1;
    for (const int offset : {d, -d, 2 * d}) {
        // In C++ % keeps the sign of the dividend, hence the second round: index 0, offset -1,
        // count 5 gives -1, then 4. With count 2 the offsets give 1, 1 and 0, so a single position
        // is left.
        const int p = ((index + offset) % count + count) % count;
        if (p != index && !out.contains(p))
            out << p;
    }
    return out;
}

qint64 ReadyPicture::bytes() const {
    // Copies of a QImage share their pixels until one is written to, so equal addresses mean
    // memory to be counted once.
    const bool shared = shown.isNull() || shown.constBits() == image.constBits();
    return image.sizeInBytes() + (shared ? 0 : shown.sizeInBytes());
}

QImage shown_for(const ReadyPicture& picture, const QColorSpace& target) {
    if (!picture.shown.isNull() && picture.shown_space == target)
        return picture.shown;
    return to_display(picture.image, target);
}

qint64 preload_budget(qint64 image_bytes) {
    return std::min(PRELOAD_NEIGHBOURS * std::max<qint64>(image_bytes, 0), PRELOAD_CAP_BYTES);
}

void PreloadCache::set_budget(qint64 bytes) {
    _budget = std::max<qint64>(bytes, 0);
    _trim({});
}

qsizetype PreloadCache::_find(const QString& path) const {
    for (qsizetype i = 0; i < _entries.size(); ++i)
        if (_entries[i].path == path)
            return i;
    return -1;
}

void PreloadCache::insert(const QString& path, const ReadyPicture& picture,
                          const QStringList& keep) {
    // The old entry goes even when the new picture is then refused, so a path has at most one
    // entry and an outdated picture does not linger.
    remove(path);
    if (picture.isNull() || picture.bytes() > _budget)
        return;
    const QFileInfo info(path);
    _entries.append({path, picture, info.size(), info.lastModified()});
    _bytes += picture.bytes();
    QStringList kept = keep;
    kept << path;
    _trim(kept);
}

ReadyPicture PreloadCache::find(const QString& path) const {
    const qsizetype i = _find(path);
    if (i < 0)
        return {};
    const Entry& e = _entries[i];
    const QFileInfo info(path);
    // A stale entry is only passed over here, the method being const; its bytes stay counted until
    // it is removed or evicted.
    if (!info.isFile() || info.size() != e.file_size || info.lastModified() != e.modified)
        return {};
    return e.picture;
}

ReadyPicture PreloadCache::take(const QString& path) {
    ReadyPicture picture = find(path);
    remove(path);
    return picture;
}

void PreloadCache::remove(const QString& path) {
    const qsizetype i = _find(path);
    if (i < 0)
        return;
    _bytes -= _entries[i].picture.bytes();
    _entries.removeAt(i);
}

void PreloadCache::retain(const QStringList& keep) {
    // Backwards, so that a removal does not shift the entries still to be visited.
    for (qsizetype i = _entries.size() - 1; i >= 0; --i)
        if (!keep.contains(_entries[i].path)) {
            _bytes -= _entries[i].picture.bytes();
            _entries.removeAt(i);
        }
}

void PreloadCache::clear() {
    _entries.clear();
    _bytes = 0;
}

void PreloadCache::_trim(const QStringList& keep) {
    // Entries outside `keep` go first, oldest first; then the oldest of the rest.
    for (int pass = 0; pass < 2 && _bytes > _budget; ++pass)
        for (qsizetype i = 0; i < _entries.size() && _bytes > _budget;) {
            // After a removal i stays put, because the next entry has moved into its place.
            if (pass == 0 && keep.contains(_entries[i].path)) {
                ++i;
                continue;
            }
            _bytes -= _entries[i].picture.bytes();
            _entries.removeAt(i);
        }
}

} // namespace glimra

#pragma once

#include <QColorSpace>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace glimra {

// Upper bound of the read-ahead cache, whatever the pictures.
inline constexpr qint64 PRELOAD_CAP_BYTES = qint64(512) << 20;
// Neighbours kept: the next, the previous and one more ahead.
inline constexpr int PRELOAD_NEIGHBOURS = 3;

// Positions to read ahead of `index` in a list of `count`, moving by
// `direction` (+1 or -1): one ahead, one behind, then two ahead; wrapping
// around, without `index` itself or repeats.
QList<int> preload_positions(int index, int count, int direction);

// Room for the neighbours of a picture of `image_bytes`, within the cap.
qint64 preload_budget(qint64 image_bytes);

// A full decode as the canvas takes it: the working image in the file's own
// colour space and values, and the picture for the screen, converted into
// `shown_space` (the one shared image when nothing needed converting; null when
// it is yet to be made).
struct ReadyPicture {
    QImage image;
    QImage shown;
    QColorSpace shown_space;

    bool isNull() const { return image.isNull(); }
    // Memory held, a shared picture counted once.
    qint64 bytes() const;
};

// The picture for a screen in `target`: the one made with the decode when it
// was made for that space, converted here otherwise.
QImage shown_for(const ReadyPicture& picture, const QColorSpace& target);

// Fully decoded images of the open folder, bounded by bytes. An entry counts
// only while its file still has the size and time it had when it was read,
// so a picture saved or replaced meanwhile is read anew.
class PreloadCache {
public:
    void set_budget(qint64 bytes);
    qint64 budget() const { return _budget; }
    qint64 bytes() const { return _bytes; }
    int size() const { return int(_entries.size()); }

    // Keeps the picture unless it alone is over the budget; then drops the
    // oldest entries not in `keep` until the total fits.
    void insert(const QString& path, const ReadyPicture& picture, const QStringList& keep = {});
    // The picture, or a null one when it is missing or its file changed.
    ReadyPicture find(const QString& path) const;
    bool contains(const QString& path) const { return !find(path).isNull(); }
    // Removes the entry and hands its picture over.
    ReadyPicture take(const QString& path);
    void remove(const QString& path);
    // Drops what is not in `keep`.
    void retain(const QStringList& keep);
    void clear();

private:
    struct Entry {
        QString path;
        ReadyPicture picture;
        qint64 file_size = -1;
        QDateTime modified;
    };
    void _trim(const QStringList& keep);
    qsizetype _find(const QString& path) const;

    // Oldest first.
    QList<Entry> _entries;
    qint64 _bytes = 0;
    qint64 _budget = 0;
};

} // namespace glimra

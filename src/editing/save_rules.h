#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimra {

inline constexpr int SAVE_QUALITY = 95;

// Whether Save writes over the loaded file (by its suffix, in any case) rather
// than asking for a name.
bool saves_in_place(const QString& path);

// The image as it goes to the writer: formats without transparency get an
// opaque copy, so the alpha channel is not left to each encoder.
QImage image_for_suffix(const QImage& image, const QString& path);

// The writer's format name for the path's suffix.
QByteArray writer_format(const QString& path);

// Writes through a temporary file beside the target that replaces it only once
// the whole image is encoded and flushed to disk: a failed or interrupted write
// leaves an existing file as it was.
bool write_image_file(const QImage& image, const QString& path, int quality = SAVE_QUALITY);

} // namespace glimra

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimra {

// The quality of lossy formats. Lossless writers keep their own default: for
// PNG a quality would stand for a compression level, and 95 for none at all.
inline constexpr int SAVE_QUALITY = 95;

// Whether Save writes over the loaded file (by its suffix, in any case) rather
// than asking for a name.
bool saves_in_place(const QString& path);

// Whether the file holds more than one frame or page: writing one image over it
// would drop the others.
bool holds_several_frames(const QString& path);

// The name the save-as dialog starts from: the current file, or "image.png" in
// `folder` without one. A file that cannot be written back as it is gets the
// suffix of the dialog's first filter, PNG, so accepting the name does not
// replace it.
QString save_as_start(const QString& current, const QString& folder, bool several_frames);

// The image as it goes to the writer: formats without transparency get an
// opaque copy, so the alpha channel is not left to each encoder.
QImage image_for_suffix(const QImage& image, const QString& path);

// The writer's format name for the path's suffix.
QByteArray writer_format(const QString& path);

// The quality handed to the writer for the path's suffix: SAVE_QUALITY for
// lossy formats, -1 (the writer's default) for the others.
int save_quality(const QString& path);

// Encodes the image for the path's suffix and writes it with
// write_file_safely. The EXIF, IPTC and XMP data of `metadata_from`, when
// given, go with it.
bool write_image_file(const QImage& image, const QString& path,
                      const QString& metadata_from = QString());

} // namespace glimra

#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

namespace glimra {

// The ICC colour profile embedded in the file at `source`; empty without one.
QByteArray colour_profile_of(const QString& source);

// Hands `write` `encoded`, an image file held in memory whose pixels measure
// `pixels`, with the EXIF, IPTC and XMP data of the file at `source` written
// into it, and returns what `write` returns. The pixels are already turned
// upright and may be cropped, so the orientation becomes 1, the pixel
// dimensions are those of the new image, and the embedded thumbnail, which
// would show the old picture, is dropped. `write` gets `encoded` unchanged when
// the source holds none, cannot be read, or the format cannot carry it.
bool write_with_metadata_of(const QString& source, const QByteArray& encoded, QSize pixels,
                            const std::function<bool(const QByteArray&)>& write);

} // namespace glimra

#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace glimra {

// Told that rows [first, end) of the picture being decoded are written. The
// first call, with first == end == 0, comes once the picture has its size,
// format and colour space and before any row is in it.
using JpegBand = std::function<void(int first, int end)>;

// Whether JPEGs are decoded band by band: never without libjpeg-turbo, nor when
// it cannot be loaded (the first call loads it).
bool jpeg_bands_available();

// Decodes a colour JPEG (8 bits, three channels) in full into `image`, rows
// straight into 32-bit pixels, telling `band` about each band of rows as soon
// as it is in, so that work on the picture can follow the decoder down. The
// result is what Qt's own reader makes of the file: the same pixels, format,
// colour space and resolution. Everything else is left to Qt's reader, which
// reports faults as it always has: false for greyscale and CMYK, for files with
// comments (Qt turns them into texts), and at the first warning or error of the
// decoder. Then `image` may hold a partly written picture, to be dropped once
// nothing reads it any more.
bool read_jpeg_in_bands(const QString& path, QImage& image, const JpegBand& band);

} // namespace glimra

#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

namespace glimra {

// The blur works at a tenth of the region's size, whatever the image size.
inline constexpr int BLUR_FACTOR = 10;

// Mosaic block edge: the image's longer side over 120, ties to even, at least 8.
int mosaic_block_size(int longer_side);

// The size a region is reduced to before it is blown up again: one pixel per
// block, never less than one pixel across.
QSize reduced_size(QSize region, int block);

// The region pixelated into flat blocks of about `block` pixels.
QImage mosaic_patch(const QImage& region, int block);

// The region reduced tenfold and interpolated back smoothly.
QImage blur_patch(const QImage& region);

// A copy of `base` with `patch` drawn over it at `at`. Palette and grey formats
// cannot take colours painted onto them, so those start from ARGB32. Null when
// any image involved is null, as Qt's functions give when memory runs out.
QImage paint_patch(const QImage& base, QPoint at, const QImage& patch);

} // namespace glimra

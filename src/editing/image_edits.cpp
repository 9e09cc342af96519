/*
 * Builds the pixels that hide part of a picture, leaving the images passed in untouched. Both
 * patch functions shrink a region and stretch it back to its exact size: nearest-pixel stretching
 * leaves hard blocks, smooth stretching a blur. paint_patch then draws such a patch onto a copy of
 * the whole picture. A null image at one step comes out null from the next, so one check at the
 * end is enough.
 */
#include "editing/image_edits.h"

#include <QPainter>

#include <algorithm>

namespace glimra {

int mosaic_block_size(int longer_side) {
    // Integer halves keep the tie exact: 1020 / 120 is 8.5 and must give 8.
    const int q = longer_side / 120;
    // Doubling the remainder finds the half without fractions: 1140 gives q = 9 and 120, a tie on
    // an odd q, so 10.
    const int twice_rem = 2 * (longer_side % 120);
    const int rounded = twice_rem > 120 || (twice_rem == 120 && q % 2 == 1) ? q + 1 : q;
    return std::max(8, rounded);
}

QSize reduced_size(QSize region, int block) {
    // Partial blocks are dropped: 250 x 5 with block 8 gives 31 x 0, raised to 31 x 1.
    return {std::max(1, region.width() / block), std::max(1, region.height() / block)};
}

QImage mosaic_patch(const QImage& region, int block) {
    if (region.isNull())
        return {};
    const QImage small = region.scaled(reduced_size(region.size(), block), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    if (small.isNull())
        return {};
    return small.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage blur_patch(const QImage& region) {
    if (region.isNull())
        return {};
    const QImage small = region.scaled(reduced_size(region.size(), BLUR_FACTOR),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.isNull())
        return {};
    return small.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage paint_patch(const QImage& base, QPoint at, const QImage& patch) {
    if (base.isNull() || patch.isNull())
        return {};
    QImage out;
    switch (base.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
        out = base.convertToFormat(QImage::Format_ARGB32);
        break;
    default:
        out = base.copy();
        break;
    }
    if (out.isNull())
        return {};
    QPainter p(&out);
    p.drawImage(at, patch);
    p.end();
    return out;
}

} // namespace glimra

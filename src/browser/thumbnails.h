#pragma once

#include <QColorSpace>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace glimra {

// Largest thumbnail edge; cards always decode at this size and scale while painting.
inline constexpr int THUMB_MAX = 256;
// Edge of the decode shown in the preview pane.
inline constexpr int PREVIEW_MAX = 1024;

// The size a bounded read asks the decoder for: the header size fitted into
// size x size when it is larger, otherwise the header size itself (never enlarged).
QSize thumb_read_size(QSize header, int size);

// The picture with its stored orientation applied, at most size logical pixels on
// its longer side, decoded at up to dpr times that so it stays sharp on a
// high-density screen, and converted into the display's colour space; a null
// pixmap when nothing could be decoded.
QImage read_thumb_image(const QString& path, int size = THUMB_MAX, qreal dpr = 1.0,
                        const QColorSpace& display = QColorSpace::SRgb);
// The pixel ratio a decoded thumbnail of these pixels gets, so that it is at
// most size logical pixels: 1 unless it has more pixels than that.
qreal thumb_ratio(QSize pixels, int size = THUMB_MAX);
// A decoded thumbnail as a pixmap of at most size logical pixels.
QPixmap thumb_pixmap(const QImage& image, int size = THUMB_MAX);
QPixmap read_thumb(const QString& path, int size = THUMB_MAX, qreal dpr = 1.0,
                   const QColorSpace& display = QColorSpace::SRgb);

// The image that stands for a folder: the first in natural order among its
// first limit + 1 entries; empty when there is none or the folder cannot be read.
QString first_image(const QString& folder, int limit = 300);

} // namespace glimra

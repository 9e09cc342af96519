#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace glimra {

// Card of a thumbnail edge t: (t + 34) x (int(0.8 t) + 52).
QSize card_size_for(int thumb);
// The grid cell: the card plus 8 in each direction.
QSize grid_cell_for(int thumb);

// The card as painted: the item rectangle inset by 3.
QRectF card_rect(const QRectF& item);
// Where the picture goes: t x 0.8 t, centred horizontally, 6 below the card's top.
QRectF thumb_area(const QRectF& card, int thumb);
// An image thumbnail fitted into the area (enlarged when small), centred on it.
QRectF fitted_thumb_rect(QSize pixmap, const QRectF& area);
// The one-line caption under the picture.
QRectF caption_rect(const QRectF& card, const QRectF& area);
// Top-left of the folder icon centred on the area, truncated to whole pixels.
QPointF icon_origin(const QRectF& area, QSizeF icon);

// What a badge shows of an extension (without its dot): lower case, at most 4 letters.
QString badge_label(const QString& ext);
// The badge text of a card's name: badge_label of its extension.
QString badge_text(const QString& name);
// The badge at the top right of the card for text of the given advance.
QRectF badge_rect(const QRectF& card, qreal text_advance);

// The pieces of the folder drawing around a folder's picture.
struct FolderShape {
    QRectF tab;
    QRectF body;
    QRectF paper;
    QRectF picture;
    QRectF flap;
};
FolderShape folder_shape(const QRectF& area);
// The part of a picture scaled to cover the paper that is drawn: centred, the
// overhang cut off equally on both sides.
QRectF cover_source_rect(QSize scaled, const QRectF& paper, qreal dpr = 1.0);

// The size the preview shows a source at: fitted into the label less 16 each
// way when it does not fit, its own size otherwise.
QSize preview_size(QSize source, QSize label);

} // namespace glimra

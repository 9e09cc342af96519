/*
 * Pure arithmetic for laying out cards and previews, with no state kept between calls. Card
 * rectangles nest: the item gives the painted card, that gives the picture area, and the caption
 * takes what is left below. Units are logical except in the cover's source rectangle.
 */
#include "browser/card_geometry.h"

#include "viewer/image_list.h"

#include <algorithm>

namespace glimra {

// An edge of 120 gives 154x148.
QSize card_size_for(int thumb) {
    return {thumb + 34, int(thumb * 0.8) + 52};
}

QSize grid_cell_for(int thumb) {
    return card_size_for(thumb) + QSize(8, 8);
}

QRectF card_rect(const QRectF& item) {
    return item.adjusted(3, 3, -3, -3);
}

QRectF thumb_area(const QRectF& card, int thumb) {
    return {card.center().x() - thumb / 2.0, card.top() + 6, qreal(thumb), 0.8 * thumb};
}

QRectF fitted_thumb_rect(QSize pixmap, const QRectF& area) {
    const QSizeF fitted = pixmap.scaled(area.size().toSize(), Qt::KeepAspectRatio);
    QRectF r(QPointF(), fitted);
    r.moveCenter(area.center());
    return r;
}

QRectF caption_rect(const QRectF& card, const QRectF& area) {
    return {card.left() + 4, area.bottom() + 4, card.width() - 8,
            card.bottom() - area.bottom() - 6};
}

QPointF icon_origin(const QRectF& area, QSizeF icon) {
    const QPointF c = area.center();
    return {qreal(int(c.x() - icon.width() / 2)), qreal(int(c.y() - icon.height() / 2))};
}

QString badge_label(const QString& ext) {
    return ext.toLower().left(4);
}

// "photo.JPEG" gives "jpeg"; a name without an extension gives empty text, for which no badge is
// drawn.
QString badge_text(const QString& name) {
    // file_extension keeps the dot and applies the rule about leading dots.
    return badge_label(file_extension(name).mid(1));
}

QRectF badge_rect(const QRectF& card, qreal text_advance) {
    // Texts up to 12 wide share the minimum width of 18.
    const qreal w = std::max<qreal>(18, text_advance + 6);
    return {card.right() - w - 5, card.top() + 5, w, 12};
}

FolderShape folder_shape(const QRectF& area) {
    FolderShape s;
    const qreal h = 0.08 * area.height();
    s.body = area.adjusted(0, h, 0, 0);
    s.tab = QRectF(area.left(), area.top(), 0.38 * area.width(), 2 * h);
    s.paper = s.body.adjusted(6, 4, -6, -0.12 * s.body.height());
    s.picture = s.paper.adjusted(2, 2, -2, -2);
    const qreal flap_h = 0.22 * s.body.height();
    // The flap is taller than the gap under the paper (0.22 against 0.12 of the body), so it
    // overlaps the paper's bottom edge.
    s.flap = QRectF(s.body.left(), s.body.bottom() - flap_h, s.body.width(), flap_h);
    return s;
}

QRectF cover_source_rect(QSize scaled, const QRectF& paper, qreal dpr) {
    // The 4 is the picture's inset of 2 on both sides in folder_shape; the two must change
    // together.
    const qreal w = (paper.width() - 4) * dpr, h = (paper.height() - 4) * dpr;
    return {(scaled.width() - w) / 2, (scaled.height() - h) / 2, w, h};
}

QSize preview_size(QSize source, QSize label) {
    const QSize avail = label - QSize(16, 16);
    // A 1000x500 source in a 416x316 label becomes 400x200. A label under 17 either way still
    // leaves a box of at least 1x1 to fit into.
    if (source.width() > avail.width() || source.height() > avail.height())
        return source.scaled(avail.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    return source;
}

} // namespace glimra

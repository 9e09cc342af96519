/*
 * Draws a card in layers: background, picture or folder, badge on images, then caption. What to
 * draw comes from the item's data roles, how large from the card source, and nearly every
 * rectangle from the geometry helpers, each worked out from the one before. The source is used
 * unchecked on every size query and paint, so it must be non-null and outlive the delegate.
 * Caption and badge measurements are kept between paints in two bounded caches, while folder
 * covers are scaled afresh.
 */
#include "browser/card_delegate.h"

#include "browser/browser.h"
#include "browser/card_geometry.h"
#include "browser/listing.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace glimra {

namespace {

// Selection outranks hover, so a selected card looks the same under the mouse.
QColor fill_colour(bool selected, bool hovered) {
    if (selected)
        return QColor(QStringLiteral("#e1eaff"));
    return QColor(hovered ? QStringLiteral("#eef3ff") : QStringLiteral("#f5f5f5"));
}

// Selection outranks focus here too: a selected card with the focus keeps the blue border, and
// grey marks focus without selection.
QColor border_colour(bool selected, bool focused) {
    if (selected)
        return QColor(QStringLiteral("#7ea2f0"));
    return QColor(focused ? QStringLiteral("#9a9a9a") : QStringLiteral("#dddddd"));
}

} // namespace

CardDelegate::CardDelegate(const CardSource* source, QObject* parent)
    : QStyledItemDelegate(parent)
    , _source(source) {}

bool CardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // A card without a tip hides the one still showing, which would otherwise describe another
    // card.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Passing the card's rectangle makes the tip disappear once the mouse leaves that card.
    QToolTip::showText(event->globalPos(), plain_tooltip(tip), view, option.rect);
    return true;
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return _source->card_size();
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int t = _source->thumb_edge();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    const QRectF r = card_rect(QRectF(option.rect));
    painter->setPen(QPen(border_colour(selected, focused), selected || focused ? 1.6 : 1.0));
    painter->setBrush(fill_colour(selected, hovered));
    painter->drawRoundedRect(r, 5, 5);

    const QRectF area = thumb_area(r, t);
    const QString kind = index.data(KIND_ROLE).toString();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QPixmap pm = index.data(THUMB_ROLE).value<QPixmap>();
    // An image without its thumbnail yet gets a grey placeholder. A folder without one falls
    // through to the plain icon, as does the card leading up.
    if (kind == QLatin1String(KIND_IMG)) {
        if (!pm.isNull()) {
            // The target is in logical units but the source rectangle is in the pixmap's own
            // pixels. A 240x180 pixmap of ratio 2 counts as 120x90 and fills a 120x96 area at
            // 120x90.
            const QRectF target = fitted_thumb_rect(pm.deviceIndependentSize().toSize(), area);
            painter->drawPixmap(target, pm, QRectF(pm.rect()));
            painter->setPen(QPen(QColor(QStringLiteral("#d0d0d0")), 1));
            // Without this the outline would be filled with the card's background colour, covering
            // the picture.
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(target);
        } else {
            painter->fillRect(area.adjusted(10, 10, -10, -10), QColor(QStringLiteral("#e6e6e6")));
        }
        _badge(painter, r, badge_text(name));
    } else if (kind == QLatin1String(KIND_DIR) && !pm.isNull()) {
        _folder_with_preview(painter, area, pm);
    } else {
        const QPixmap& icon = _source->folder_pixmap();
        painter->drawPixmap(icon_origin(area, icon.deviceIndependentSize()), icon);
    }

    // For an edge of 120 the card is painted 148 wide, so the caption is elided to 140.
    const QRectF caption = caption_rect(r, area);
    painter->setPen(QColor(QStringLiteral("#222222")));
    painter->setFont(option.font);
    painter->drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                      _elided(option.font, name, int(caption.width())));
    painter->restore();
}

QString CardDelegate::_elided(const QFont& font, const QString& name, int width) const {
    // Bounded: a folder of a hundred thousand names must not keep them all.
    if (_captions.size() > 4096)
        _captions.clear();
    // Width is part of the key, so resizing cards or changing the font never serves a stale
    // caption. The separators keep the three fields from running together.
    const QString key = font.key() + QChar(0x1f) + QString::number(width) + QChar(0x1f) + name;
    auto it = _captions.find(key);
    if (it == _captions.end())
        it = _captions.insert(key, QFontMetrics(font).elidedText(name, Qt::ElideRight, width));
    return it.value();
}

void CardDelegate::_badge(QPainter* painter, const QRectF& card, const QString& text) {
    if (text.isEmpty())
        return;
    // The size is set on a copy of the painter's font, and save and restore below keep the badge's
    // font and colours from reaching the caption.
    QFont font = painter->font();
    font.setPixelSize(8);
    // Every card of a folder shares a few badge texts: each is measured once.
    // Painting happens on the window's thread only.
    static QHash<QString, qreal> advances;
    if (advances.size() > 256)
        advances.clear();
    const QString key = font.key() + QChar(0x1f) + text;
    auto it = advances.find(key);
    if (it == advances.end())
        it = advances.insert(key, QFontMetricsF(font).horizontalAdvance(text));
    // The box grows with the text, so the advance must be measured in the same font that draws it.
    const QRectF rect = badge_rect(card, it.value());
    painter->save();
    painter->setFont(font);
    painter->setPen(QPen(QColor(QStringLiteral("#7fb27f")), 1));
    painter->setBrush(QColor(QStringLiteral("#ffffff")));
    painter->drawRoundedRect(rect, 2, 2);
    painter->setPen(QColor(QStringLiteral("#4b8f4b")));
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

void CardDelegate::_folder_with_preview(QPainter* painter, const QRectF& area,
                                        const QPixmap& thumb) {
    // The pieces are painted back to front: tab and body, paper, picture, and last the flap over
    // the picture's lower edge.
    const FolderShape s = folder_shape(area);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(QStringLiteral("#e9b93a")));
    painter->drawRoundedRect(s.tab, 2, 2);
    painter->drawRoundedRect(s.body, 2, 2);
    painter->fillRect(s.paper, QColor(QStringLiteral("#ffffff")));
    // Scaled anew on every paint: thumbnails stay at one size whatever the card size.
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Scaling to device pixels keeps the cover sharp on dense screens. A square thumbnail for a
    // 100x60 picture at ratio 2 becomes 200x200, of which the middle 200x120 is drawn, 40 cut off
    // above and below.
    const QPixmap cover = thumb.scaled((s.picture.size() * dpr).toSize(),
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter->drawPixmap(s.picture, cover, cover_source_rect(cover.size(), s.paper, dpr));
    // Slightly transparent, so the picture shows faintly through the flap.
    painter->setBrush(QColor(255, 214, 102, 235));
    painter->drawRoundedRect(s.flap, 2, 2);
    painter->restore();
}

} // namespace glimra

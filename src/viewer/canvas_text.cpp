#include "viewer/canvas_text.h"

#include <QPainter>
#include <QTextOption>

namespace glimra {

namespace {
// The margin a text document keeps around its text by default.
constexpr qreal DOCUMENT_MARGIN = 4;
} // namespace

CanvasText::CanvasText(const QString& text, const QFont& font, const QColor& color)
    : _layout(text, font)
    , _color(color) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    _layout.setTextOption(option);
    // Keeps the shaped glyphs, so a paint does not shape the line again.
    _layout.setCacheEnabled(true);
    _layout.beginLayout();
    QTextLine line = _layout.createLine();
    line.setPosition(QPointF(DOCUMENT_MARGIN, DOCUMENT_MARGIN));
    _layout.endLayout();
    _rect = QRectF(0, 0, line.naturalTextWidth() + 2 * DOCUMENT_MARGIN,
                   line.height() + 2 * DOCUMENT_MARGIN);
}

void CanvasText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setPen(_color);
    _layout.draw(painter, QPointF());
}

} // namespace glimra

#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QString>
#include <QTextLayout>

namespace glimra {

// One line of fixed text on the canvas, laid out once and drawn from that layout.
// It stands where a plain-text item would put the same words, margin included,
// without the text document and editing machinery such an item builds at start-up.
class CanvasText : public QGraphicsItem {
public:
    CanvasText(const QString& text, const QFont& font, const QColor& color);

    QString toPlainText() const { return _layout.text(); }
    QFont font() const { return _layout.font(); }
    QColor color() const { return _color; }

    QRectF boundingRect() const override { return _rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QTextLayout _layout;
    QColor _color;
    QRectF _rect;
};

} // namespace glimra

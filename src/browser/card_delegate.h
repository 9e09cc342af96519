#pragma once

#include <QPixmap>
#include <QRectF>
#include <QStyledItemDelegate>

namespace glimra {

class Browser;

// Paints every card of the browser's grid; all cards share one size.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(Browser* browser);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    static void _badge(QPainter* painter, const QRectF& card, const QString& ext);
    static void _folder_with_preview(QPainter* painter, const QRectF& area, const QPixmap& thumb);

    Browser* b;
};

} // namespace glimra

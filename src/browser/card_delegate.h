#pragma once

#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QStyledItemDelegate>

namespace glimra {

namespace test {
struct TestAccess;
}

// What the cards are painted from: the grid's owner provides it.
class CardSource {
public:
    virtual QSize card_size() const = 0;
    virtual int thumb_edge() const = 0;
    virtual const QPixmap& folder_pixmap() const = 0;

protected:
    ~CardSource() = default;
};

// Paints every card of the browser's grid; all cards share one size.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CardDelegate(const CardSource* source, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The card's tooltip, its path, shown as plain text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    friend struct test::TestAccess;

    static void _badge(QPainter* painter, const QRectF& card, const QString& text);
    static void _folder_with_preview(QPainter* painter, const QRectF& area, const QPixmap& thumb);
    // The caption as shown in a given width: laid out once, not at every paint.
    QString _elided(const QFont& font, const QString& name, int width) const;

    const CardSource* _source;
    // Captions by font, width and name: a card keeps its caption while its
    // thumbnail arrives and whenever it is painted again.
    mutable QHash<QString, QString> _captions;
};

} // namespace glimra

#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QList>

#include <future>
#include <optional>

namespace glimra {

// The logo at the icon's nine sizes, painted on a thread of its own from the
// moment the icon is made, so the window icon set at start-up costs nothing
// until the window asks for its pictures. Everything else goes to an ordinary
// icon of those pictures, made when first needed: the logo icon behaves as one
// built from the nine pixmaps.
class LogoIconEngine : public QIconEngine {
public:
    explicit LogoIconEngine(const QList<int>& sizes);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& file_name, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    void virtual_hook(int id, void* data) override;

private:
    QIcon& _icon();

    std::shared_future<QList<QImage>> _painting;
    std::optional<QIcon> _pixmaps;
};

} // namespace glimra

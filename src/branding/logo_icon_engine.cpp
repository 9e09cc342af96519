/*
 * Paints the logo in several sizes on another thread and serves the result as an icon engine. The
 * constructor only starts the painting; the first call that needs pictures goes through _icon(),
 * which waits for the thread and builds an ordinary QIcon, and later calls are passed to that
 * icon.
 */
#include "branding/logo_icon_engine.h"

#include "branding/icons.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace glimra {

// The sizes are captured by value because the thread may still run after the caller's list is
// gone.
LogoIconEngine::LogoIconEngine(const QList<int>& sizes)
    : _painting(std::async(std::launch::async, [sizes] {
        QList<QImage> images;
        for (int n : sizes)
            images << make_logo_image(n);
        return images;
    })) {}

// Blocks until the painting is done, the first time only. The images become pixmaps here, on the
// calling thread, as QPixmap belongs to the GUI thread.
QIcon& LogoIconEngine::_icon() {
    if (!_pixmaps) {
        _pixmaps.emplace();
        for (const QImage& image : _painting.get())
            _pixmaps->addPixmap(QPixmap::fromImage(image));
    }
    return *_pixmaps;
}

// A device pixel ratio of 1 hands each call to the pixmaps' own engine as it is.
QPixmap LogoIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return _icon().pixmap(size, 1.0, mode, state);
}

QSize LogoIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const QPixmap pm = pixmap(size, mode, state);
    return pm.isNull() ? QSize() : pm.size();
}

void LogoIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    const QPaintDevice* device = painter->device();
    const qreal dpr = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, _icon().pixmap(rect.size(), dpr, mode, state));
}

QList<QSize> LogoIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return _icon().availableSizes(mode, state);
}

void LogoIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) {
    _icon().addPixmap(pixmap, mode, state);
}

void LogoIconEngine::addFile(const QString& file_name, const QSize& size, QIcon::Mode mode,
                             QIcon::State state) {
    _icon().addFile(file_name, size, mode, state);
}

QString LogoIconEngine::key() const {
    return QStringLiteral("LogoIconEngine");
}

// The copy shares the painting through the shared future, so the logo is not painted again.
QIconEngine* LogoIconEngine::clone() const {
    return new LogoIconEngine(*this);
}

void LogoIconEngine::virtual_hook(int id, void* data) {
    if (id != QIconEngine::ScaledPixmapHook) {
        QIconEngine::virtual_hook(id, data);
        return;
    }
    // Asked in device pixels for a ratio: the pixmaps' engine gets the same question.
    auto& arg = *static_cast<QIconEngine::ScaledPixmapArgument*>(data);
    // QIcon::pixmap() takes a logical size and a ratio, so the device size is divided first: 64 x
    // 64 at scale 2 asks for 32 x 32 at ratio 2. Scales below 1 count as 1.
    const qreal scale = arg.scale > 1.0 ? arg.scale : 1.0;
    arg.pixmap = _icon().pixmap(arg.size / scale, scale, arg.mode, arg.state);
}

} // namespace glimra

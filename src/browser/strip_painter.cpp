#include "browser/strip_painter.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace glimra {

QList<QRect> paint_strips(const QRect& area, int rows) {
    QList<QRect> strips;
    if (area.isEmpty() || rows <= 0)
        return strips;
    for (int top = area.top(); top <= area.bottom(); top += rows)
        strips << QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top));
    return strips;
}

void StripPainter::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool StripPainter::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::Paint || _painting || !watched->isWidgetType())
        return false;
    return _paint(static_cast<QWidget*>(watched), static_cast<const QPaintEvent&>(*e));
}

bool StripPainter::_paint(QWidget* widget, const QPaintEvent& e) {
    const QRect area = e.region().boundingRect();
    if (area.height() <= PAINT_STRIP_ROWS)
        return false;
    // Begun while the widget is in its paint event, as painting on it must be.
    QPainter screen(widget);
    const qreal dpr = widget->devicePixelRatioF();
    QImage picture((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    _painting = true;
    // The widget paints itself strip by strip as it would in one go; Qt takes
    // a paint within its own paint event for a runaway repaint, which this is not.
    widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
    for (const QRect& strip : paint_strips(area))
        widget->render(&picture, strip.topLeft() - area.topLeft(), QRegion(strip),
                       QWidget::DrawChildren);
    widget->setAttribute(Qt::WA_WState_InPaintEvent, true);
    _painting = false;
    screen.drawImage(area.topLeft(), picture);
    ++_painted;
    return true;
}

} // namespace glimra

#include "browser/preview_label.h"

#include "browser/card_geometry.h"

namespace glimra {

PreviewLabel::PreviewLabel() : QLabel(PLACEHOLDER) {
    setObjectName(QStringLiteral("preview"));
    setAlignment(Qt::AlignCenter);
    // Never ask the layout for room for the picture: the pane decides the size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void PreviewLabel::set_source(const QPixmap& pm) {
    _pm = pm;
    if (_pm.isNull()) {
        setText(PLACEHOLDER);
        return;
    }
    _rescale();
}

void PreviewLabel::_rescale() {
    if (_pm.isNull())
        return;
    const QSize own = _pm.deviceIndependentSize().toSize();
    const QSize shown = preview_size(own, size());
    if (shown == own) {
        setPixmap(_pm);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap fitted =
        _pm.scaled((QSizeF(shown) * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(dpr);
    setPixmap(fitted);
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _rescale();
}

} // namespace glimra

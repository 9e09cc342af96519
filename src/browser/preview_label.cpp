/*
 * Shows a picture, scaled when it does not fit the label, or the placeholder text. set_source
 * keeps the pixmap and any scaling made ahead; _rescale, run again on every resize, uses that
 * scaling while it still matches and otherwise replaces it through fit.
 */
#include "browser/preview_label.h"

#include "browser/card_geometry.h"

namespace glimra {

PreviewLabel::PreviewLabel() : QLabel(PLACEHOLDER) {
    setObjectName(QStringLiteral("preview"));
    setAlignment(Qt::AlignCenter);
    // Never ask the layout for room for the picture: the pane decides the size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

FittedPreview PreviewLabel::fit(const QImage& source, QSize label, qreal dpr) {
    FittedPreview f{QImage(), label, dpr, source.format()};
    const QSize own = source.deviceIndependentSize().toSize();
    const QSize shown = preview_size(own, label);
    if (shown != own)
        f.image = source.scaled((QSizeF(shown) * dpr).toSize(), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    return f;
}

bool PreviewLabel::fits(const FittedPreview& fitted) const {
    // A default FittedPreview has a ratio of 0, so it never fits and a new scaling is made.
    return fitted.label == size() && fitted.dpr == devicePixelRatioF();
}

void PreviewLabel::set_source(const QPixmap& pm, const FittedPreview& fitted) {
    _pm = pm;
    _fitted = fitted;
    if (_pm.isNull()) {
        setText(PLACEHOLDER);
        return;
    }
    _rescale();
}

void PreviewLabel::_rescale() {
    // Without a picture a resize must leave the placeholder text alone.
    if (_pm.isNull())
        return;
    const QImage source = _pm.toImage();
    // Made ahead from the very pixels the pixmap holds, it is what fit would give.
    if (!fits(_fitted) || _fitted.from != source.format())
        _fitted = fit(source, size(), devicePixelRatioF());
    if (_fitted.image.isNull()) {
        setPixmap(_pm);
        return;
    }
    QPixmap fitted = QPixmap::fromImage(_fitted.image);
    // Undoes fit's multiplication: 200 x 100 at ratio 1.5 was scaled to 300 x 150 pixels and still
    // takes up 200 x 100.
    fitted.setDevicePixelRatio(_fitted.dpr);
    setPixmap(fitted);
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _rescale();
}

} // namespace glimra

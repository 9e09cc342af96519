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
    const QSize shown = preview_size(_pm.size(), size());
    if (shown == _pm.size())
        setPixmap(_pm);
    else
        setPixmap(_pm.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _rescale();
}

} // namespace glimra

#pragma once

#include <QProxyStyle>

namespace glimra {

// The platform's own style with one difference: the toolbar's overflow button
// gets the style's arrow read as the PNG files they are. Asked of the style,
// every toolbar being made loads every image plug-in just to learn the files'
// format, before the window can paint its first frame. Right to left, and
// wherever those files are missing, the style answers as it would.
class AppStyle : public QProxyStyle {
public:
    // `base` names the style to wrap, as QStyleFactory knows it.
    explicit AppStyle(const QString& base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    QIcon _overflow;
};

} // namespace glimra

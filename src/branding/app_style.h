#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QProxyStyle>

#include <future>

namespace glimra {

// The platform's own style with one difference: the toolbar's overflow button
// gets the style's arrow read as the PNG files they are. Asked of the style,
// every toolbar being made loads every image plug-in just to learn the files'
// format, before the window can paint its first frame. Only Qt's own styles,
// which all take that arrow from those files; any other style, right to left,
// and wherever the files are missing, the style answers as it would.
class AppStyle : public QProxyStyle {
public:
    // `base` names the style to wrap, as QStyleFactory knows it.
    explicit AppStyle(const QString& base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Whether the left-to-right overflow arrow comes from here.
    bool gives_overflow_arrow() const { return _overflow_expected; }

private:
    // The arrow's files are read on a thread of their own from the style's
    // making on: the first read of any image loads the description of every
    // image plug-in, which the window's first frame need not wait for. The
    // icon is made at the first request; empty when a file could not be read.
    mutable std::future<QList<QImage>> _overflow_images;
    mutable QIcon _overflow;
    bool _overflow_expected = false;

    const QIcon& _overflow_arrow() const;
};

} // namespace glimra

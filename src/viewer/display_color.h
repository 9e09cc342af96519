#pragma once

#include <QColorSpace>
#include <QImage>

class QWidget;

namespace glimra {

// The colour space pictures are shown in: the one the widget's window was given
// when Qt knows it, sRGB otherwise.
QColorSpace display_color_space(const QWidget* widget = nullptr);

// The picture as the screen should get it: converted from its own colour space
// into `target`. A picture without a colour space, or already in `target`, comes
// back shared and untouched. Only what is shown goes through here; the working
// image keeps its own space and values.
QImage to_display(const QImage& image, const QColorSpace& target = QColorSpace::SRgb);

// Whether a large picture goes from `from` to `to` through the fast tables (true
// for the curve-and-matrix profiles that photos carry) rather than Qt's own path.
bool table_conversion_available(const QColorSpace& from, const QColorSpace& to);

} // namespace glimra

#pragma once

#include <QColorSpace>
#include <QFuture>
#include <QImage>

#include <array>
#include <memory>
#include <vector>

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

struct FastTransform;

// The picture for the screen of a big picture made while it is being decoded:
// each band of rows is converted on the worker threads as soon as the decoder
// has written it, so the conversion ends with the decode rather than starting
// then. Pictures the bands do not take are converted by to_display at the end.
class DisplayBands {
public:
    explicit DisplayBands(const QColorSpace& target);
    // Waits for the bands still being converted: they read the picture's rows.
    ~DisplayBands();
    DisplayBands(const DisplayBands&) = delete;
    DisplayBands& operator=(const DisplayBands&) = delete;

    // Rows [first, end) of `image` are written; first == end == 0 once, before
    // any row, when the image has its size, format and colour space. `image`
    // must stay unshared and in place until finish().
    void add(const QImage& image, int first, int end);
    // The picture for the screen of the finished `image`.
    QImage finish(const QImage& image);

private:
    void _wait();

    QColorSpace _target;
    std::shared_ptr<const FastTransform> _fast; // null: converted at the end
    QImage _out;
    const uchar* _src = nullptr;
    uchar* _dst = nullptr;
    qsizetype _src_bpl = 0;
    qsizetype _dst_bpl = 0;
    int _width = 0;
    std::array<int, 4> _at{};
    std::vector<QFuture<void>> _bands;
};

} // namespace glimra

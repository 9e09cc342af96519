#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class QPaintEvent;
class QWidget;

namespace glimra {

namespace test {
struct TestAccess;
}

// Rows a painted strip spans at most: the raster engine hands a fill of 96
// rows or more to helper threads and waits for all of them, which on busy
// cores takes many times the fill itself.
inline constexpr int PAINT_STRIP_ROWS = 64;

// `area` cut into strips of at most `rows` rows, top to bottom.
QList<QRect> paint_strips(const QRect& area, int rows = PAINT_STRIP_ROWS);

// Paints tall widgets that cover every pixel they own (scroll bars) strip by
// strip into a picture of their own and puts that on screen at once: the same
// pixels, without the fills' helper threads.
class StripPainter : public QObject {
    Q_OBJECT
public:
    explicit StripPainter(QObject* parent = nullptr) : QObject(parent) {}
    void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend struct test::TestAccess;

    bool _paint(QWidget* widget, const QPaintEvent& e);

    bool _painting = false;
    // Paint events it answered, for the tests.
    int _painted = 0;
};

} // namespace glimra

// Runs with a scale factor of 2, as on a high-density screen.
#include "test_support.h"

#include "browser/browser.h"
#include "browser/card_geometry.h"
#include "browser/preview_label.h"
#include "browser/thumbnails.h"
#include "viewer/image_view.h"

#include <QGraphicsPixmapItem>
#include <QListWidget>

using namespace glimra;
using T = glimra::test::TestAccess;

namespace {

// Neighbouring pixels are black and white in turn, so any smoothing mixes them into grey. Pixels
// whose x + y is even are black, including the top left one.
QImage checkerboard(int n) {
    QImage img(n, n, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

// Counts the shown pixels that are neither pure black nor pure white.
int grey_pixels(const QImage& shot, const QRect& area) {
    // QRect's bottom and right are the last rows and columns inside it, hence <= in both loops.
    // The comparison adds 1 for a pixel that is neither colour.
    int grey = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            grey += c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255);
        }
    return grey;
}

} // namespace

class TestHighDensity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pixel_exact_data();
    void pixel_exact();
    void actual_size_keeps_pixels_crisp();
    void cards_and_preview_decode_at_device_pixels();
    void small_pictures_keep_their_logical_size();
    void logo_painted_at_device_pixels();
};

// Stops the run if the scale factor did not take effect; the pixel sizes expected below hold only
// for a ratio of 2.
void TestHighDensity::initTestCase() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

// Scale times density gives the device pixels per image pixel, and only whole numbers of at least
// 1 are exact: 1.5 x 2 = 3 is, while 1.25 x 2 = 2.5 and 0.25 x 2 = 0.5 are not.
void TestHighDensity::pixel_exact_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<bool>("exact");
    QTest::newRow("100% plain") << 1.0 << 1.0 << true;
    QTest::newRow("100% dense") << 1.0 << 2.0 << true;
    QTest::newRow("50% dense") << 0.5 << 2.0 << true;
    QTest::newRow("150% dense") << 1.5 << 2.0 << true;
    QTest::newRow("50% plain") << 0.5 << 1.0 << false;
    QTest::newRow("125% dense") << 1.25 << 2.0 << false;
    QTest::newRow("25% dense") << 0.25 << 2.0 << false;
    QTest::newRow("100% at 1.5") << 1.0 << 1.5 << false;
    QTest::newRow("zoomed in and out") << 1.25 * 0.8 << 1.0 << true;
    // Repeated zoom steps multiply rounding errors, so the product may miss 1 by a tiny amount. It
    // must still count as exact.
    QTest::newRow("zoomed in twice then 0.64") << 1.25 * 1.25 * 0.8 * 0.8 << 2.0 << true;
}

void TestHighDensity::pixel_exact() {
    QFETCH(double, scale);
    QFETCH(double, dpr);
    QFETCH(bool, exact);
    QCOMPARE(glimra::pixel_exact(scale, dpr), exact);
}

void TestHighDensity::actual_size_keeps_pixels_crisp() {
    ImageView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.set_pixmap(QPixmap::fromImage(checkerboard(64)));
    view.actual_size();
    QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    // The 64 image pixels sit centred in the 300 x 200 viewport, 128 device pixels wide.
    const QRect image_area(300 - 64, 200 - 64, 128, 128);
    QCOMPARE(grey_pixels(shot, image_area), 0);
    QCOMPARE(shot.pixel(image_area.topLeft()), qRgb(0, 0, 0));
    // One image pixel covers 2 x 2 device pixels. Two to the right is the next, white image pixel,
    // while one right and one down is still the first, black one.
    QCOMPARE(shot.pixel(image_area.topLeft() + QPoint(2, 0)), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(image_area.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0));

    // A half-size stand-in shown at the full size is smoothed; the full picture
    // that replaces it in place is crisp again.
    QPixmap stand_in = QPixmap::fromImage(checkerboard(32));
    // 32 pixels at a ratio of 0.5 take up 64 logical pixels, the same place as the full picture.
    stand_in.setDevicePixelRatio(0.5);
    view.set_pixmap(stand_in, true);
    view.update_frame(QPixmap::fromImage(checkerboard(64)));
    QCOMPARE(grey_pixels(view.viewport()->grab().toImage(), image_area), 0);
    view.set_pixmap(stand_in, true);
    QVERIFY(grey_pixels(view.viewport()->grab().toImage(), image_area) > 1000);

    // 125% lands between device pixels: smoothing stays on there.
    view.update_frame(QPixmap::fromImage(checkerboard(64)));
    view.zoom(1.25);
    shot = view.viewport()->grab().toImage();
    // At 125% the picture is 64 x 1.25 = 80 logical or 160 device pixels wide, so it begins 80 to
    // the left of the centre at 300.
    QVERIFY(grey_pixels(shot, QRect(300 - 80, 200 - 80, 160, 160)) > 1000);
}

void TestHighDensity::cards_and_preview_decode_at_device_pixels() {
    QTemporaryDir dir;
    test::write_image(dir.path(), "wide.png", QSize(3000, 2000));
    Browser b;
    b.resize(1200, 800);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.navigate(dir.path());
    QTRY_VERIFY(!T::loading(b));
    const QPixmap card = T::grid(b)->item(1)->data(THUMB_ROLE).value<QPixmap>();
    // The card is 256 logical pixels wide, hence 512 device pixels, and 2000 x 512 / 3000 gives a
    // height of 341.
    QCOMPARE(card.size(), QSize(512, 341));
    QCOMPARE(card.deviceIndependentSize().width(), 256.0);

    T::grid(b)->setCurrentRow(1);
    // The preview follows the same rule: 1024 logical pixels are 2048 device pixels, and the
    // height is 2000 x 2048 / 3000 = 1365.
    QTRY_COMPARE(T::_pm(T::preview(b)).size(), QSize(2048, 1365));
    QCOMPARE(T::_pm(T::preview(b)).deviceIndependentSize().width(), 1024.0);
    // Fitted into the pane, the shown picture still carries two device pixels per point.
    T::preview(b)->resize(516, 400);
    const QPixmap shown = T::preview(b)->pixmap();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.deviceIndependentSize().toSize(), preview_size(QSize(1024, 682), {516, 400}));
}

void TestHighDensity::small_pictures_keep_their_logical_size() {
    QTemporaryDir dir;
    const QString small = test::write_image(dir.path(), "small.png", QSize(40, 30));
    const QString mid = test::write_image(dir.path(), "mid.png", QSize(400, 300));
    // Never enlarged: one image pixel per logical pixel, as on a plain screen.
    const QPixmap s = read_thumb(small, THUMB_MAX, 2.0);
    QCOMPARE(s.size(), QSize(40, 30));
    QCOMPARE(s.devicePixelRatio(), 1.0);
    // Between the two sizes every source pixel is kept, shown at 256 logical.
    const QPixmap m = read_thumb(mid, THUMB_MAX, 2.0);
    QCOMPARE(m.size(), QSize(400, 300));
    QCOMPARE(m.deviceIndependentSize().toSize(), QSize(256, 192));
    // On a plain screen the same file is really scaled down, as 256 pixels are all that can be
    // shown.
    QCOMPARE(read_thumb(mid, THUMB_MAX, 1.0).size(), QSize(256, 192));
}

void TestHighDensity::logo_painted_at_device_pixels() {
    ImageView view;
    const QPixmap logo = T::logo(view)->pixmap();
    // 96 logical pixels at a ratio of 2 need 192 real ones. Painted at 96, the logo would be
    // enlarged and look soft.
    QCOMPARE(logo.size(), QSize(192, 192));
    QCOMPARE(T::logo(view)->boundingRect().size(), QSizeF(96, 96));
}

// Written out by hand because the scale factor has to be in the environment before QApplication is
// made; Qt reads it at start-up and ignores later changes.
int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    glimra::test::isolate_environment();
    QApplication app(argc, argv);
    TestHighDensity tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_high_density.moc"

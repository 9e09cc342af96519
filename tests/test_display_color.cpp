/*
 * Checks the conversion of pictures from their own colour space to that of the screen, first on
 * bare images through to_display, then through the main window, the thumbnail reader and the
 * decode worker. Two expectations run through the tests: the screen picture shows the intended
 * colour, while the working image and the file saved from it keep the stored numbers and their
 * profile. Flat ProPhoto patches make the two easy to tell apart, since sRGB (200, 40, 40) is
 * stored there as about (134, 61, 37). The last test checks for_each_strip, with the global thread
 * pool left alone and with its threads all taken.
 */
#include "test_support.h"

#include "app/startup.h"
#include "app/texts.h"
#include "browser/thumbnails.h"
#include "viewer/decode_service.h"
#include "viewer/display_color.h"
#include "viewer/image_view.h"
#include "viewer/parallel_strips.h"

#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace glimra;
using glimra::test::TA;

namespace {

// Every pixel a different colour, spread over the whole cube, alpha varying too;
// 1024 x 1024 so that the conversion takes its path for photos.
QImage cube(QImage::Format format, const QColorSpace& space) {
    QImage img(1024, 1024, QImage::Format_ARGB32);
    // Red and green repeat every 256 pixels, but the upper two terms of blue number the 4 x 4
    // tiles, so no colour comes back. Pixel (1000, 1000) gets red 232, green 232, blue 192 + 48 +
    // 0 = 240 and alpha 8000 % 256 = 64. Blue peaks at 192 + 48 + 15 = 255 and never wraps.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            img.setPixel(x, y,
                         qRgba(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16 + (x + y) % 16,
                               (x * 7 + y) % 256));
    img = img.convertToFormat(format);
    // This only tags the pixels and leaves their values alone, so every source space starts from
    // the same numbers.
    img.setColorSpace(space);
    return img;
}

// Returns the largest gap found in one channel, alpha included. The loops take their size from a,
// so b must be at least as large. pixel() hands out plain ARGB whatever the storage format, so the
// byte order of RGBX8888 and RGB32 does not matter here.
int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// A flat patch whose colour on screen is sRGB (200, 40, 40), stored in ProPhoto.
QImage prophoto_patch(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    // The tag has to come before the conversion, which needs a valid source space to work out the
    // new pixel values. The numbers change; the colour they stand for does not.
    img.setColorSpace(QColorSpace::SRgb);
    return img.convertedToColorSpace(QColorSpace::ProPhotoRgb);
}

// Compares red, green and blue, each allowed to be off by tol inclusive. Alpha is ignored.
bool near(QColor a, QColor b, int tol = 2) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

// A slot ending in _data fills the rows for the slot named without that ending, which QtTest then
// runs once per row.
class TestDisplayColor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so that the reader settings are in place for every decode
    // below.
    void initTestCase() { configure_image_reader(); }
    void matches_qt_transform_data();
    void matches_qt_transform();
    void untouched_without_conversion();
    void other_formats_still_converted();
    void canvas_shows_converted_working_image_keeps_file_values();
    void thumbnails_and_preview_converted();
    void worker_makes_the_screen_picture_data();
    void worker_makes_the_screen_picture();
    void read_ahead_and_return_show_converted();
    void strips_each_run_once_data();
    void strips_each_run_once();
};

void TestDisplayColor::matches_qt_transform_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColorSpace>("from");
    QTest::addColumn<QColorSpace>("to");
    const QColorSpace srgb(QColorSpace::SRgb);
    QTest::newRow("ProPhoto RGB32")
        << QImage::Format_RGB32 << QColorSpace(QColorSpace::ProPhotoRgb) << srgb;
    QTest::newRow("Adobe ARGB32") << QImage::Format_ARGB32 << QColorSpace(QColorSpace::AdobeRgb)
                                  << srgb;
    QTest::newRow("P3 RGBX8888") << QImage::Format_RGBX8888 << QColorSpace(QColorSpace::DisplayP3)
                                 << srgb;
    QTest::newRow("linear RGBA8888")
        << QImage::Format_RGBA8888 << QColorSpace(QColorSpace::SRgbLinear) << srgb;
    // The same Adobe RGB space, but rebuilt from profile bytes, which is how a space arrives from
    // a picture file rather than from a named constant.
    QTest::newRow("from an ICC profile")
        << QImage::Format_RGB32
        << QColorSpace::fromIccProfile(QColorSpace(QColorSpace::AdobeRgb).iccProfile()) << srgb;
    // The one row whose target is not sRGB; it goes from the smaller gamut to the larger.
    QTest::newRow("into a wide screen")
        << QImage::Format_RGB32 << srgb << QColorSpace(QColorSpace::DisplayP3);
}

void TestDisplayColor::matches_qt_transform() {
    QFETCH(QImage::Format, format);
    QFETCH(QColorSpace, from);
    QFETCH(QColorSpace, to);
    // Without this check a pair that the tables do not cover could fall back to Qt's transform,
    // and the comparison below would measure Qt against itself.
    QVERIFY(table_conversion_available(from, to));
    const QImage src = cube(format, from);
    const QImage shown = to_display(src, to);
    QCOMPARE(shown.format(), format);
    QCOMPARE(shown.colorSpace(), to);
    // Qt's own path rounds through coarser tables; colours clipped at the edge of
    // the smaller gamut differ by up to 2.
    QVERIFY(max_difference(shown, src.convertedToColorSpace(to)) <= 2);
    // The source is left as it was.
    QCOMPARE(src.colorSpace(), from);
    // A freshly built cube is the reference, because a copy of src taken earlier would share its
    // pixels and change along with a write that went past the detach.
    QCOMPARE(src.pixel(1000, 1000), cube(format, from).pixel(1000, 1000));
}

void TestDisplayColor::untouched_without_conversion() {
    const QImage plain = cube(QImage::Format_RGB32, QColorSpace());
    // Equal cache keys mean that the very same pixel data came back, so neither a conversion nor a
    // copy took place. Comparing pixels would not show a needless copy.
    QCOMPARE(to_display(plain).cacheKey(), plain.cacheKey());
    const QImage srgb = cube(QImage::Format_RGB32, QColorSpace::SRgb);
    QCOMPARE(to_display(srgb).cacheKey(), srgb.cacheKey());
    QVERIFY(to_display(QImage()).isNull());
    // A sampled curve a hair off sRGB's is not Qt's sRGB, yet changes no 8-bit value.
    QList<uint16_t> curve;
    for (int i = 0; i < 1024; ++i) {
        // The 1024 samples span 0 to 1 inclusive, hence the division by 1023. Each is the sRGB
        // decoding curve scaled to 16 bits.
        const double x = i / 1023.0;
        const double lin = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        // Sample 0 stays 0 and the others are raised by 3, so sample 1 becomes 5 + 3 = 8. The last
        // would be 65538, which would wrap in 16 bits without the clamp to 65535.
        curve << uint16_t(std::min(65535L, std::lround(lin * 65535) + (i > 0 ? 3 : 0)));
    }
    const QColorSpace sampled(QColorSpace::Primaries::SRgb, curve);
    QVERIFY(sampled.isValid());
    // Qt must see the two spaces as different, or the loop below would only repeat the plain sRGB
    // case.
    QVERIFY(sampled != QColorSpace(QColorSpace::SRgb));
    // Both a tiny picture and one of photo size are tried, as the size decides which way a
    // conversion takes.
    for (QSize size : {QSize(8, 8), QSize(1024, 1024)}) {
        QImage img = cube(QImage::Format_RGB32, sampled).copy(QRect(QPoint(), size));
        QCOMPARE(to_display(img).cacheKey(), img.cacheKey());
    }
}

void TestDisplayColor::other_formats_still_converted() {
    // Formats outside the fast path go through Qt's own transform; small pictures through
    // the tables on the calling thread.
    QImage grey = prophoto_patch(QSize(1200, 900)).convertToFormat(QImage::Format_Grayscale8);
    // Tagged again after the change to grey, so that the ProPhoto profile is there whatever that
    // change did to it.
    grey.setColorSpace(QColorSpace::ProPhotoRgb);
    QCOMPARE(to_display(grey).colorSpace(), QColorSpace(QColorSpace::SRgb));
    // Compared for equality and not within a tolerance, since both sides should come from Qt's
    // transform. The patch is flat, so one pixel speaks for all.
    QCOMPARE(to_display(grey).pixel(0, 0),
             grey.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0));
    const QImage small = to_display(prophoto_patch(QSize(8, 8)));
    QVERIFY(near(small.pixelColor(3, 3), QColor(200, 40, 40), 1));
}

void TestDisplayColor::canvas_shows_converted_working_image_keeps_file_values() {
    QTemporaryDir dir;
    const QImage patch = prophoto_patch(QSize(1600, 1000));
    const QColor stored = patch.pixelColor(0, 0);
    // The example: the stored values alone would show a dull brown.
    QVERIFY(near(stored, QColor(134, 61, 37)));
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("pro.png"));
    QVERIFY(patch.save(path));

    MainWindow w;
    w.resize(900, 700);
    w.open_path(path);
    QVERIFY(TA::settle(w));
    const QImage& working = TA::image(w);
    QCOMPARE(working.colorSpace(), QColorSpace(QColorSpace::ProPhotoRgb));
    QCOMPARE(working.pixelColor(10, 10), stored);
    const QImage shown = TA::item(TA::view(w))->pixmap().toImage();
    QVERIFY(near(shown.pixelColor(10, 10), QColor(200, 40, 40)));
    // Emitting the view's signal stands in for a mouse moving over pixel (10, 10). The label has
    // to report the file's numbers, not the converted ones seen on screen.
    Q_EMIT TA::view(w)->mouseInfo(10, 10);
    QCOMPARE(TA::lbl_rgb(w)->text(), rgb_text(stored.red(), stored.green(), stored.blue()));

    // An edit acts on the stored values, is shown converted and is saved as stored.
    w.toggle_edit(true);
    // The quarter turn swaps 1600 x 1000 to 1000 x 1600, which shows that the edit happened, while
    // a flat patch keeps its colour at every position.
    w.transform_image(QTransform().rotate(90));
    QCOMPARE(TA::image(w).size(), QSize(1000, 1600));
    QCOMPARE(TA::image(w).pixelColor(5, 5), stored);
    QVERIFY(near(TA::item(TA::view(w))->pixmap().toImage().pixelColor(5, 5), QColor(200, 40, 40)));
    QVERIFY(w.save());
    const QImage written(path);
    QCOMPARE(written.colorSpace(), QColorSpace(QColorSpace::ProPhotoRgb));
    QCOMPARE(written.size(), QSize(1000, 1600));
    QCOMPARE(written.pixelColor(5, 5), stored);
}

void TestDisplayColor::thumbnails_and_preview_converted() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("pro.jpg"));
    QVERIFY(prophoto_patch(QSize(2000, 1500)).save(path, "JPEG", 95));
    for (int size : {THUMB_MAX, PREVIEW_MAX}) {
        const QImage thumb = read_thumb(path, size).toImage();
        // The tolerance is 3 because JPEG compression and scaling both shift the values a little.
        // The size in the message tells which of the two calls failed.
        QVERIFY2(near(thumb.pixelColor(20, 20), QColor(200, 40, 40), 3),
                 qPrintable(QString::number(size)));
    }
}

void TestDisplayColor::worker_makes_the_screen_picture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("profiled");
    QTest::addColumn<bool>("ask");
    // Large enough for the conversion's own path and for the big-buffer decode.
    QTest::newRow("png with a profile") << "pro.png" << true << true;
    QTest::newRow("jpeg with a profile") << "pro.jpg" << true << true;
    QTest::newRow("without a profile") << "plain.jpg" << false << true;
    QTest::newRow("no display asked for") << "pro.png" << true << false;
}

void TestDisplayColor::worker_makes_the_screen_picture() {
    QFETCH(QString, name);
    QFETCH(bool, profiled);
    QFETCH(bool, ask);
    QTemporaryDir dir;
    QImage patch = prophoto_patch(QSize(2400, 1600));
    if (!profiled) {
        // The patch holds ProPhoto numbers at this point, so dropping the tag alone would leave a
        // dull brown. Filling it again makes the untagged values themselves the expected colour.
        patch.fill(QColor(200, 40, 40));
        patch.setColorSpace(QColorSpace());
    }
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    QVERIFY(patch.save(path));
    // Read back through Qt as the reference, because a JPEG does not return exactly the values
    // that were saved.
    const QImage stored(path);

    DecodeService service(nullptr, 1);
    const DecodeResult r =
        service.take(service.submit({path,
                                     DecodePurpose::Full,
                                     QSize(),
                                     0,
                                     {},
                                     ask ? QColorSpace(QColorSpace::SRgb) : QColorSpace()}));
    const Decoded& d = r.decoded;
    QCOMPARE(d.image.size(), QSize(2400, 1600));
    QCOMPARE(d.image.colorSpace(), stored.colorSpace());
    // The last pixel of the last row would reveal a decode or a conversion that stopped short of
    // the end.
    QCOMPARE(d.image.pixelColor(2399, 1599), stored.pixelColor(2399, 1599));
    if (!ask) {
        QVERIFY(d.shown.isNull());
        return;
    }
    QVERIFY(near(d.shown.pixelColor(0, 0), QColor(200, 40, 40), 3));
    QVERIFY(near(d.shown.pixelColor(2399, 1599), QColor(200, 40, 40), 3));
    // Nothing to convert: one shared picture, no second buffer.
    QCOMPARE(d.shown.constBits() == d.image.constBits(), !profiled);
}

void TestDisplayColor::read_ahead_and_return_show_converted() {
    QTemporaryDir dir;
    const QImage patch = prophoto_patch(QSize(1600, 1000));
    const QColor stored = patch.pixelColor(0, 0);
    const QString a = QDir(dir.path()).absoluteFilePath(QStringLiteral("a.png"));
    const QString b = QDir(dir.path()).absoluteFilePath(QStringLiteral("b.png"));
    QVERIFY(patch.save(a));
    QVERIFY(patch.save(b));

    MainWindow w;
    w.resize(900, 700);
    w.open_path(a);
    QVERIFY(TA::settle(w));
    // Reading ahead runs in the background, so the test polls until b has arrived.
    QTRY_VERIFY(TA::_preload(w).contains(b));
    // No settling after this step: b was read ahead, so its working image and its converted
    // picture must both be there at once.
    w.step(1);
    QCOMPARE(TA::image(w).pixelColor(10, 10), stored);
    QVERIFY(
        near(TA::item(TA::view(w))->pixmap().toImage().pixelColor(10, 10), QColor(200, 40, 40)));

    // An edit saved and left behind comes back as saved, not as first shown.
    w.toggle_edit(true);
    w.transform_image(QTransform().rotate(90));
    QVERIFY(w.save());
    w.toggle_edit(false);
    // With two files the steps go round: this one leads from b to a, and the step back below leads
    // from a to b again. Only b was turned, so the size 1000 x 1600 checked at the end can only be
    // b's.
    w.step(1);
    QVERIFY(TA::settle(w));
    // The entry for b must now hold the saved version. A leftover from the first read would show
    // 1600 x 1000.
    QVERIFY(TA::_preload(w).contains(b));
    w.step(-1);
    QVERIFY(TA::settle(w));
    const QImage shown = TA::item(TA::view(w))->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(1000, 1600));
    QVERIFY(near(shown.pixelColor(10, 10), QColor(200, 40, 40)));
    QCOMPARE(TA::image(w).pixelColor(10, 10), stored);
}

GLIMRA_TEST_MAIN(TestDisplayColor)
void TestDisplayColor::strips_each_run_once_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("pool_busy");
    // Covers no work at all, a single strip, a few strips and far more strips than a pool usually
    // has threads.
    for (const int count : {0, 1, 2, 7, 500}) {
        QTest::addRow("%d strips", count) << count << false;
        QTest::addRow("%d strips, every pool thread busy", count) << count << true;
    }
}

void TestDisplayColor::strips_each_run_once() {
    QFETCH(int, count);
    QFETCH(bool, pool_busy);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Shared: a blocker may still be inside acquire() when this test returns.
    struct Gate {
        QSemaphore started, hold;
    };
    const auto gate = std::make_shared<Gate>();
    if (pool_busy) {
        // One blocker per pool thread. Each reports that it is running and then waits, which keeps
        // its thread taken until hold is released.
        for (int i = 0; i < threads; ++i)
            pool->start([gate] {
                gate->started.release();
                gate->hold.acquire();
            });
        // Returns only when all blockers are running. Without this wait a pool thread could still
        // be free to take a strip.
        gate->started.acquire(threads);
    }
    // make_unique sets the counters to zero, and a count of 0 gives a valid empty array.
    const auto runs = std::make_unique<std::atomic<int>[]>(size_t(count));
    QMutex mutex;
    QSet<QThread*> ran_on;
    // Strips may run at the same time, so the counters are atomic and the set of threads is
    // guarded by the mutex. With the pool blocked, an implementation that waited for a pool thread
    // would hang here, since hold is released only afterwards.
    for_each_strip(count, [&](int s) {
        runs[size_t(s)].fetch_add(1);
        QMutexLocker lock(&mutex);
        ran_on.insert(QThread::currentThread());
    });
    // Released before the first check, because a failing QCOMPARE leaves the function and would
    // keep the pool's threads blocked for good. In the idle rows nobody waits on the gate, so the
    // release has no effect.
    gate->hold.release(threads);
    for (int s = 0; s < count; ++s)
        QCOMPARE(runs[size_t(s)].load(), 1);
    // No thread was free, so the caller did every strip itself rather than wait.
    if (pool_busy && count > 0)
        QCOMPARE(ran_on, QSet<QThread*>{QThread::currentThread()});
}

#include "test_display_color.moc"

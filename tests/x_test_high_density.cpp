// The real program on a screen of scale factor 2, photographed from outside.
#include "test_support.h"

#include "real_program.h"

#include <QImage>

#include <memory>

using glimra::test::RealProgram;

namespace {

// One-pixel red and blue squares: any smoothing mixes them into purple.
QImage checkerboard(int n) {
    QImage img(n, n, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

bool pure(QRgb c) {
    return c == qRgb(255, 0, 0) || c == qRgb(0, 0, 255);
}

// Where the picture's colours show on screen: every pixel with red or blue and no green.
QRect picture_area(const QImage& shot) {
    QRect area;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qGreen(c) == 0 && qRed(c) + qBlue(c) >= 200)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

} // namespace

class XTestHighDensity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkerboard_at_100_percent_stays_pure();

private:
    QImage shot(const QString& window);
    QTemporaryDir home;
};

QImage XTestHighDensity::shot(const QString& window) {
    const QString file = home.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), RealProgram::display());
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
    import.waitForFinished(20000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

void XTestHighDensity::checkerboard_at_100_percent_stays_pure() {
    if (RealProgram::display().isEmpty())
        QSKIP("needs the X display that scripts/run-tests.sh starts (GLIMRA_X_DISPLAY)");
    const QString path = home.filePath(QStringLiteral("check.png"));
    QVERIFY(checkerboard(64).save(path));
    RealProgram program(home.path());
    QProcessEnvironment env = program.environment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QCOMPARE(program.start({path}, env), QString());
    QString window;
    // qWaitFor keeps the look that succeeded; QTRY would look once more, and
    // a window lookup can come back empty while the window manager works.
    QVERIFY(QTest::qWaitFor([&] { return !(window = program.managed_window()).isEmpty(); }, 20000));

    // A picture smaller than the canvas fits at 100%: 64 image pixels, 128 on the device.
    QImage screen;
    QVERIFY(QTest::qWaitFor(
        [&] { return picture_area(screen = shot(window)).size() == QSize(128, 128); }, 20000));
    const QRect area = picture_area(screen);
    int mixed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            mixed += !pure(screen.pixel(x, y));
    QCOMPARE(mixed, 0);
    // Each image pixel is one 2 x 2 block of a single colour.
    const QPoint o = area.topLeft();
    QCOMPARE(screen.pixel(o), screen.pixel(o + QPoint(1, 1)));
    QVERIFY(screen.pixel(o) != screen.pixel(o + QPoint(2, 0)));
}

GLIMRA_TEST_MAIN(XTestHighDensity)
#include "x_test_high_density.moc"

/*
 * Checks how HEIC, HEIF and AVIF pictures are read by QImageReader, by the thumbnail reader and by
 * the main window. Fixtures are made at run time: a two-coloured picture goes through the external
 * heif-enc program, and some results are then cut or patched byte by byte before being read back.
 * The coding is lossy, so colours are compared within a tolerance and sampled away from the border
 * between them. Tests that write fixtures share one temporary folder, except the viewer test,
 * which needs a folder with known contents.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/startup.h"
#include "browser/thumbnails.h"
#include "viewer/heif_handler.h"
#include "viewer/image_list.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtEndian>

using namespace glimra;
using glimra::test::TA;

namespace {

// Left half blue, right half red: shows both colours and the orientation.
QImage halves(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::red);
    // For a width of 64, columns 0 to 31 turn blue and 32 to 63 stay red.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            img.setPixelColor(x, y, Qt::blue);
    return img;
}

// Encodes `img` with heif-enc; the output's suffix picks HEIC or AVIF.
QString encode(const QString& dir, const QString& name, const QImage& img,
               const QStringList& extra = {}) {
    // The source keeps the full output name, as in "a.heic.src.png", so it cannot collide with the
    // output. It is removed after encoding, because the viewer test counts the pictures in its
    // folder.
    const QString png = QDir(dir).absoluteFilePath(name + QStringLiteral(".src.png"));
    const QString out = QDir(dir).absoluteFilePath(name);
    if (!img.save(png))
        qFatal("could not write %s", qPrintable(png));
    QProcess enc;
    enc.start(QStringLiteral("heif-enc"), QStringList{QStringLiteral("-q"), QStringLiteral("95")}
                                              << extra << png << QStringLiteral("-o") << out);
    // waitForFinished is false both when the program cannot be started and when it runs longer
    // than 60 seconds. qFatal ends the whole run, since this helper returns a path and has no
    // other way to report failure.
    if (!enc.waitForFinished(60000) || enc.exitCode() != 0)
        qFatal("heif-enc failed: %s", enc.readAllStandardError().constData());
    QFile::remove(png);
    return QDir::toNativeSeparators(out);
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each channel may be off by up to 24. A decoded (12, 5, 240) still counts as blue, while red and
// blue differ by 255 in two channels and can never be confused.
bool near(QColor a, QColor b) {
    const int tol = 24;
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

class TestHeif : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void counts_as_image_data();
    void counts_as_image();
    void reads_encoded_files_data();
    void reads_encoded_files();
    void rotation_applied();
    void thumbnail_covers_data();
    void thumbnail_covers();
    void nclx_names_color_space();
    void embedded_profile_kept();
    void damaged_files_fail_cleanly();
    void absurd_dimensions_refused_by_limit();
    void viewer_and_browser_read_them();

private:
    // Lives as long as the test object, so fixtures pile up over the tests; a new test needs file
    // names of its own.
    QTemporaryDir dir;
};

// Runs before the other tests. Looking for the encoder here gives one clear failure message
// instead of an abort inside encode.
void TestHeif::initTestCase() {
    configure_image_reader();
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty(),
             "heif-enc (libheif-examples) makes the fixtures");
}

void TestHeif::counts_as_image_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");
    QTest::newRow("heic") << "IMG_0001.HEIC" << true;
    QTest::newRow("heif") << "shot.heif" << true;
    QTest::newRow("avif") << "web.avif" << true;
    QTest::newRow("heics is a sequence") << "burst.heics" << false;
    // The only dot is the leading one, so the name has no extension and does not count as a
    // picture.
    QTest::newRow("bare avif") << ".avif" << false;
}

void TestHeif::counts_as_image() {
    QFETCH(QString, name);
    QFETCH(bool, image);
    QCOMPARE(is_image(name), image);
}

void TestHeif::reads_encoded_files_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("heic") << "a.heic";
    QTest::newRow("heif") << "a.heif";
    QTest::newRow("avif") << "a.avif";
    // Content decides, not the name: a HEIC file saved under a JPEG name still opens.
    QTest::newRow("misnamed") << "a.jpg";
}

void TestHeif::reads_encoded_files() {
    QFETCH(QString, name);
    // heif-enc chooses the format by suffix, so the misnamed row is first encoded as m.heic and
    // then renamed to a.jpg.
    const QString path =
        encode(dir.path(), name == QLatin1String("a.jpg") ? "m.heic" : name, halves(QSize(64, 48)));
    QString file = path;
    if (name == QLatin1String("a.jpg")) {
        file = QDir(dir.path()).absoluteFilePath(name);
        // QFile::rename does not replace an existing file, so anything already under that name has
        // to go first.
        QFile::remove(file);
        QVERIFY(QFile::rename(path, file));
    }
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QCOMPARE(reader.size(), QSize(64, 48));
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(64, 48));
    // Columns 4 and 60 lie far from the border at column 32, where lossy coding may blend the two
    // colours.
    QVERIFY(near(img.pixelColor(4, 24), Qt::blue));
    QVERIFY(near(img.pixelColor(60, 24), Qt::red));
    QCOMPARE(img.hasAlphaChannel(), false);
}

void TestHeif::rotation_applied() {
    QByteArray data = read_all(encode(dir.path(), "turn.heic", halves(QSize(64, 48))));
    // heif-enc writes no rotation; its pixel-information box, which belongs to
    // the primary picture and is as long as a rotation box needs, becomes one:
    // a quarter turn anticlockwise.
    const qsizetype pixi = data.indexOf("pixi");
    QVERIFY(pixi > 0);
    // Five bytes replace five, so the box length and every offset stored in the file remain right.
    // The length is given explicitly for the new array.
    data.replace(pixi, 5, QByteArray("irot\x01", 5));
    const QString path = test::write_bytes(dir.path(), QStringLiteral("turned.heic"), data);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size must be reported as turned even before decoding, 48 x 64 instead of 64 x 48,
    // because callers work out scaled sizes from it.
    QCOMPARE(reader.size(), QSize(48, 64));
    const QImage img = reader.read();
    QCOMPARE(img.size(), QSize(48, 64));
    // The right half (red) turns to the top.
    QVERIFY(near(img.pixelColor(24, 4), Qt::red));
    QVERIFY(near(img.pixelColor(24, 60), Qt::blue));
    const QImage card = read_thumb(path, 32).toImage();
    // The turned 48 x 64 picture is fitted to 32 by its longer side: 48 x 32 / 64 = 24.
    QCOMPARE(card.size(), QSize(24, 32));
    QVERIFY(near(card.pixelColor(12, 2), Qt::red));
}

void TestHeif::thumbnail_covers_data() {
    QTest::addColumn<QSize>("thumb");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<bool>("covers");
    QTest::newRow("larger") << QSize(320, 240) << QSize(256, 192) << true;
    QTest::newRow("equal") << QSize(256, 192) << QSize(256, 192) << true;
    QTest::newRow("narrower") << QSize(320, 240) << QSize(512, 384) << false;
    // Both sides have to be large enough: 320 covers 256, but 180 is less than 192, so this
    // thumbnail would have to be enlarged.
    QTest::newRow("only shorter") << QSize(320, 180) << QSize(256, 192) << false;
    QTest::newRow("no scaled read") << QSize(320, 240) << QSize() << false;
}

void TestHeif::thumbnail_covers() {
    QFETCH(QSize, thumb);
    QFETCH(QSize, wanted);
    QFETCH(bool, covers);
    QCOMPARE(glimra::thumbnail_covers(thumb, wanted), covers);
}

// With 13 as the second number, 1 and 12 give sRGB and Display P3; with 1 as the first, changing
// 13 to 8 gives linear sRGB. Both numbers therefore matter.
void TestHeif::nclx_names_color_space() {
    QCOMPARE(nclx_color_space(1, 13), QColorSpace(QColorSpace::SRgb));
    QCOMPARE(nclx_color_space(12, 13), QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(nclx_color_space(1, 8), QColorSpace(QColorSpace::SRgbLinear));
    // PQ and HLG need tone mapping this viewer does not do.
    QVERIFY(!nclx_color_space(9, 16).isValid());
    // An unsupported first number yields an invalid colour space rather than a near match, even
    // with a second number accepted above.
    QVERIFY(!nclx_color_space(22, 13).isValid());
}

void TestHeif::embedded_profile_kept() {
    QImage pro = halves(QSize(64, 48));
    // setColorSpace only labels the pixels and does not convert them. The label travels through
    // the PNG as an embedded profile that heif-enc takes over.
    pro.setColorSpace(QColorSpace::ProPhotoRgb);
    const QImage img(encode(dir.path(), "pro.heic", pro));
    QCOMPARE(img.colorSpace(), QColorSpace(QColorSpace::ProPhotoRgb));
    // Coded colour descriptions name the space instead: plain sRGB from heif-enc.
    const QImage plain(encode(dir.path(), "plain.avif", halves(QSize(64, 48))));
    QCOMPARE(plain.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

void TestHeif::damaged_files_fail_cleanly() {
    const QByteArray good = read_all(encode(dir.path(), "d.heic", halves(QSize(64, 48))));
    // Ensures that half the size is more than 100, so the cuts below differ and each one really is
    // shorter than the file.
    QVERIFY(good.size() > 200);
    QList<QByteArray> cuts;
    for (qsizetype n : {qsizetype(0), qsizetype(11), qsizetype(12), qsizetype(40), good.size() / 2,
                        good.size() - 8})
        cuts << good.left(n);
    for (const QByteArray& cut : cuts) {
        QBuffer buf;
        buf.setData(cut);
        // The format is named because an empty or very short cut holds nothing by which it could
        // be recognised.
        QImageReader reader(&buf, "heic");
        QVERIFY(reader.read().isNull());
        QVERIFY(!reader.errorString().isEmpty());
    }
    // Scrambled runs across the boxes and the coded data: a damaged file either
    // fails or decodes at its declared size, and the process survives either way.
    for (qsizetype at = 12; at < good.size(); at += 23) {
        QByteArray bad = good;
        for (qsizetype i = at; i < std::min(at + 6, bad.size()); ++i)
            bad[i] = char(bad[i] ^ 0x5a);
        QBuffer buf;
        buf.setData(bad);
        QImageReader reader(&buf, "heic");
        // Asked before read, so that the decoded picture is held against the size the damaged
        // header announced.
        const QSize declared = reader.size();
        const QImage img = reader.read();
        QVERIFY2(img.isNull() ? !reader.errorString().isEmpty() : img.size() == declared,
                 qPrintable(QStringLiteral("damaged at %1").arg(at)));
    }
}

void TestHeif::absurd_dimensions_refused_by_limit() {
    QByteArray data = read_all(encode(dir.path(), "huge.heic", halves(QSize(64, 48))));
    // Every item's size box (the coded image and the picture made from it): after
    // the box type come version and flags, then width and height.
    qsizetype ispe = data.indexOf("ispe");
    QVERIFY(ispe > 0);
    // For a box type found at 100, the width is written to bytes 108 to 111 and the height to 112
    // to 115, both big-endian. The search goes on behind the type and ends when indexOf returns
    // -1.
    for (; ispe > 0; ispe = data.indexOf("ispe", ispe + 4)) {
        qToBigEndian<quint32>(30000, data.data() + ispe + 8);
        qToBigEndian<quint32>(30000, data.data() + ispe + 12);
    }
    const QString path = test::write_bytes(dir.path(), QStringLiteral("huge.heic"), data);
    QImageReader reader(path);
    QCOMPARE(reader.size(), QSize(30000, 30000));
    // Must stand before the read that triggers it. The test also fails if the warning never comes,
    // which proves that the allocation limit was the cause: 30000 x 30000 pixels at 4 bytes are
    // 3.6 GB.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("exceeds the current allocation limit")));
    QVERIFY(reader.read().isNull());
}

void TestHeif::viewer_and_browser_read_them() {
    QTemporaryDir photos;
    const QString heic = encode(photos.path(), "b.heic", halves(QSize(600, 400)), {"-t", "320"});
    const QString avif = encode(photos.path(), "a.avif", halves(QSize(64, 48)));
    // The file is no picture but has a picture's name. It is therefore listed as the third file,
    // and it fails only when it is opened.
    test::write_bytes(photos.path(), QStringLiteral("c.heif"), QByteArray("not a picture"));

    MainWindow w;
    w.open_path(heic);
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::files(w).size(), 3);
    QCOMPARE(w.current_path(), heic);
    QCOMPARE(TA::image(w).size(), QSize(600, 400));
    QVERIFY(near(TA::image(w).pixelColor(10, 200), Qt::blue));
    // In name order b.heic is followed by c.heif, the broken file. The earlier picture must
    // disappear and the status bar must give the reason.
    w.step(1);
    QVERIFY(TA::settle(w));
    QVERIFY(TA::image(w).isNull());
    QVERIFY(w.statusBar()->currentMessage().startsWith(QStringLiteral("열 수 없음: ")));

    // The card read fits the embedded 320 x 213 thumbnail to 256 x 170.
    const QPixmap card = read_thumb(heic);
    QCOMPARE(card.size(), QSize(256, 170));
    QVERIFY(near(card.toImage().pixelColor(10, 85), Qt::blue));
    QVERIFY(near(card.toImage().pixelColor(245, 85), Qt::red));
    // The embedded 320-pixel thumbnail is too small for a preview, so the full picture has to be
    // read. It comes back at 600 x 400 and is not enlarged.
    QCOMPARE(read_thumb(heic, PREVIEW_MAX).size(), QSize(600, 400));
    QCOMPARE(first_image(photos.path()), avif);
}

GLIMRA_TEST_MAIN(TestHeif)
#include "test_heif.moc"

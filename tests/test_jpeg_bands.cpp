/*
 * Writes JPEG fixtures with Qt's own writer and checks that decode_file returns the same picture
 * as a plain QImageReader, which is the reference throughout. A data row carries a Setup that
 * changes the image or writer before saving, an After that changes the finished file, and a "way"
 * naming the route expected for it. The first test then calls read_jpeg_in_bands directly and
 * checks the order and extent of the reported bands. The second checks the picture converted for
 * display that the decode returns beside the working image.
 */
#include "test_support.h"

#include "app/startup.h"
#include "viewer/decode_service.h"
#include "viewer/display_color.h"
#include "viewer/jpeg_bands.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

#include <functional>

using namespace glimra;

namespace {

// Every pixel its own colour, so chroma subsampling and the upsampling that
// undoes it show in the result.
QImage texture(QSize size, const QColorSpace& space) {
    QImage img(size, QImage::Format_RGB32);
    // The channels mix x and y differently, so a swapped axis or a shifted row shows. Pixel (10,
    // 20) is red 70 + 60 = 130, green 200 and blue 10 ^ 20 = 30.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    // This only tags the image; the pixel values stay as set. An invalid space leaves it without a
    // profile.
    img.setColorSpace(space);
    return img;
}

using Setup = std::function<void(QImage&, QImageWriter&)>;
// Changes the written file.
using After = std::function<void(const QString& path)>;

// Keeps the first six tenths of the file, so 1005 bytes become 603. ReadWrite matters: opening
// with WriteOnly alone would empty the file before size() is asked.
void cut_short(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() * 6 / 10))
        qFatal("could not cut %s", qPrintable(path));
}

// What a camera adds around the picture: EXIF with an embedded thumbnail, IPTC
// and XMP, the orientation upright.
void add_camera_metadata(const QString& path) {
    QByteArray thumb;
    {
        QBuffer buffer(&thumb);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 6, QImage::Format_RGB32).save(&buffer, "jpeg");
    }
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // What the file already holds is loaded first, because writeMetadata writes back the content
    // of this object.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Tavrik";
    // The cast sets the stored type as well as the value: EXIF keeps the orientation as a 16-bit
    // number.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:04 10:20:30";
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                            thumb.size());
    image->iptcData()["Iptc.Application2.City"] = "Seoul";
    image->xmpData()["Xmp.dc.creator"] = "Tavrik";
    image->writeMetadata();
}

// The setup runs after the default quality is set, so a row can override it, and it may replace
// the image itself. A failed write ends the whole run, so callers get a path to a written file.
QString write_jpeg(const QString& dir, const QString& name, QSize size, const QColorSpace& space,
                   const Setup& setup = {}) {
    QImage img = texture(size, space);
    const QString path = QDir(dir).absoluteFilePath(name);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (setup)
        setup(img, writer);
    if (!writer.write(img))
        qFatal("could not write fixture %s", qPrintable(path));
    return path;
}

// Orientation is applied here, so the reference is the upright picture. A failed read gives a null
// image, which the caller has to check.
QImage qt_read(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

// QTest stores column values as QVariant, so both function types have to be known to the meta-type
// system. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(After)

class TestJpegBands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The application's reader settings are in place before the first row, so reference and
        // decoder run under the same ones.
        configure_image_reader();
#ifdef Q_OS_WIN
        // A skip here skips the whole class. On other platforms a missing band decoder is a
        // failure instead.
        if (!jpeg_bands_available())
            QSKIP("built without libjpeg-turbo");
#else
        QVERIFY(jpeg_bands_available());
#endif
    }
    void decodes_as_qt_reader_does_data();
    void decodes_as_qt_reader_does();
    void screen_picture_made_with_the_decode_data();
    void screen_picture_made_with_the_decode();
};

void TestJpegBands::decodes_as_qt_reader_does_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<Setup>("setup");
    // "bands": decoded band by band; "refused": the band decoder leaves it to
    // Qt's reader; "by name or turn": the decode does not offer it at all.
    QTest::addColumn<QString>("way");
    QTest::addColumn<After>("after");
    const QColorSpace none;
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    QTest::newRow("profile, odd size") << "adobe.jpg" << adobe << Setup() << "bands" << After();
    QTest::newRow("camera metadata, upright")
        << "camera.jpg" << adobe << Setup() << "bands" << After(add_camera_metadata);
    // 2835 and 5669 dots per metre are about 72 and 144 dots per inch. The two differ so that
    // swapped axes would show.
    QTest::newRow("dots per inch") << "dpi.jpg" << none << Setup([](QImage& img, QImageWriter&) {
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(5669);
    }) << "bands" << After();
    QTest::newRow("dots per centimetre")
        << "dpcm.jpg" << none << Setup([](QImage& img, QImageWriter&) {
               img.setDotsPerMeterX(10000);
               img.setDotsPerMeterY(20000);
           })
        << "bands" << After();
    QTest::newRow("progressive, profile")
        << "progressive.jpg" << QColorSpace(QColorSpace::ProPhotoRgb)
        << Setup([](QImage&, QImageWriter& w) { w.setProgressiveScanWrite(true); }) << "bands"
        << After();
    QTest::newRow("optimised, best quality")
        << "optimised.jpg" << adobe << Setup([](QImage&, QImageWriter& w) {
               w.setOptimizedWrite(true);
               w.setQuality(100);
           })
        << "bands" << After();
    // What is left to Qt's reader, which must still read it as before.
    QTest::newRow("greyscale") << "grey.jpg" << none << Setup([](QImage& img, QImageWriter&) {
        img = img.convertToFormat(QImage::Format_Grayscale8);
    }) << "refused" << After();
    QTest::newRow("comment") << "text.jpg" << adobe << Setup([](QImage& img, QImageWriter&) {
        img.setText(QStringLiteral("Description"), QStringLiteral("  two  spaces  "));
    }) << "refused" << After();
    // The writer stores the turn as orientation metadata and leaves the pixels unturned, so the
    // 333 x 217 fixture reads back as 217 x 333.
    QTest::newRow("turned") << "turned.jpg" << adobe << Setup([](QImage&, QImageWriter& w) {
        w.setTransformation(QImageIOHandler::TransformationRotate90);
    }) << "by name or turn" << After();
    // libjpeg warns and fills in the rest; Qt's reader shows it so.
    QTest::newRow("cut short") << "cut.jpg" << adobe << Setup() << "refused" << After(cut_short);
    // QImageReader gives files whose base name ends in "@2x" a device pixel ratio of 2, which the
    // test compares too.
    QTest::newRow("high-density name")
        << "icon@2x.jpg" << none << Setup() << "by name or turn" << After();
}

void TestJpegBands::decodes_as_qt_reader_does() {
    QFETCH(QString, name);
    QFETCH(QColorSpace, space);
    QFETCH(Setup, setup);
    QFETCH(QString, way);
    QFETCH(After, after);
    QTemporaryDir dir;
    // Neither side is a multiple of 8 (333 = 41 * 8 + 5, 217 = 27 * 8 + 1), so the last blocks are
    // only partly used on the right and at the bottom.
    const QString path = write_jpeg(dir.path(), name, QSize(333, 217), space, setup);
    if (after)
        after(path);
    const QImage qt = qt_read(path);
    QVERIFY(!qt.isNull());

    // Through the decoder's own path, whatever it takes.
    const Decoded d = decode_file(path);
    QVERIFY(d.error.isEmpty());
    QCOMPARE(d.image, qt);
    QCOMPARE(d.image.format(), qt.format());
    QCOMPARE(d.image.colorSpace(), qt.colorSpace());
    // Comparing two QImages does not cover density, text or pixel ratio, so these need checks of
    // their own.
    QCOMPARE(d.image.dotsPerMeterX(), qt.dotsPerMeterX());
    QCOMPARE(d.image.dotsPerMeterY(), qt.dotsPerMeterY());
    QCOMPARE(d.image.devicePixelRatio(), qt.devicePixelRatio());
    QCOMPARE(d.image.text(), qt.text());
    QCOMPARE(d.full_size, qt.size());

    // The bands: announced once the picture is set up, then every row once, in order.
    if (way == QLatin1String("by name or turn"))
        return;
    QImage image;
    QList<QPair<int, int>> bands;
    QSize announced;
    QColorSpace announced_space;
    const bool ok = read_jpeg_in_bands(path, image, [&](int first, int end) {
        // The call with (0, 0) carries no rows. By then the image must already have its size and
        // colour space, which is why they are captured here.
        if (first == 0 && end == 0) {
            announced = image.size();
            announced_space = image.colorSpace();
        }
        bands << qMakePair(first, end);
    });
    QCOMPARE(ok, way == QLatin1String("bands"));
    if (!ok)
        return;
    QCOMPARE(image, qt);
    QCOMPARE(announced, qt.size());
    QCOMPARE(announced_space, qt.colorSpace());
    // The announcement plus at least two real bands: delivering the picture in one piece would
    // fail.
    QVERIFY(bands.size() > 2);
    QCOMPARE(bands.first(), qMakePair(0, 0));
    int next = 0;
    // Bands are half-open, so each must start where the last one ended. For 217 rows, (0, 100) and
    // (100, 217) pass, while (0, 100) and (101, 217) fail.
    for (qsizetype i = 1; i < bands.size(); ++i) {
        QCOMPARE(bands[i].first, next);
        QVERIFY(bands[i].second > next);
        next = bands[i].second;
    }
    QCOMPARE(next, qt.height());
}

void TestJpegBands::screen_picture_made_with_the_decode_data() {
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("converted");
    QTest::newRow("photo with a profile, by bands")
        << QColorSpace(QColorSpace::AdobeRgb) << QSize(1300, 900) << true;
    QTest::newRow("small with a profile, at the end")
        << QColorSpace(QColorSpace::DisplayP3) << QSize(400, 300) << true;
    QTest::newRow("without a profile") << QColorSpace() << QSize(1300, 900) << false;
    QTest::newRow("already sRGB") << QColorSpace(QColorSpace::SRgb) << QSize(1300, 900) << false;
}

void TestJpegBands::screen_picture_made_with_the_decode() {
    QFETCH(QColorSpace, space);
    QFETCH(QSize, size);
    QFETCH(bool, converted);
    QTemporaryDir dir;
    const QString path = write_jpeg(dir.path(), QStringLiteral("photo.jpg"), size, space);
    const QImage qt = qt_read(path);

    const Decoded d = decode_file(path, QSize(), QColorSpace::SRgb);
    // The working image keeps the file's own space and values.
    QCOMPARE(d.image, qt);
    QCOMPARE(d.image.colorSpace(), qt.colorSpace());
    // Compares buffer addresses, not pixels: without a conversion the shown picture must share the
    // working image's memory, and with one it must have its own.
    QCOMPARE(d.shown.constBits() != d.image.constBits(), converted);
    // The reference is converted in one go, so any seam between separately converted bands would
    // break the exact match below.
    const QImage whole = to_display(qt, QColorSpace::SRgb);
    QCOMPARE(d.shown, whole);
    QCOMPARE(d.shown.colorSpace(), whole.colorSpace());
    if (converted)
        QCOMPARE(d.shown.colorSpace(), QColorSpace(QColorSpace::SRgb));

    // Without a screen to show on, nothing is converted.
    QVERIFY(decode_file(path).shown.isNull());
}

GLIMRA_TEST_MAIN(TestJpegBands)
#include "test_jpeg_bands.moc"

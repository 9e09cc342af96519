/*
 * Checks the reduced JPEG decoder against QImageReader asked for the same bound, with fixtures
 * mostly generated in code. An empty result means the decoder leaves the input to the reader, and
 * separate tests cover both outcomes, for bytes in memory and for files. Further tables check the
 * parsing of EXIF orientation blocks and, where the build defines a library name, loading libjpeg
 * at run time. The reader's allocation limit is shared by the whole process, so it is saved before
 * and restored after each row.
 */
#include "test_support.h"

#include "viewer/jpeg_reduced.h"
#ifdef GLIMRA_JPEG_SONAME
#include "viewer/jpeg_library.h"
#endif

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <atomic>

using namespace glimra;
using T = QImageIOHandler::Transformation;

namespace {

// Four quadrants of different colours: any turn or mirror shows.
QImage quadrants(QSize size, QImage::Format format) {
    // Drawn in RGB32 and converted at the end, so one drawing serves both colour and grey
    // fixtures.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(220, 30, 30));
    // The right and lower parts take the remainder, so odd sizes are filled too: a width of 5
    // splits into 2 and 3.
    p.fillRect(w, 0, size.width() - w, h, QColor(30, 200, 40));
    p.fillRect(0, h, w, size.height() - h, QColor(40, 60, 210));
    p.fillRect(w, h, size.width() - w, size.height() - h, QColor(240, 240, 240));
    p.end();
    return img.convertToFormat(format);
}

QByteArray jpeg_bytes(const QImage& img) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "jpeg", 92))
        qFatal("could not write the JPEG fixture");
    return out;
}

// What the image reader makes of the same bytes when asked for that bound.
QImage reader_picture(const QByteArray& bytes, QSize bound, QSize* full) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QSize header = reader.size();
    // The flag is part of all four transformations that swap the sides, 270 degrees and the
    // mirrored turns included. Header and scaled size are both in stored orientation, so the bound
    // is turned to match. With 480 x 320 stored and a bound of 150 x 90, the bound becomes 90 x
    // 150, the scaled size 90 x 60 and the upright result 60 x 90.
    const bool swaps = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    *full = swaps ? header.transposed() : header;
    reader.setScaledSize(header.scaled(swaps ? bound.transposed() : bound, Qt::KeepAspectRatio));
    return reader.read();
}

// Walks the size of the first image, so the second must be at least as large; the caller compares
// sizes beforehand. Alpha is ignored.
int largest_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Noise barely compresses: a JPEG far larger than the decoder reads at a time.
QByteArray noise_jpeg(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    // A fixed seed gives the same pixels in every run.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        // Writes whole RGB32 pixels: the top byte is set to 0xff and the lower three are random,
        // as bounded() excludes its upper end.
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | random.bounded(0x1000000u);
    }
    return jpeg_bytes(img);
}

// An EXIF block with IFD0 holding one entry.
QByteArray exif_block(bool little, quint16 tag, quint16 type, quint16 value) {
    // The lengths are given because the marks contain a zero byte, where a plain C string would
    // end.
    QByteArray tiff = little ? QByteArray("II\x2a\0", 4) : QByteArray("MM\0\x2a", 4);
    // Appends in the chosen byte order: 0x0112 becomes 12 01 in little-endian and 01 12 in
    // big-endian.
    auto u16 = [&](quint16 v) {
        const char lo = char(v & 0xff), hi = char(v >> 8);
        tiff.append(little ? lo : hi).append(little ? hi : lo);
    };

    auto u32 = [&](quint32 v) {
        little ? (u16(quint16(v)), u16(quint16(v >> 16)))
               : (u16(quint16(v >> 16)), u16(quint16(v)));
    };
    // Offsets count from the TIFF mark, so 8 points just past this header, where the entry count
    // follows.
    u32(8);
    u16(1);
    u16(tag);
    u16(type);
    u32(1);
    // A 16-bit value fills the first half of the four-byte value field and the next zero pads it.
    // The last four zero bytes say that no further IFD follows.
    u16(value);
    u16(0);
    u32(0);
    return QByteArray("Exif\0\0", 6) + tiff;
}

} // namespace

class TestJpegReduced : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init and cleanup around every data row, so a lowered limit does not reach the
    // next row even when a check fails.
    void init() { limit = QImageReader::allocationLimit(); }
    void cleanup() { QImageReader::setAllocationLimit(limit); }

    void same_picture_as_the_reader_data();
    void same_picture_as_the_reader();
    void left_to_the_reader_data();
    void left_to_the_reader();
    void stops_when_cancelled();
    void reads_the_file();
    void file_read_in_chunks_data();
    void file_read_in_chunks();
    void exif_orientation_data();
    void exif_orientation();
    void library_loaded_or_refused_data();
    void library_loaded_or_refused();

private:
    int limit = 0;
};

void TestJpegReduced::same_picture_as_the_reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<int>("header_format");
    const int rgb = QImage::Format_RGB32;
    // Fitted into 120 x 120 this becomes 120 x 80, a quarter of each side. A bound of 100 asks for
    // a factor of 4.8, which lies between a quarter and an eighth.
    const QImage colour = quadrants(QSize(480, 320), QImage::Format_RGB32);
    // Exactly a quarter: libjpeg's own scaling, nothing after it.
    QTest::newRow("quarter") << jpeg_bytes(colour) << QSize(120, 120) << rgb;
    // Between two of libjpeg's steps: a smooth step follows.
    QTest::newRow("in between") << jpeg_bytes(colour) << QSize(100, 100) << rgb;
    // Indexed by orientation value minus 2, from 2 for "mirror" to 8 for "rotate 270"; the upright
    // value 1 is left out. The bound for these rows is not square, so fitting before or after the
    // turn gives different sizes.
    const char* turns[] = {"mirror",    "rotate 180",           "flip",      "flip and rotate 90",
                           "rotate 90", "mirror and rotate 90", "rotate 270"};
    for (int value = 2; value <= 8; ++value)
        QTest::newRow(turns[value - 2])
            << test::with_exif_orientation(jpeg_bytes(colour), value) << QSize(150, 90) << rgb;
    QTest::newRow("grey") << jpeg_bytes(quadrants(QSize(480, 320), QImage::Format_Grayscale8))
                          << QSize(120, 120) << int(QImage::Format_Grayscale8);
    QImage wide_gamut = colour;
    wide_gamut.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("colour profile") << jpeg_bytes(wide_gamut) << QSize(120, 120) << rgb;
}

void TestJpegReduced::same_picture_as_the_reader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, bound);
    QFETCH(int, header_format);
    QSize full;
    const QImage expected = reader_picture(bytes, bound, &full);
    QVERIFY(!expected.isNull());
    const std::optional<ReducedJpeg> got = decode_reduced_jpeg(bytes, bound);
    QVERIFY(got);
    // Both sizes are the full upright ones, with the sides already swapped for quarter turns.
    QCOMPARE(got->full_size, full);
    QCOMPARE(got->image.size(), expected.size());
    QCOMPARE(got->image.format(), expected.format());
    QCOMPARE(got->image.colorSpace(), expected.colorSpace());
    // The header format is compared with the row's own value, as it tells grey from colour in the
    // file itself.
    QCOMPARE(int(got->header_format), header_format);
    // The same decoder underneath: at most rounding apart.
    QVERIFY2(largest_difference(got->image, expected) <= 4,
             qPrintable(QString::number(largest_difference(got->image, expected))));
}

void TestJpegReduced::left_to_the_reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<int>("limit_mb");
    const QImage colour = quadrants(QSize(1000, 600), QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    colour.save(&buffer, "PNG");
    // Read from the test data directory, since jpeg_bytes here only makes colour and grey files.
    QFile cmyk(QStringLiteral(GLIMRA_TEST_DATA "/cmyk_adobe.jpg"));
    QVERIFY(cmyk.open(QIODevice::ReadOnly));

    QTest::newRow("not a JPEG") << png << QSize(100, 100) << 0;
    // The bound equals the picture's size, so there is nothing to reduce.
    QTest::newRow("fits the bound") << jpeg_bytes(colour) << QSize(1000, 600) << 0;
    QTest::newRow("no bound") << jpeg_bytes(colour) << QSize() << 0;
    // Four channels with Adobe's inverted values: the reader knows them.
    QTest::newRow("CMYK") << cmyk.readAll() << QSize(16, 16) << 0;
    // Opens with the JPEG start marker, so a look at the first bytes is not enough to turn it
    // down.
    QTest::newRow("damaged") << QByteArray("\xff\xd8\xff garbage") << QSize(100, 100) << 0;
    QTest::newRow("cut inside the header") << jpeg_bytes(colour).left(40) << QSize(100, 100) << 0;
    // 1000 x 600 x 4 bytes is over a 2 MB limit, whatever size is asked for.
    QTest::newRow("over the allocation limit") << jpeg_bytes(colour) << QSize(100, 100) << 2;
}

void TestJpegReduced::left_to_the_reader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, bound);
    QFETCH(int, limit_mb);
    // Zero leaves the limit alone. The unit is megabytes: 2 allows 2,097,152 bytes, while the full
    // picture needs 2,400,000.
    if (limit_mb)
        QImageReader::setAllocationLimit(limit_mb);
    QVERIFY(!decode_reduced_jpeg(bytes, bound));
}

void TestJpegReduced::stops_when_cancelled() {
    const QByteArray bytes = jpeg_bytes(quadrants(QSize(1000, 600), QImage::Format_RGB32));
    std::atomic<bool> cancel{false};
    // The same call must succeed while the flag is clear; only then does the empty result below
    // show that the flag stopped it.
    QVERIFY(decode_reduced_jpeg(bytes, QSize(100, 100), &cancel));
    cancel = true;
    QVERIFY(!decode_reduced_jpeg(bytes, QSize(100, 100), &cancel));
}

void TestJpegReduced::reads_the_file() {
    QTemporaryDir dir;
    // Orientation 6 swaps the sides: the stored 480 x 320 is shown as 320 x 480, the full size
    // expected below.
    const QByteArray bytes = test::with_exif_orientation(
        jpeg_bytes(quadrants(QSize(480, 320), QImage::Format_RGB32)), 6);
    const QString path = test::write_bytes(dir.path(), QStringLiteral("photo.jpg"), bytes);
    const std::optional<ReducedJpeg> from_file = decode_reduced_jpeg_file(path, QSize(90, 150));
    QVERIFY(from_file);
    QCOMPARE(from_file->image, decode_reduced_jpeg(bytes, QSize(90, 150))->image);
    QCOMPARE(from_file->full_size, QSize(320, 480));
    QCOMPARE(decodes_before_qt(path), true);
    // Named like a JPEG but something else, or no regular file: the reader decides.
    test::write_bytes(dir.path(), QStringLiteral("png.jpg"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // The file holds only the eight-byte PNG signature, so the content has to decide, not the
    // name.
    QVERIFY(!decode_reduced_jpeg_file(dir.filePath(QStringLiteral("png.jpg")), QSize(90, 150)));
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    QVERIFY(!decode_reduced_jpeg_file(dir.filePath(QStringLiteral("folder.jpg")), QSize(90, 150)));
    QVERIFY(!decode_reduced_jpeg_file(dir.filePath(QStringLiteral("gone.jpg")), QSize(90, 150)));
    // The up-front question must agree with the decode attempts above for the same three paths.
    for (const char* other : {"png.jpg", "folder.jpg", "gone.jpg"})
        QVERIFY2(!decodes_before_qt(dir.filePath(QString::fromLatin1(other))), other);
}

void TestJpegReduced::file_read_in_chunks_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray big = noise_jpeg(QSize(1400, 1000));
    // Guards the fixture itself: a file that came out too small would no longer exercise reading
    // in pieces.
    QVERIFY(big.size() > 1024 * 1024);
    QTest::newRow("many chunks") << big;
    // The rest of the picture is made up from the end, as from a short buffer.
    QTest::newRow("cut inside the picture") << big.left(big.size() * 3 / 5);
}

// The file goes to the decoder a piece at a time, with the pieces' seams
// anywhere in the compressed data: the picture is the one its bytes make.
void TestJpegReduced::file_read_in_chunks() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = test::write_bytes(dir.path(), QStringLiteral("big.jpg"), bytes);
    const std::optional<ReducedJpeg> from_bytes = decode_reduced_jpeg(bytes, QSize(300, 300));
    const std::optional<ReducedJpeg> from_file = decode_reduced_jpeg_file(path, QSize(300, 300));
    QVERIFY(from_bytes);
    QVERIFY(from_file);
    // 1400 x 1000 fitted to a width of 300 has a height of 300 * 1000 / 1400 = 214.28, cut to 214.
    QCOMPARE(from_file->image.size(), QSize(300, 214));
    // No tolerance here, unlike the comparison with the reader: both routes use the same decoder,
    // so even the filled-in part of the cut file must match.
    QCOMPARE(from_file->image, from_bytes->image);
}

// Every malformed or unrelated block must give no transformation. Valid values run from 1 to 8, so
// 0 and 9 test both edges. A whole block has 32 bytes; the one cut to 20 keeps the 6-byte prefix,
// the 8-byte header, the 2-byte count and 4 of the entry's 12 bytes.
void TestJpegReduced::exif_orientation_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("expected");
    QTest::newRow("little-endian 6")
        << exif_block(true, 0x0112, 3, 6) << int(T::TransformationRotate90);
    QTest::newRow("big-endian 8") << exif_block(false, 0x0112, 3, 8)
                                  << int(T::TransformationRotate270);
    QTest::newRow("big-endian 2") << exif_block(false, 0x0112, 3, 2)
                                  << int(T::TransformationMirror);
    QTest::newRow("value 0") << exif_block(true, 0x0112, 3, 0) << int(T::TransformationNone);
    QTest::newRow("value 9") << exif_block(true, 0x0112, 3, 9) << int(T::TransformationNone);
    QTest::newRow("not a SHORT") << exif_block(true, 0x0112, 4, 6) << int(T::TransformationNone);
    QTest::newRow("another tag") << exif_block(true, 0x0110, 3, 6) << int(T::TransformationNone);
    // Cut inside the entry: the count promises more than the block holds.
    QTest::newRow("cut short") << exif_block(true, 0x0112, 3, 6).left(20)
                               << int(T::TransformationNone);
    QByteArray far = exif_block(true, 0x0112, 3, 6);
    // Index 10 is the offset's lowest byte, after the 6-byte prefix and the 4-byte mark. It
    // changes 8 to 127, while only 26 bytes follow the prefix.
    far[10] = '\x7f'; // IFD0 offset far past the end
    QTest::newRow("offset past the end") << far << int(T::TransformationNone);
    QTest::newRow("no TIFF mark") << QByteArray("Exif\0\0XX*\0", 10) << int(T::TransformationNone);
    QTest::newRow("not EXIF") << QByteArray("http://ns.adobe.com/xap/1.0/")
                              << int(T::TransformationNone);
    QTest::newRow("empty") << QByteArray() << int(T::TransformationNone);
}

void TestJpegReduced::exif_orientation() {
    QFETCH(QByteArray, block);
    QFETCH(int, expected);
    // The qualified name is needed: unqualified, it would find this test method itself. The casts
    // let QCOMPARE work on plain integers.
    QCOMPARE(int(glimra::exif_orientation(block)), expected);
}

void TestJpegReduced::library_loaded_or_refused_data() {
#ifdef GLIMRA_JPEG_SONAME
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("error");
    // An empty error column means that loading must succeed.
    QTest::newRow("the build's") << QByteArray(GLIMRA_JPEG_SONAME) << QString();
    QTest::newRow("absent") << QByteArray("libglimra-absent.so.0")
                            << QStringLiteral(
                                   "libglimra-absent.so.0: cannot open shared object file");
    // Loaded by Qt anyway, and no libjpeg.
    QTest::newRow("another library")
        << QByteArray("libz.so.1") << QStringLiteral("libz.so.1 has no jpeg_std_error");
#else
    // Skipping from the data function keeps the test from passing with an empty body in this
    // build.
    QSKIP("libjpeg is linked in this build");
#endif
}

void TestJpegReduced::library_loaded_or_refused() {
#ifdef GLIMRA_JPEG_SONAME
    QFETCH(QByteArray, name);
    QFETCH(QString, error);
    const JpegLoad load = load_jpeg_library(name.constData());
    // Only the start is compared, as the loader may add more text. Every string starts with an
    // empty one, so the second condition is what catches an unexpected error in the row that
    // should load.
    QVERIFY2(load.error.startsWith(error) && load.error.isEmpty() == error.isEmpty(),
             qPrintable(load.error));
    // A library comes back exactly when there is no error.
    QCOMPARE(load.library.has_value(), error.isEmpty());
    if (const std::optional<JpegLibrary>& j = load.library)
        QVERIFY(j->std_error && j->create_decompress && j->destroy_decompress && j->mem_src &&
                j->save_markers && j->read_header && j->start_decompress && j->read_scanlines &&
                j->finish_decompress && j->resync_to_restart);
#endif
}

GLIMRA_TEST_MAIN(TestJpegReduced)
#include "test_jpeg_reduced.moc"

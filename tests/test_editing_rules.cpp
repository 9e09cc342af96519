/*
 * Checks the rules for hiding parts of an image, trimming the undo stack and saving edited files.
 * The helpers build images whose pixels can be predicted and read the results back through Qt and
 * Exiv2, so that a saved file is judged by its contents and not just by the writer's return value.
 * Table-driven tests get their cases from a slot of the same name ending in _data, which Qt Test
 * runs first. Tests that create files do so in temporary directories of their own, so no test
 * depends on what another left behind.
 */
#include "test_support.h"

#include "editing/image_edits.h"
#include "editing/save_rules.h"
#include "editing/undo_budget.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimra;

namespace {

// Every pixel differs from its neighbours in both directions, so block edges
// show as changes of colour.
QImage gradient(QSize size, QImage::Format format = QImage::Format_RGB32) {
    // Painted in RGB32 first because setPixel takes a palette index, not a colour, on indexed
    // formats. The conversion at the end then builds any palette that is needed.
    QImage im(size, QImage::Format_RGB32);
    // Red grows with x and green with y by integer division. Up to 255 pixels a side, each step
    // changes the value: at width 200, x = 1 gives 1 and x = 2 gives 2. At width 1600 about six
    // neighbouring columns share one red value, so counting runs suits the small sizes only.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return im.convertToFormat(format);
}

// How many flat runs a line of pixels falls into.
int runs_along_row(const QImage& im, int y) {
    // The count starts at 1 for the run that the first pixel opens, and each change of colour adds
    // one, since the comparison yields 0 or 1. Two adjacent blocks of equal colour would count as
    // a single run.
    int runs = 1;
    for (int x = 1; x < im.width(); ++x)
        runs += im.pixel(x, y) != im.pixel(x - 1, y);
    return runs;
}

int runs_along_column(const QImage& im, int x) {
    int runs = 1;
    for (int y = 1; y < im.height(); ++y)
        runs += im.pixel(x, y) != im.pixel(x, y - 1);
    return runs;
}

QByteArray bytes_of(const QString& path) {
    // A file that cannot be opened and an empty file both come back as an empty array, so a caller
    // comparing contents cannot tell them apart.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the bytes Qt's own encoder produces in memory, as a reference for comparing saved files
// byte for byte. A quality of -1 leaves the choice to the encoder, and a failed write gives an
// empty array.
QByteArray encoded(const QImage& im, const QByteArray& format, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(im) ? out : QByteArray();
}

QImage read_upright(const QString& path) {
    QImageReader reader(path);
    // Auto-transform is off by default in QImageReader. With it on, the orientation stored in the
    // file is applied to the pixels, so size() reports the picture as it is seen.
    reader.setAutoTransform(true);
    return reader.read();
}

QString exif_text(Exiv2::Image& image, const char* key) {
    // A missing tag gives a null QString, which compares equal to an empty one. A test can
    // therefore check that a tag is absent by comparing with QString().
    const auto it = image.exifData().findKey(Exiv2::ExifKey(key));
    return it == image.exifData().end() ? QString() : QString::fromStdString(it->toString());
}

QImage filled(QColor c) {
    // The fixed size and four bytes per pixel make each of these images 40000 bytes, which the
    // undo test relies on when it counts in whole images.
    QImage im(100, 100, QImage::Format_ARGB32);
    im.fill(c);
    return im;
}

} // namespace

class TestEditingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name, and QFETCH finds a column by the name given in addColumn.
    // Renaming a slot or a column therefore has to be done in both places.
    void mosaic_block_size_data();
    void mosaic_block_size();
    void mosaic_makes_flat_blocks();
    void tiny_region_becomes_one_colour_data();
    void tiny_region_becomes_one_colour();
    void patch_on_palette_or_grey_gives_argb32_data();
    void patch_on_palette_or_grey_gives_argb32();
    void patch_keeps_pixels_outside();
    void null_inputs_give_null();
    void in_place_suffixes_data();
    void in_place_suffixes();
    void alpha_dropped_for_opaque_formats_data();
    void alpha_dropped_for_opaque_formats();
    void jfif_writes_as_jpeg();
    void undo_budget_drops_oldest();
    void unknown_format_leaves_no_file();
    void interrupted_write_keeps_original_data();
    void interrupted_write_keeps_original();
    void quality_only_for_lossy_formats_data();
    void quality_only_for_lossy_formats();
    void name_near_the_limit_saves_in_place_data();
    void name_near_the_limit_saves_in_place();
    void several_frames_data();
    void several_frames();
    void several_frames_of_a_pipe();
    void save_as_start_data();
    void save_as_start();
    void camera_metadata_kept_data();
    void camera_metadata_kept();
};

void TestEditingRules::mosaic_block_size_data() {
    QTest::addColumn<int>("longer");
    QTest::addColumn<int>("block");
    // The rows fit the longer side divided by 120, rounded half to even, and never below 8. For
    // 1020 that is 8.5, giving 8; for 1140 it is 9.5, giving 10; for 100 it is 0.83, raised to 8.
    QTest::newRow("small") << 100 << 8;
    QTest::newRow("1020 tie to even") << 1020 << 8;
    QTest::newRow("1021") << 1021 << 9;
    QTest::newRow("1139") << 1139 << 9;
    QTest::newRow("1140 tie up to even") << 1140 << 10;
    QTest::newRow("1260 tie to even") << 1260 << 10;
    QTest::newRow("1261") << 1261 << 11;
    QTest::newRow("1380 tie up to even") << 1380 << 12;
    QTest::newRow("1500 tie to even") << 1500 << 12;
    QTest::newRow("1920") << 1920 << 16;
    QTest::newRow("4000") << 4000 << 33;
}

void TestEditingRules::mosaic_block_size() {
    QFETCH(int, longer);
    QFETCH(int, block);
    QCOMPARE(glimra::mosaic_block_size(longer), block);
}

void TestEditingRules::mosaic_makes_flat_blocks() {
    // A 200 x 150 selection on a 1920 x 1080 image.
    const int block = glimra::mosaic_block_size(1920);
    // With blocks of 16, the width gives 200 / 16 = 12.5 and the height 150 / 16 = 9.375. The
    // reduced image must be 12 x 9, so the tie in the width does not round up to 13.
    QCOMPARE(reduced_size(QSize(200, 150), block), QSize(12, 9));
    const QImage patch = mosaic_patch(gradient(QSize(200, 150)), block);
    QCOMPARE(patch.size(), QSize(200, 150));
    // The first, middle and last lines are sampled, so that a partial block at either edge would
    // show up as an extra run.
    for (int y : {0, 75, 149})
        QCOMPARE(runs_along_row(patch, y), 12);
    for (int x : {0, 100, 199})
        QCOMPARE(runs_along_column(patch, x), 9);
}

void TestEditingRules::tiny_region_becomes_one_colour_data() {
    QTest::addColumn<bool>("blur");
    QTest::newRow("mosaic") << false;
    QTest::newRow("blur") << true;
}

void TestEditingRules::tiny_region_becomes_one_colour() {
    QFETCH(bool, blur);
    // Smaller than one block of 16 in both directions: 7 / 16 rounds to 0, so the reduced size has
    // to be held at 1 or more for any patch to come out.
    const QImage region = gradient(QSize(9, 7));
    const QImage patch = blur ? blur_patch(region) : mosaic_patch(region, 16);
    QCOMPARE(patch.size(), region.size());
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x)
            QCOMPARE(patch.pixel(x, y), patch.pixel(0, 0));
}

void TestEditingRules::patch_on_palette_or_grey_gives_argb32_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("blur");
    for (auto [name, f] :
         {std::pair{"grey", QImage::Format_Grayscale8},
          std::pair{"indexed", QImage::Format_Indexed8}, std::pair{"mono", QImage::Format_Mono},
          std::pair{"mono lsb", QImage::Format_MonoLSB}}) {
        // The format travels as a plain int, which is cast back to QImage::Format when the row is
        // fetched.
        QTest::addRow("mosaic on %s", name) << int(f) << false;
        QTest::addRow("blur on %s", name) << int(f) << true;
    }
}

void TestEditingRules::patch_on_palette_or_grey_gives_argb32() {
    QFETCH(int, format);
    QFETCH(bool, blur);
    const QImage base = gradient(QSize(120, 80), QImage::Format(format));
    // Confirms that the conversion really gave the format under test; otherwise the row would pass
    // without touching a palette or grey image.
    QCOMPARE(int(base.format()), format);
    const QRect r(10, 10, 60, 40);
    const QImage region = base.copy(r);
    const QImage out =
        paint_patch(base, r.topLeft(), blur ? blur_patch(region) : mosaic_patch(region, 8));
    // Mixed colours may not exist in a palette or a grey scale, so the whole result moves to
    // ARGB32, not just the patched part.
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    QCOMPARE(out.size(), base.size());
}

void TestEditingRules::patch_keeps_pixels_outside() {
    const QImage base = gradient(QSize(120, 80));
    // Covers columns 30 to 69 and rows 20 to 49. The strip above it therefore ends at row 19, and
    // the strip to its right starts at column 70.
    const QRect r(30, 20, 40, 30);
    const QImage out = paint_patch(base, r.topLeft(), mosaic_patch(base.copy(r), 8));
    QCOMPARE(out.format(), base.format());
    QCOMPARE(out.copy(0, 0, 120, 20), base.copy(0, 0, 120, 20));
    QCOMPARE(out.copy(70, 0, 50, 80), base.copy(70, 0, 50, 80));
    // Without this check, a paint_patch that returned the base unchanged would pass the
    // comparisons above.
    QVERIFY(out.copy(r) != base.copy(r));
    // The working image is not painted on.
    QCOMPARE(base, gradient(QSize(120, 80)));
}

void TestEditingRules::null_inputs_give_null() {
    const QImage base = gradient(QSize(20, 20));
    // Each argument is made null in turn while the other is valid, so neither check can hide
    // behind the other.
    QVERIFY(paint_patch(base, {}, QImage()).isNull());
    QVERIFY(paint_patch(QImage(), {}, base).isNull());
    QVERIFY(mosaic_patch(QImage(), 8).isNull());
    QVERIFY(blur_patch(QImage()).isNull());
    QVERIFY(!write_image_file(QImage(), QStringLiteral("/nonexistent/x.png")));
}

void TestEditingRules::in_place_suffixes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("in_place");
    for (const char* s : {"a.tif", "a.tiff", "a.webp", "a.bmp", "a.jpg", "a.png", "a.jfif",
                          "a.jpeg", "A.JPG", "b.PnG", "c.TIFF", "d.Jfif"})
        QTest::newRow(s) << QString::fromLatin1(s) << true;
    // Near misses: only the last path component counts, so "dir.jpg/file" has no suffix. A
    // trailing dot leaves the suffix empty, and ".png" has no name in front of it.
    for (const char* s :
         {"a.gif", "a.GIF", "a.jpe", "a.ico", "a.svg", "noext", ".png", "a.png.", "dir.jpg/file"})
        QTest::newRow(s) << QString::fromLatin1(s) << false;
}

void TestEditingRules::in_place_suffixes() {
    QFETCH(QString, path);
    QFETCH(bool, in_place);
    QCOMPARE(saves_in_place(path), in_place);
}

void TestEditingRules::alpha_dropped_for_opaque_formats_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opaque");
    for (const char* s : {"a.jpg", "a.jpeg", "a.jfif", "a.bmp", "A.JPG", "a.BMP"})
        QTest::newRow(s) << QString::fromLatin1(s) << true;
    for (const char* s : {"a.png", "a.webp", "a.tif", "a.tiff", "a.jpe", "a.gif", "noext"})
        QTest::newRow(s) << QString::fromLatin1(s) << false;
}

void TestEditingRules::alpha_dropped_for_opaque_formats() {
    QFETCH(QString, path);
    QFETCH(bool, opaque);
    // Alpha 90 makes the way it is dropped visible in the red channel. Discarding alpha keeps red
    // at 10, while blending onto white would give about 168 and onto black about 4.
    const QImage translucent = filled(QColor(10, 200, 30, 90));
    const QImage out = image_for_suffix(translucent, path);
    if (opaque) {
        QCOMPARE(out.format(), QImage::Format_RGB32);
        QCOMPARE(qRed(out.pixel(5, 5)), 10);
    } else {
        QCOMPARE(out, translucent);
    }
    // An image without alpha goes to the writer as it is, whatever the suffix.
    const QImage grey = translucent.convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(image_for_suffix(grey, path).format(), QImage::Format_Grayscale8);
}

void TestEditingRules::jfif_writes_as_jpeg() {
    QTemporaryDir dir;
    // The capital letters also check that the suffix is matched without regard to case.
    const QString path = dir.filePath(QStringLiteral("photo.JFIF"));
    QVERIFY(write_image_file(gradient(QSize(64, 48)), path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(64, 48));
}

void TestEditingRules::undo_budget_drops_oldest() {
    const qint64 one = filled(Qt::red).sizeInBytes();
    // Index 0 is the oldest entry. The calls below work on the same stack one after another, so
    // their order matters.
    QList<QImage> stack{filled(Qt::red), filled(Qt::green), filled(Qt::blue), filled(Qt::white)};
    QCOMPARE(undo_bytes(stack), 4 * one);
    QCOMPARE(trim_undo(stack, 4 * one), 0);
    QCOMPARE(stack.size(), 4);
    // Two images and one byte make 80001. Dropping red leaves 120000, still too much; dropping
    // green leaves 80000, which fits, so trimming stops with two removed.
    QCOMPARE(trim_undo(stack, 2 * one + 1), 2);
    QCOMPARE(stack.size(), 2);
    QCOMPARE(stack[0].pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(stack[1].pixelColor(0, 0), QColor(Qt::white));
    // Even an entry larger than the whole budget is kept.
    QCOMPARE(trim_undo(stack, 0), 1);
    QCOMPARE(stack.size(), 1);
    QCOMPARE(stack[0].pixelColor(0, 0), QColor(Qt::white));
    // Trimming again removes nothing: the last entry stays although it is over budget, so the
    // newest undo step survives any limit.
    QCOMPARE(trim_undo(stack, 0), 0);
}

void TestEditingRules::unknown_format_leaves_no_file() {
    QTemporaryDir dir;
    for (const char* name : {"out.xyz", "noext"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(!write_image_file(gradient(QSize(10, 10)), path));
        QVERIFY(!QFile::exists(path));
    }
    // Hidden files are listed too, so a temporary file with a leading dot that was left behind
    // would also fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEditingRules::interrupted_write_keeps_original_data() {
    // A negative value is the limit itself, so -8192 allows 8192 bytes. A positive value is how
    // far the limit falls short of the complete file: 300 on a file of 50000 bytes allows 49700.
    QTest::addColumn<qint64>("short_by");
    QTest::addColumn<QString>("name");
    // Early: the encoder's own writes fail. Late: only the last buffered bytes
    // do not fit, which the final flush alone finds out.
    QTest::newRow("png early") << qint64(-8192) << "photo.png";
    QTest::newRow("png last bytes") << qint64(300) << "photo.png";
    QTest::newRow("jpeg last bytes") << qint64(200) << "photo.jpg";
}

void TestEditingRules::interrupted_write_keeps_original() {
#ifdef Q_OS_UNIX
    QFETCH(qint64, short_by);
    QFETCH(QString, name);
    // A file-size limit binds root as well: writes past it fail as on a full disk.
    QTemporaryDir dir;
    const QString path = test::write_image(dir.path(), name, QSize(50, 40));
    const QByteArray before = bytes_of(path);

    // Pixels that vary this irregularly compress badly, which makes the file large enough to run
    // into the limits.
    QImage noisy(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, y % 256));
    // The trial save goes to a separate directory, so the listing at the end sees only what the
    // interrupted save left. Its size serves as the expected size of the second save, which
    // encodes the same image.
    QTemporaryDir sizing;
    const QString full = sizing.filePath(name);
    QVERIFY(write_image_file(noisy, full));
    const qint64 size = QFileInfo(full).size();
    const qint64 cap = short_by < 0 ? -short_by : size - short_by;
    // The limit has to be above the original's size and below the new file's, otherwise the save
    // would not be cut off partway as intended.
    QVERIFY(cap > before.size() && cap < size);

    bool written = true;
    {
        // The limit lives only inside this block, so the checks that follow run after it has gone
        // out of scope.
        const test::FileSizeLimit limit(cap);
        QVERIFY(limit.active());
        written = write_image_file(noisy, path);
    }

    QVERIFY(!written);
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestEditingRules::quality_only_for_lossy_formats_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("quality");
    // Where the metadata would come from: none to carry, EXIF that Exiv2
    // refuses to parse, or a camera's, which BMP cannot hold. All three save
    // the bare encoding.
    QTest::addColumn<QString>("source");
    // A quality of -1 expects the encoder's default. Qt turns a PNG quality into a compression
    // level, so passing a high one on would make the file larger without improving the picture.
    QTest::newRow("png") << "a.png" << QByteArray("png") << -1 << "plain";
    QTest::newRow("tiff") << "a.tif" << QByteArray("tiff") << -1 << "plain";
    QTest::newRow("bmp") << "a.bmp" << QByteArray("bmp") << -1 << "camera";
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("jpeg") << SAVE_QUALITY << "plain";
    QTest::newRow("jfif") << "a.JFIF" << QByteArray("jpeg") << SAVE_QUALITY << "broken";
    QTest::newRow("webp") << "a.webp" << QByteArray("webp") << SAVE_QUALITY << "broken";
}

void TestEditingRules::quality_only_for_lossy_formats() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, quality);
    QFETCH(QString, source);
    QTemporaryDir dir;
    QString from;
    if (source == "plain") {
        from = test::write_image(dir.path(), QStringLiteral("plain.png"));
    } else if (source == "camera") {
        from = test::write_camera_jpeg(dir.path(), QStringLiteral("camera.jpg"));
    } else {
        // An EXIF block whose first directory lies far past the end.
        const QByteArray jpeg = bytes_of(test::write_image(dir.path(), QStringLiteral("b.jpg")));
        // The length 16 is given explicitly because the literal contains zero bytes, at which
        // QByteArray would otherwise stop.
        const QByteArray exif =
            QByteArray("Exif\0\0II*\0\0\xff\xff\xff\x05\0", 16) + QByteArray(60, '\xff');
        // The segment length is stored high byte first and counts its own two bytes but not the
        // marker. Here that is 76 + 2 = 78, stored as 0x00 and 0x4e.
        QByteArray app1("\xff\xe1", 2);
        app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
        // The segment goes in right after the two-byte start marker of the JPEG, where readers
        // look for EXIF, and the rest of the file follows unchanged.
        from = test::write_bytes(dir.path(), QStringLiteral("broken.jpg"),
                                 jpeg.left(2) + app1 + exif + jpeg.mid(2));
    }
    const QString path = dir.filePath(name);
    const QImage im = gradient(QSize(1600, 1200));
    QVERIFY(write_image_file(im, path, from));
    // Byte equality proves two things at once: the expected quality was used, and no metadata was
    // added to the encoding.
    QCOMPARE(bytes_of(path), encoded(im, format, quality));
    // The reported case: a smooth 1600 x 1200 PNG came out as 5.8 MB.
    if (format == "png")
        QVERIFY2(QFileInfo(path).size() < 200 * 1024,
                 qPrintable(QString::number(QFileInfo(path).size())));
}

void TestEditingRules::name_near_the_limit_saves_in_place_data() {
    QTest::addColumn<QString>("name");
    // File systems commonly limit a name to 255 bytes, not characters. The suffix takes 4, so 246
    // + 4 = 250, 251 + 4 = 255, and 83 Hangul syllables of 3 bytes in UTF-8 give 249 + 4 = 253. A
    // temporary name made by lengthening these could not be created.
    QTest::newRow("250 ASCII bytes") << QString(246, u'a') + QStringLiteral(".png");
    QTest::newRow("255 ASCII bytes") << QString(251, u'b') + QStringLiteral(".jpg");
    QTest::newRow("253 bytes of Hangul") << QString(83, QChar(0xC0AC)) + QStringLiteral(".png");
}

void TestEditingRules::name_near_the_limit_saves_in_place() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = test::write_image(dir.path(), name, QSize(50, 40));
    // Set to something a newly created file is unlikely to have by default, so that keeping the
    // permissions differs visibly from creating the file afresh.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QVERIFY(write_image_file(gradient(QSize(64, 48)), path));
    QCOMPARE(QImage(path).size(), QSize(64, 48));
    // The replacement keeps the file's permissions and leaves nothing behind.
    QCOMPARE(QFileInfo(path).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestEditingRules::several_frames_data() {
    QTest::addColumn<QStringList>("convert");
    QTest::addColumn<bool>("several");
    const QString gif = QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif");
    QTest::newRow("animated webp") << QStringList{gif, "anim.webp"} << true;
    QTest::newRow("three-page tiff") << QStringList{gif, "pages.tif"} << true;
    // In ImageMagick, "[0]" picks the first frame only. These rows share their suffixes with the
    // ones above, so the answer has to come from the contents of the file.
    QTest::newRow("one-page tiff") << QStringList{gif + "[0]", "page.tif"} << false;
    QTest::newRow("still webp") << QStringList{gif + "[0]", "still.webp"} << false;
    QTest::newRow("png") << QStringList{gif + "[0]", "still.png"} << false;
}

void TestEditingRules::several_frames() {
    QFETCH(QStringList, convert);
    QFETCH(bool, several);
    QTemporaryDir dir;
    const QString path = test::convert_with_imagemagick(dir.path(), convert);
    // An empty path means the conversion gave no file; stopping here keeps that from being read as
    // a wrong frame count.
    QVERIFY(!path.isEmpty());
    QCOMPARE(holds_several_frames(path), several);
}

void TestEditingRules::several_frames_of_a_pipe() {
#ifndef Q_OS_UNIX
    QSKIP("needs a FIFO");
#else
    // Swapped for a pipe after it was shown: asking must not wait for a writer.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anim.webp"));
    // Nobody ever opens the other end. A plain blocking open for reading would wait for a writer
    // and hang the test, so the function has to answer false without one.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!holds_several_frames(path));
#endif
}

void TestEditingRules::save_as_start_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("start");
    // A current file that can be saved in place is offered as it is. Otherwise its last suffix
    // becomes .png in the same folder, so "x.tar.gif" gives "x.tar.png". Several frames force .png
    // even for a suffix that could be saved in place.
    QTest::newRow("nothing open") << "" << false << "/f/image.png";
    QTest::newRow("jpeg") << "/d/a.jpg" << false << "/d/a.jpg";
    QTest::newRow("gif") << "/d/c.gif" << false << "/d/c.png";
    QTest::newRow("GIF") << "/d/C.GIF" << false << "/d/C.png";
    QTest::newRow("two dots") << "/d/x.tar.gif" << false << "/d/x.tar.png";
    QTest::newRow("animated webp") << "/d/anim.webp" << true << "/d/anim.png";
    QTest::newRow("multi-page tiff") << "/d/scan.TIFF" << true << "/d/scan.png";
}

void TestEditingRules::save_as_start() {
    QFETCH(QString, current);
    QFETCH(bool, several);
    QFETCH(QString, start);
    QCOMPARE(
        glimra::save_as_start(QDir::toNativeSeparators(current), QStringLiteral("/f"), several),
        QDir::toNativeSeparators(start));
}

void TestEditingRules::camera_metadata_kept_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("iptc");
    QTest::newRow("jpeg") << "out.jpg" << true;
    QTest::newRow("png") << "out.png" << true;
    // WebP has no IPTC check, while its EXIF and XMP are checked like those of the other formats.
    QTest::newRow("webp") << "out.webp" << false;
    QTest::newRow("tiff") << "out.tif" << true;
}

void TestEditingRules::camera_metadata_kept() {
    QFETCH(QString, name);
    QFETCH(bool, iptc);
    QTemporaryDir dir;
    const QString source = test::write_camera_jpeg(dir.path(), QStringLiteral("camera.jpg"));
    // Loaded upright, as the viewer does, then cropped by a few rows.
    const QImage upright = read_upright(source);
    QCOMPARE(upright.size(), QSize(30, 40));
    // The height drops from 40 to 36, so size tags copied unchanged from the source would no
    // longer match the picture.
    const QImage edited = upright.copy(0, 0, 30, 36);
    const QString path = dir.filePath(name);
    QVERIFY(write_image_file(edited, path, source));

    // Read back upright it is not turned a second time, and keeps its profile.
    const QImage back = read_upright(path);
    // If the old orientation had been kept along with pixels already turned, a quarter turn would
    // be applied again and the size would read 36 x 30.
    QCOMPARE(back.size(), QSize(30, 36));
    QCOMPARE(back.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));

    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Exiv2 fills the EXIF, XMP and IPTC containers only on this call; before it they are empty.
    image->readMetadata();
    QCOMPARE(exif_text(*image, "Exif.Image.Orientation"), QStringLiteral("1"));
    QCOMPARE(exif_text(*image, "Exif.Photo.DateTimeOriginal"),
             QStringLiteral("2024:05:04 10:20:30"));
    QCOMPARE(exif_text(*image, "Exif.Image.Make"), QStringLiteral("Tavrik"));
    QCOMPARE(exif_text(*image, "Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N"));
    QCOMPARE(exif_text(*image, "Exif.GPSInfo.GPSLatitude"), QStringLiteral("37/1 33/1 59/1"));
    QCOMPARE(exif_text(*image, "Exif.Photo.PixelXDimension"), QStringLiteral("30"));
    QCOMPARE(exif_text(*image, "Exif.Photo.PixelYDimension"), QStringLiteral("36"));
    // The thumbnail would show the picture before the edit.
    QCOMPARE(exif_text(*image, "Exif.Thumbnail.JPEGInterchangeFormat"), QString());
    // Taken as a copy because operator[] on XmpData adds a key that is missing. The orientation is
    // stored in XMP as well as in EXIF, and both have to say 1 for readers to agree.
    Exiv2::XmpData xmp = image->xmpData();
    QCOMPARE(QString::fromStdString(xmp["Xmp.dc.creator"].toString()), QStringLiteral("Tavrik"));
    QCOMPARE(QString::fromStdString(xmp["Xmp.tiff.Orientation"].toString()), QStringLiteral("1"));
    if (iptc) {
        const auto it = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.City"));
        // Checked before the iterator is used, since dereferencing end() is undefined.
        QVERIFY(it != image->iptcData().end());
        QCOMPARE(QString::fromStdString(it->toString()), QStringLiteral("Seoul"));
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
GLIMRA_TEST_MAIN(TestEditingRules)
#include "test_editing_rules.moc"

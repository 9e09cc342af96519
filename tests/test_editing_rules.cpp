#include "test_support.h"

#include "editing/image_edits.h"
#include "editing/save_rules.h"
#include "editing/undo_budget.h"

#include <QFile>
#include <QImageReader>

using namespace glimra;

namespace {

// Every pixel differs from its neighbours in both directions, so block edges
// show as changes of colour.
QImage gradient(QSize size, QImage::Format format = QImage::Format_RGB32) {
    QImage im(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return im.convertToFormat(format);
}

// How many flat runs a line of pixels falls into.
int runs_along_row(const QImage& im, int y) {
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

QImage filled(QColor c) {
    QImage im(100, 100, QImage::Format_ARGB32);
    im.fill(c);
    return im;
}

} // namespace

class TestEditingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
    void interrupted_write_keeps_original();
};

void TestEditingRules::mosaic_block_size_data() {
    QTest::addColumn<int>("longer");
    QTest::addColumn<int>("block");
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
    QCOMPARE(reduced_size(QSize(200, 150), block), QSize(12, 9));
    const QImage patch = mosaic_patch(gradient(QSize(200, 150)), block);
    QCOMPARE(patch.size(), QSize(200, 150));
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
        QTest::addRow("mosaic on %s", name) << int(f) << false;
        QTest::addRow("blur on %s", name) << int(f) << true;
    }
}

void TestEditingRules::patch_on_palette_or_grey_gives_argb32() {
    QFETCH(int, format);
    QFETCH(bool, blur);
    const QImage base = gradient(QSize(120, 80), QImage::Format(format));
    QCOMPARE(int(base.format()), format);
    const QRect r(10, 10, 60, 40);
    const QImage region = base.copy(r);
    const QImage out =
        paint_patch(base, r.topLeft(), blur ? blur_patch(region) : mosaic_patch(region, 8));
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    QCOMPARE(out.size(), base.size());
}

void TestEditingRules::patch_keeps_pixels_outside() {
    const QImage base = gradient(QSize(120, 80));
    const QRect r(30, 20, 40, 30);
    const QImage out = paint_patch(base, r.topLeft(), mosaic_patch(base.copy(r), 8));
    QCOMPARE(out.format(), base.format());
    QCOMPARE(out.copy(0, 0, 120, 20), base.copy(0, 0, 120, 20));
    QCOMPARE(out.copy(70, 0, 50, 80), base.copy(70, 0, 50, 80));
    QVERIFY(out.copy(r) != base.copy(r));
    // The working image is not painted on.
    QCOMPARE(base, gradient(QSize(120, 80)));
}

void TestEditingRules::null_inputs_give_null() {
    const QImage base = gradient(QSize(20, 20));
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
    const QString path = dir.filePath(QStringLiteral("photo.JFIF"));
    QVERIFY(write_image_file(gradient(QSize(64, 48)), path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(64, 48));
}

void TestEditingRules::undo_budget_drops_oldest() {
    const qint64 one = filled(Qt::red).sizeInBytes();
    QList<QImage> stack{filled(Qt::red), filled(Qt::green), filled(Qt::blue), filled(Qt::white)};
    QCOMPARE(undo_bytes(stack), 4 * one);
    QCOMPARE(trim_undo(stack, 4 * one), 0);
    QCOMPARE(stack.size(), 4);
    QCOMPARE(trim_undo(stack, 2 * one + 1), 2);
    QCOMPARE(stack.size(), 2);
    QCOMPARE(stack[0].pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(stack[1].pixelColor(0, 0), QColor(Qt::white));
    // Even an entry larger than the whole budget is kept.
    QCOMPARE(trim_undo(stack, 0), 1);
    QCOMPARE(stack.size(), 1);
    QCOMPARE(stack[0].pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(trim_undo(stack, 0), 0);
}

void TestEditingRules::unknown_format_leaves_no_file() {
    QTemporaryDir dir;
    for (const char* name : {"out.xyz", "noext"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(!write_image_file(gradient(QSize(10, 10)), path));
        QVERIFY(!QFile::exists(path));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEditingRules::interrupted_write_keeps_original() {
#ifdef Q_OS_UNIX
    // A file-size limit binds root as well: writes past it fail as on a full disk.
    QTemporaryDir dir;
    const QString path = test::write_image(dir.path(), QStringLiteral("photo.png"), QSize(50, 40));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    QImage noisy(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, y % 256));

    bool written = true;
    {
        const test::FileSizeLimit limit(8192);
        QVERIFY(limit.active());
        written = write_image_file(noisy, path);
    }

    QVERIFY(!written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("photo.png")});
#else
    QSKIP("needs a file-size limit");
#endif
}

GLIMRA_TEST_MAIN(TestEditingRules)
#include "test_editing_rules.moc"

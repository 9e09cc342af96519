/*
 * Checks the browser's layout arithmetic, label texts, picture reading and folder listing against
 * fixed expected values. Qt Test runs the slots in the order they are declared, and a slot with a
 * _data twin runs once for each row that the twin adds. initTestCase comes first and prepares
 * image reading and the temporary folder shared by the tests that need files. Those tests write
 * their own pictures and folders there, under names that do not clash. One depends on another:
 * empty_path_lists_nothing enters the folder made by
 * listing_keeps_hidden_images_not_hidden_folders, so that one has to run before it.
 */
#include "test_support.h"

#include "app/startup.h"
#include "browser/browser.h"
#include "browser/card_geometry.h"
#include "browser/listing.h"
#include "browser/thumbnails.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimra;

namespace {

// A JPEG whose pixels are stored lying on their side, with an EXIF orientation
// of 6 (turn 90 degrees clockwise to show): left half red, right half blue as stored.
QByteArray jpeg_with_orientation(QSize stored) {
    QImage img(stored, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width() / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    // JPEG is lossy, so even at quality 95 the red and blue halves need not come back as exact
    // values. Tests that read them compare against thresholds instead.
    img.save(&buf, "JPEG", 95);
    // APP1: "Exif", a big-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    const QByteArray app1 = QByteArray::fromHex("ffe10022"
                                                "457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The segment goes right behind the two-byte start-of-image marker, ahead of everything the
    // writer produced. Its length field, 0x0022 = 34, counts itself (2), "Exif" and two zero bytes
    // (6), the TIFF header (8), the entry count (2), the entry (12) and the next-IFD offset (4),
    // but not the ffe1 marker. A second entry would raise it by 12.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

class TestBrowserRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void card_geometry_data();
    void card_geometry();
    void caption_and_area_at_120();
    void fitted_thumbnail_is_enlarged();
    void folder_shape_at_120();
    void badge_text_data();
    void badge_text();
    void badge_is_at_least_18_wide();
    void preview_size_data();
    void preview_size();
    void clean_address_data();
    void clean_address();
    void status_texts_data();
    void status_texts();
    void image_bits_data();
    void image_bits();
    void hidden_by_leading_dot();
    void thumb_read_size_data();
    void thumb_read_size();
    void read_thumb_scales_large_pictures();
    void read_thumb_keeps_small_pictures();
    void read_thumb_applies_orientation();
    void read_thumb_of_broken_file();
    void first_image_in_natural_order();
    void first_image_looks_at_301_entries();
    void first_image_without_images();
    void first_image_of_unreadable_folder();
    void listing_keeps_hidden_images_not_hidden_folders();
    void same_folder_by_case();
    void special_files_are_no_images();
    void empty_path_lists_nothing();
    void huge_folder_goes_on_the_grid_in_growing_pieces();

private:
    // Lives as long as the test object and removes its contents when destroyed. Files from one
    // test stay visible to later ones, so a new test needs a name or subfolder not used yet.
    QTemporaryDir tmp;
};

// Runs before the data functions too, which matters because image_bits_data already writes
// pictures into tmp. If the check here fails, Qt Test runs none of the test functions.
void TestBrowserRules::initTestCase() {
    configure_image_reader();
    QVERIFY(tmp.isValid());
}

void TestBrowserRules::card_geometry_data() {
    QTest::addColumn<int>("thumb");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QSize>("cell");
    QTest::newRow("smallest") << 72 << QSize(106, 109) << QSize(114, 117);
    QTest::newRow("start") << 120 << QSize(154, 148) << QSize(162, 156);
    QTest::newRow("largest") << 256 << QSize(290, 256) << QSize(298, 264);
    QTest::newRow("odd edge truncates") << 73 << QSize(107, 110) << QSize(115, 118);
}

void TestBrowserRules::card_geometry() {
    QFETCH(int, thumb);
    QFETCH(QSize, card);
    QFETCH(QSize, cell);
    QCOMPARE(card_size_for(thumb), card);
    QCOMPARE(grid_cell_for(thumb), cell);
    // The thumbnail area keeps its fractional height even though the card around it was cut to
    // whole pixels: 57.6 at thumb 72, not 57.
    const QRectF area = thumb_area(card_rect(QRectF(QPointF(0, 0), card)), thumb);
    QCOMPARE(area.width(), qreal(thumb));
    QCOMPARE(area.height(), 0.8 * thumb);
}

void TestBrowserRules::caption_and_area_at_120() {
    const QRectF r = card_rect(QRectF(10, 20, 154, 148));
    // The card is drawn 3 inside its item on every side, so 154 x 148 leaves 148 x 142.
    QCOMPARE(r, QRectF(13, 23, 148, 142));
    const QRectF a = thumb_area(r, 120);
    // Centred across the card, 13 + 148 / 2 - 120 / 2 = 27, and 6 below its top edge.
    QCOMPARE(a, QRectF(13 + 74 - 60, 29, 120, 96));
    const QRectF c = caption_rect(r, a);
    // The caption starts 4 below the thumbnail area (29 + 96 + 4 = 129) and is inset by 4 on the
    // left and right of the card (148 - 8 = 140).
    QCOMPARE(c, QRectF(17, 129, 140, 34));
    // The 40 x 40 folder icon sits at the area's centre less 20, 20.
    QCOMPARE(icon_origin(a, QSizeF(40, 40)), QPointF(67, 57));
    // The origin is cut to whole pixels: the centre (60.5, 48.7) less 20 is (40.5, 28.7), which
    // becomes (40, 28).
    QCOMPARE(icon_origin(QRectF(0.5, 0.7, 120, 96), QSizeF(40, 40)), QPointF(40, 28));
}

void TestBrowserRules::fitted_thumbnail_is_enlarged() {
    const QRectF a(0, 0, 120, 96);
    // The smaller of the two scales wins: 120 / 40 = 3 against 96 / 30 = 3.2. That gives 120 x 90,
    // and the 6 left over in height are split into 3 above and 3 below.
    QCOMPARE(fitted_thumb_rect(QSize(40, 30), a), QRectF(0, 3, 120, 90));
    // Here height limits: 170 * 96 / 256 = 63.75, cut to 63.
    QCOMPARE(fitted_thumb_rect(QSize(170, 256), a).size(), QSizeF(63, 96));
    // At t = 72 the area is 72 x 57.6, taken as 72 x 58.
    QCOMPARE(fitted_thumb_rect(QSize(256, 256), QRectF(0, 0, 72, 57.6)).size(), QSizeF(58, 58));
}

void TestBrowserRules::folder_shape_at_120() {
    const FolderShape s = folder_shape(QRectF(0, 0, 120, 96));
    // The tab is 0.38 of the width and 0.16 of the height. The body begins halfway down the tab,
    // at 7.68, so the two overlap and leave no gap between them.
    QCOMPARE(s.tab, QRectF(0, 0, 45.6, 15.36));
    QCOMPARE(s.body, QRectF(0, 7.68, 120, 88.32));
    QCOMPARE(s.paper.width(), 108.0);
    // Heights that are not short decimals are compared in rounded hundredths, so 7372 stands for
    // 73.72 and tiny floating-point differences do not matter. The picture is 4 smaller than the
    // paper in both directions.
    QCOMPARE(qRound(s.paper.height() * 100), 7372);
    QCOMPARE(s.picture.width(), 104.0);
    QCOMPARE(qRound(s.picture.height() * 100), 6972);
    QCOMPARE(qRound(s.flap.height() * 100), 1943);
    QCOMPARE(s.flap.bottom(), s.body.bottom());
    // A square picture covering 104 x 70 is cut equally top and bottom.
    const QRectF src = cover_source_rect(QSize(104, 104), s.paper);
    // The target is wider than it is high, so a square source is used across its full width and
    // loses only height.
    QCOMPARE(src.width(), s.picture.width());
    QCOMPARE(src.top() + src.height() / 2, 52.0);
}

void TestBrowserRules::badge_text_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    // The literals go into QString columns because Qt Test turns a const char* in a row into a
    // QString.
    QTest::newRow("upper case") << "photo.JPEG"
                                << "jpeg";
    QTest::newRow("jfif") << "scan.jfif"
                          << "jfif";
    QTest::newRow("long extension cut to 4") << "pic.WEBPX"
                                             << "webp";
    // Dots at the front do not start an extension: a name with nothing but dots before the last
    // one gets no badge, so ".png" and "..png" both give an empty text.
    QTest::newRow("only an extension") << ".png"
                                       << "";
    QTest::newRow("dots before") << "..png"
                                 << "";
    QTest::newRow("no dot") << "README"
                            << "";
    QTest::newRow("last dot counts") << "a.tar.Gz"
                                     << "gz";
}

void TestBrowserRules::badge_text() {
    QFETCH(QString, name);
    QFETCH(QString, badge);
    // The glimra:: prefix is needed: inside the class the plain name finds the test slot, which
    // hides the function under test. The same holds for the other slots named after the function
    // they call.
    QCOMPARE(glimra::badge_text(name), badge);
}

void TestBrowserRules::badge_is_at_least_18_wide() {
    const QRectF card(3, 3, 148, 142);
    // A text 4 wide would need only 10 with its padding of 6, so the minimum of 18 applies. The
    // badge keeps 5 from the card's right edge at 151 and 5 from its top at 3.
    QCOMPARE(badge_rect(card, 4), QRectF(151 - 18 - 5, 8, 18, 12));
    // Past the minimum the width follows the text: 20 + 6 = 26.
    QCOMPARE(badge_rect(card, 20).width(), 26.0);
}

void TestBrowserRules::preview_size_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("shown");
    // The label keeps 16 free in each direction, so 1040 x 698 leaves exactly 1024 x 682 and the
    // picture is shown unscaled.
    QTest::newRow("fits with room") << QSize(1024, 682) << QSize(1040, 698) << QSize(1024, 682);
    QTest::newRow("one pixel too narrow")
        << QSize(1024, 682) << QSize(1039, 698) << QSize(1023, 681);
    // Height decides here: 357 - 16 = 341 is half of 682, so the width is halved to 512 although
    // there is room for more.
    QTest::newRow("too low") << QSize(1024, 682) << QSize(1200, 357) << QSize(512, 341);
    QTest::newRow("small never enlarged") << QSize(40, 30) << QSize(600, 600) << QSize(40, 30);
}

void TestBrowserRules::preview_size() {
    QFETCH(QSize, source);
    QFETCH(QSize, label);
    QFETCH(QSize, shown);
    QCOMPARE(glimra::preview_size(source, label), shown);
}

void TestBrowserRules::clean_address_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("quoted with blanks") << "  \"D:\\Photos\"  "
                                        << "D:\\Photos";
    QTest::newRow("blank") << "   "
                           << "";
    // Blanks are trimmed before the quotes come off and not again afterwards, so a path that
    // really starts or ends with a blank can be typed in quotes.
    QTest::newRow("blanks inside quotes stay") << "\" D:\\x \""
                                               << " D:\\x ";
    // The quotes need not be a pair; one at a single end is dropped as well.
    QTest::newRow("quote only at one end") << "\"/home/u"
                                           << "/home/u";
    QTest::newRow("quotes inside stay") << "/a\"b"
                                        << "/a\"b";
}

void TestBrowserRules::clean_address() {
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QCOMPARE(glimra::clean_address(typed), cleaned);
}

void TestBrowserRules::status_texts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Together with the next row this fixes how ties are rounded: 384 / 1024 = 0.375 becomes 0.38
    // and 128 / 1024 = 0.125 becomes 0.12, so a tie goes to the even digit. Rounding half up would
    // give 0.13, and cutting would give 0.37.
    QTest::newRow("two folders and 384 bytes") << 3 << qint64(384) << "3 개체 선택 (0.38KB)";
    QTest::newRow("128 bytes") << 1 << qint64(128) << "1 개체 선택 (0.12KB)";
    // The unit stays KB however large the size gets; thousands are grouped with a comma instead.
    QTest::newRow("one mebibyte") << 1 << qint64(1024 * 1024) << "1 개체 선택 (1,024.00KB)";
    QTest::newRow("nothing") << 0 << qint64(0) << "0 개체 선택 (0.00KB)";
}

void TestBrowserRules::status_texts() {
    QFETCH(int, count);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(selection_text(count, bytes), text);
    QCOMPARE(total_text(5), QStringLiteral("총 5 개체"));
}

void TestBrowserRules::image_bits_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bits");
    // The files have to exist before the rows are used, so they are made here, once, and not in
    // the test that runs for each row.
    const QString dir = tmp.path();
    QImage opaque(800, 600, QImage::Format_RGB32);
    opaque.fill(Qt::gray);
    opaque.save(dir + "/opaque.png");
    QImage alpha(30, 20, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    alpha.save(dir + "/alpha.png");
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(100);
    grey.save(dir + "/grey.png");
    QImage indexed(12, 10, QImage::Format_Indexed8);
    // Only two colours are in the table, yet 8 bits are expected: the stored pixel format counts,
    // not the number of colours.
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(1);
    indexed.save(dir + "/indexed.bmp");
    test::write_bytes(dir, "broken.png", "not a picture");
    QTest::newRow("opaque 32-bit counts as 24") << dir + "/opaque.png"
                                                << "800 x 600 x 24";
    QTest::newRow("alpha") << dir + "/alpha.png"
                           << "30 x 20 x 32";
    QTest::newRow("grey") << dir + "/grey.png"
                          << "16 x 8 x 8";
    QTest::newRow("indexed") << dir + "/indexed.bmp"
                             << "12 x 10 x 8";
    // A file that cannot be read and one that does not exist both give an empty text, not an
    // error.
    QTest::newRow("unreadable header") << dir + "/broken.png"
                                       << "";
    QTest::newRow("missing") << dir + "/none.png"
                             << "";
}

void TestBrowserRules::image_bits() {
    QFETCH(QString, file);
    QFETCH(QString, bits);
    QCOMPARE(glimra::image_bits(file), bits);
}

void TestBrowserRules::hidden_by_leading_dot() {
#ifdef Q_OS_WIN
    QSKIP("Windows decides by the file's attributes");
#else
    QDir(tmp.path()).mkpath("hid/.secret");
    QDir(tmp.path()).mkpath("hid/plain");
    QVERIFY(is_hidden(QFileInfo(tmp.path() + "/hid/.secret")));
    QVERIFY(!is_hidden(QFileInfo(tmp.path() + "/hid/plain")));
#endif
}

void TestBrowserRules::thumb_read_size_data() {
    QTest::addColumn<QSize>("header");
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("read");
    // The longer edge becomes the limit and the other is cut, not rounded: 4000 * 256 / 6000 =
    // 170.67 gives 170.
    QTest::newRow("landscape photo") << QSize(6000, 4000) << 256 << QSize(256, 170);
    QTest::newRow("preview truncates") << QSize(3000, 2000) << 1024 << QSize(1024, 682);
    QTest::newRow("portrait") << QSize(2000, 3000) << 256 << QSize(170, 256);
    QTest::newRow("exactly the size") << QSize(256, 100) << 256 << QSize(256, 100);
    QTest::newRow("small") << QSize(40, 30) << 256 << QSize(40, 30);
}

void TestBrowserRules::thumb_read_size() {
    QFETCH(QSize, header);
    QFETCH(int, size);
    QFETCH(QSize, read);
    QCOMPARE(glimra::thumb_read_size(header, size), read);
}

void TestBrowserRules::read_thumb_scales_large_pictures() {
    const QString big = test::write_image(tmp.path(), "big.jpg", QSize(3000, 2000));
    // With no size given the limit is 256, so the result matches the "landscape photo"
    // proportions: 2000 * 256 / 3000 = 170.67, cut to 170.
    QCOMPARE(read_thumb(big).size(), QSize(256, 170));
    QCOMPARE(read_thumb(big, PREVIEW_MAX).size(), QSize(1024, 682));
}

void TestBrowserRules::read_thumb_keeps_small_pictures() {
    const QString small = test::write_image(tmp.path(), "small.png", QSize(40, 30));
    QCOMPARE(read_thumb(small).size(), QSize(40, 30));
}

void TestBrowserRules::read_thumb_applies_orientation() {
    const QString small =
        test::write_bytes(tmp.path(), "turned.jpg", jpeg_with_orientation({40, 20}));
    const QImage upright = read_thumb(small).toImage();
    QCOMPARE(upright.size(), QSize(20, 40));
    // Turned clockwise, the stored left half (red) is on top.
    QVERIFY(qRed(upright.pixel(10, 5)) > 200 && qBlue(upright.pixel(10, 5)) < 60);
    QVERIFY(qBlue(upright.pixel(10, 35)) > 200 && qRed(upright.pixel(10, 35)) < 60);

    // Scaled, the header size is fitted before the turn.
    const QString big =
        test::write_bytes(tmp.path(), "turned_big.jpg", jpeg_with_orientation({600, 300}));
    const QImage scaled = read_thumb(big).toImage();
    // The stored 600 x 300 is fitted to 256 x 128 and then turned, which swaps the edges to 128 x
    // 256.
    QCOMPARE(scaled.size(), QSize(128, 256));
    QVERIFY(qRed(scaled.pixel(64, 20)) > 200);
}

void TestBrowserRules::read_thumb_of_broken_file() {
    // The bytes begin as a JPEG does and then stop, so the file looks like a picture but has
    // nothing to decode. The length is passed explicitly as 3.
    const QString broken = test::write_bytes(tmp.path(), "cut.jpg", QByteArray("\xff\xd8\xff", 3));
    QVERIFY(read_thumb(broken).isNull());
    QVERIFY(read_thumb(tmp.path() + "/nothing-here.png").isNull());
}

void TestBrowserRules::first_image_in_natural_order() {
    const QString dir = tmp.path() + "/first";
    QDir().mkpath(dir + "/a0.png"); // a folder with an image's name is no picture
    test::write_image(dir, "img10.png");
    test::write_image(dir, "img9.png");
    test::write_image(dir, ".img1.png");
    test::write_bytes(dir, "aaa.txt", "x");
    // Hidden files are not left out: ".img1" sorts before "img9".
    QCOMPARE(first_image(dir), QDir::toNativeSeparators(dir + "/.img1.png"));
}

void TestBrowserRules::first_image_looks_at_301_entries() {
    // Which entries come first is up to the file system, so the bound is checked
    // by counting: with only images, every limit + 1 entries hold a picture; with
    // one image among 302 entries, whether it is seen depends on where it stands.
    const QString dir = tmp.path() + "/bound";
    QDir().mkpath(dir);
    for (int i = 0; i < 301; ++i)
        test::write_bytes(dir, QStringLiteral("f%1.txt").arg(i), "x");
    test::write_image(dir, "only.png");
    // The iterator lists hidden and system entries and skips "." and "..", so position counts the
    // entries ahead of the picture. If the picture never turned up, position would reach 302 and
    // the check after the loop would fail.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int position = 0;
    while (it.hasNext() && it.next() != QDir(dir).filePath("only.png"))
        ++position;
    QVERIFY(position <= 301);
    // The default limit of 300 covers positions 0 to 300, which are 301 entries. At position 301
    // the picture is the last of the 302 and is not seen.
    const QString expected =
        position <= 300 ? QDir::toNativeSeparators(dir + "/only.png") : QString();
    QCOMPARE(first_image(dir), expected);
    // The image is always found within limit + 1 entries when the limit covers its position,
    // and never when the limit stops just before it.
    QCOMPARE(first_image(dir, position), QDir::toNativeSeparators(dir + "/only.png"));
    // At position 0 there is no smaller limit to try; the call would pass -1.
    if (position > 0)
        QCOMPARE(first_image(dir, position - 1), QString());
}

void TestBrowserRules::first_image_without_images() {
    const QString dir = tmp.path() + "/noimg";
    QDir().mkpath(dir + "/sub");
    test::write_bytes(dir, "notes.txt", "x");
    // A folder without pictures and a folder that does not exist give the same empty text.
    QCOMPARE(first_image(dir), QString());
    QCOMPARE(first_image(tmp.path() + "/missing"), QString());
}

void TestBrowserRules::first_image_of_unreadable_folder() {
    // Permission bits do not stop root from reading, so the folder would not be locked and the
    // checks below would fail.
    if (test::running_as_root())
        QSKIP("root reads every folder");
#ifdef Q_OS_WIN
    QSKIP("permission bits do not lock a folder on Windows");
#else
    const QString dir = tmp.path() + "/locked";
    QDir().mkpath(dir);
    test::write_image(dir, "a.png");
    // Without the read and search bits the entries can be neither listed nor opened, though the
    // picture is there. The result has to be empty, as for a folder with no pictures.
    QFile::setPermissions(dir, QFileDevice::WriteOwner);
    QCOMPARE(first_image(dir), QString());
    QCOMPARE(folder_cards(dir).images, QStringList());
    // The owner's rights are given back so that tmp can delete the folder and its picture at the
    // end.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
}

void TestBrowserRules::listing_keeps_hidden_images_not_hidden_folders() {
    const QString dir = tmp.path() + "/list";
    for (const char* sub : {"b10", "b9", ".git", ".hidden.png", "B1"})
        QDir().mkpath(dir + "/" + sub);
    for (const char* img : {"p10.jpg", "p9.png", ".dot.png", "P1.bmp"})
        test::write_image(dir, img);
    test::write_bytes(dir, "readme.txt", "x");
    const FolderEntries e = folder_cards(dir);
    // Runs of digits compare as numbers, so "b9" comes before "b10", which plain text order would
    // reverse. The folder ".hidden.png" appears in neither list: it is hidden, so it is no folder
    // card, and its name does not make it a picture.
    QCOMPARE(e.folders, QStringList({"B1", "b9", "b10"}));
    QCOMPARE(e.images, QStringList({".dot.png", "P1.bmp", "p9.png", "p10.jpg"}));
}

void TestBrowserRules::same_folder_by_case() {
    const QString dir = tmp.path() + "/case";
    QVERIFY(QDir().mkpath(dir + "/Photos"));
    QVERIFY(same_folder(dir + "/Photos", dir + "/Photos"));
    QVERIFY(!same_folder(dir + "/Photos", dir + "/Other"));
    // The attempt itself shows how the file system treats case: mkdir returns false when "photos"
    // is taken to be the existing "Photos".
    const bool distinct = QDir().mkdir(dir + "/photos");
#ifdef Q_OS_WIN
    QVERIFY(!distinct);
    QVERIFY(same_folder(dir + "/Photos", dir + "/photos"));
#else
    // On a case-sensitive file system these are two folders; elsewhere one.
    QCOMPARE(same_folder(dir + "/Photos", dir + "/photos"), !distinct);
#endif
}

void TestBrowserRules::special_files_are_no_images() {
#ifdef Q_OS_UNIX
    // Opening a FIFO for reading blocks until a writer comes: it must never reach the decoder.
    const QString dir = tmp.path() + "/fifo";
    QDir().mkpath(dir);
    // The FIFO carries an image extension on purpose, so the name alone cannot keep it out.
    QVERIFY(::mkfifo(QFile::encodeName(dir + "/pipe.png").constData(), 0600) == 0);
    test::write_image(dir, "real.png");
    QCOMPARE(folder_cards(dir).images, QStringList({"real.png"}));
    QCOMPARE(first_image(dir), QDir::toNativeSeparators(dir + "/real.png"));
    // With the real picture gone the pipe is the only candidate left, so the search cannot end
    // early on another file before considering it.
    QFile::remove(dir + "/real.png");
    QCOMPARE(first_image(dir), QString());
#else
    QSKIP("no FIFOs in the file system here");
#endif
}

void TestBrowserRules::empty_path_lists_nothing() {
    // QDir takes an empty path as the current directory; that is not the folder asked for.
    const QString here = QDir::currentPath();
    // This folder comes from listing_keeps_hidden_images_not_hidden_folders and holds both
    // subfolders and pictures. If an empty path were read as the current directory, the lists
    // would therefore not be empty. Run alone, this test stops here because the folder does not
    // exist.
    QVERIFY(QDir::setCurrent(tmp.path() + "/list"));
    const FolderEntries e = folder_cards(QString());
    const QString found = first_image(QString());
    // The old directory is restored before the results are checked, because a failed check returns
    // at once and would leave later tests in the temporary folder.
    QDir::setCurrent(here);
    QVERIFY(e.folders.isEmpty() && e.images.isEmpty());
    QCOMPARE(found, QString());
}

void TestBrowserRules::huge_folder_goes_on_the_grid_in_growing_pieces() {
    // The grid lays out all its cards each time some are added: 100,000 cards
    // made a turn's worth at a time must not go on in fifty pieces.
    constexpr qsizetype total = 100000;
    // With nothing waiting there is nothing to put on the grid, whether or not all cards have been
    // made.
    QVERIFY(!cards_due(1, 0, false));
    QVERIFY(!cards_due(1, 0, true));
    // The grid starts with one item that is not among the 100,000, hence total + 1 as the end and
    // on_grid - 1 as the number of cards already placed.
    qsizetype made = 0, on_grid = 1, pieces = 0;
    int turns = 0;
    while (on_grid < total + 1) {
        // Ends the loop with a failure if cards_due stops letting cards through; otherwise on_grid
        // would stand still and the test would never finish.
        QVERIFY(++turns < 200);
        made = std::min(total, made + CARDS_PER_TURN);
        const qsizetype waiting = made - (on_grid - 1);
        // The first cards show at once, and no more than a turn's worth
        // beyond a quarter of the grid ever waits.
        QVERIFY(turns > 1 || cards_due(on_grid, waiting, made == total));
        // Holds because more than a quarter would have gone on the turn before, and one turn adds
        // at most CARDS_PER_TURN. With 40,001 on the grid, up to 10,000 may wait plus that one
        // turn's worth.
        QVERIFY(waiting <= on_grid / 4 + CARDS_PER_TURN);
        if (cards_due(on_grid, waiting, made == total)) {
            on_grid += waiting;
            ++pieces;
        }
    }
    // Making the cards takes no extra turns: the last turn that makes cards also puts the rest on
    // the grid. The division drops a remainder, so this equality needs CARDS_PER_TURN to divide
    // 100,000 evenly.
    QCOMPARE(turns, int(total / CARDS_PER_TURN));
    // Each piece has to grow with the grid, so the number of pieces rises far more slowly than the
    // number of turns.
    QVERIFY2(pieces <= 20, qPrintable(QString::number(pieces)));
}

// The .moc file included after this holds the meta-object code for the class. It is needed because
// a class with Q_OBJECT is defined in a .cpp file here, not in a header.
GLIMRA_TEST_MAIN(TestBrowserRules)
#include "test_browser_rules.moc"

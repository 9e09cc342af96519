/*
 * Checks which names count as images, how the open dialog's filter text is built, how a folder is
 * listed in natural order, and how a listing started ahead is handed over. Qt Test calls is_image
 * once for each row that is_image_data adds. The folder tests fill temporary directories with real
 * files, which are removed when the test returns. The last test follows a listing from its start
 * to a single take, first by direct calls and then through a main window.
 */
#include "test_support.h"

#include "viewer/image_list.h"

#include <QDir>

using namespace glimra;

class TestImageList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void supported_set();
    void is_image_data();
    void is_image();
    void open_dialog_filter_text();
    void folder_sorted_then_images_kept();
    void listing_ahead_taken_once_by_its_folder();
};

void TestImageList::supported_set() {
    const auto& s = SUPPORTED();
    for (const char* e : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".dib", ".jpe", ".jfif"})
        QVERIFY2(s.contains(QString::fromLatin1(e)), e);
    QVERIFY(!s.contains(QStringLiteral(".pdf")));
}

void TestImageList::is_image_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    QTest::newRow("upper-case extension") << "photo.JPG" << true;
    // A leading dot marks a hidden file, so the whole name is a stem with no extension.
    QTest::newRow("only an extension") << ".png" << false;
    QTest::newRow("dots only before") << "..png" << false;
    QTest::newRow("trailing dot") << "a." << false;
    QTest::newRow("hidden image") << ".hidden.png" << true;
    QTest::newRow("double extension") << "archive.tar.png" << true;
    QTest::newRow("no extension") << "README" << false;
    QTest::newRow("unsupported") << "notes.txt" << false;
    // The last dot belongs to the folder, so the backslash must end the search for an extension on
    // every platform.
    QTest::newRow("backslash folder with dot") << "C:\\my.pics\\file" << false;
    QTest::newRow("slash path") << "/home/u/x.gif" << true;
}

void TestImageList::is_image() {
    QFETCH(QString, path);
    QFETCH(bool, expected);
    // The slot of the same name hides the free function inside this class, so the call has to be
    // qualified.
    QCOMPARE(glimra::is_image(path), expected);
}

void TestImageList::open_dialog_filter_text() {
    // The extensions go in unsorted, and the patterns must come out in alphabetical order.
    QCOMPARE(open_dialog_filter({".png", ".bmp", ".jpg", ".jfif"}),
             QStringLiteral("이미지 (*.bmp *.jfif *.jpg *.png);;모든 파일 (*)"));
}

void TestImageList::folder_sorted_then_images_kept() {
    QTemporaryDir dir;
    for (const char* name :
         {"img10.jpg", "img2.png", "IMG1.JPG", "notes.txt", "b.png", "a10b.gif", "a2b.gif", ".png"})
        test::write_bytes(dir.path(), QString::fromLatin1(name), "x");
    // A directory with an image's name shows that the extension alone does not get an entry
    // listed.
    QDir(dir.path()).mkdir(QStringLiteral("a1.png"));
    const SortedFolder sorted = sorted_folder(dir.path());
    QVERIFY(sorted.error.isEmpty());
    // Folders go before the sort, the rest after it, in natural order either way.
    QVERIFY(!sorted.names.contains(QStringLiteral("a1.png")));
    QVERIFY(sorted.names.contains(QStringLiteral("notes.txt")));
    // Digits compare as numbers and case is ignored: a2b precedes a10b because 2 < 10, and IMG1
    // falls between b and img2.
    QCOMPARE(image_names(sorted),
             (QStringList{"a2b.gif", "a10b.gif", "b.png", "IMG1.JPG", "img2.png", "img10.jpg"}));

    const SortedFolder missing = sorted_folder(dir.filePath(QStringLiteral("gone")));
    QVERIFY(!missing.error.isEmpty());
    QVERIFY(missing.names.isEmpty());
}

void TestImageList::listing_ahead_taken_once_by_its_folder() {
    QTemporaryDir dir;
    const QString photo = test::write_image(dir.path(), QStringLiteral("b.png"));
    test::write_image(dir.path(), QStringLiteral("a.png"));
    const QString folder = QDir::toNativeSeparators(dir.path());

    // Another folder gives it up; a file or the folder itself lists the folder.
    start_listing_ahead(photo);
    QVERIFY(!take_listing_ahead(folder + QStringLiteral("/elsewhere")));
    QVERIFY(!take_listing_ahead(folder));
    for (const QString& named : {photo, folder}) {
        start_listing_ahead(named);
        const std::optional<SortedFolder> ahead = take_listing_ahead(folder);
        QVERIFY(ahead);
        QCOMPARE(ahead->names, sorted_folder(folder).names);
        QVERIFY(!take_listing_ahead(folder));
    }
    // The parent folder exists but the named file does not, so there must be nothing to take.
    start_listing_ahead(dir.filePath(QStringLiteral("gone.png")));
    QVERIFY(!take_listing_ahead(folder));

    // The window's first opening takes it, with the same list as reading the folder.
    start_listing_ahead(photo);
    MainWindow w;
    w.open_path(photo);
    QVERIFY(!take_listing_ahead(folder));
    QCOMPARE(test::TA::files(w),
             (QStringList{QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("a.png"))),
                          photo}));
    // The photo is b.png, which sorts after a.png.
    QCOMPARE(test::TA::index(w), 1);
}

GLIMRA_TEST_MAIN(TestImageList)
#include "test_image_list.moc"

/*
 * Drives a real main window over files written to a temporary folder and checks the image list,
 * the position, the decoded picture and the messages. Most tests write files, call open_path(),
 * step() or load_index(), and then wait with TA::settle(), because decoding runs in other threads
 * and its result is not there when the call returns. Path, start-up and decode-limit helpers are
 * also tested directly, without the window. Each test gets its own folder and window, while reader
 * settings, the current directory and application properties belong to the process and carry over.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "integration/platform.h"
#include "viewer/decode_guard.h"
#include "viewer/image_list.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMovie>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QtEndian>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

using namespace glimra;
using glimra::test::TA;

namespace {

// Cuts the folders off but keeps the order, so tests can compare a listing with plain names.
QStringList names_of(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        out << file_name_of(p);
    return out;
}

// The CRC that PNG chunks carry, computed bit by bit. The cast to quint8 matters: where char is
// signed, byte 0x89 would otherwise widen to 0xffffff89 and spoil the upper bits.
quint32 crc32(const QByteArray& data) {
    quint32 c = 0xffffffffu;
    for (char ch : data) {
        c ^= quint8(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// Layout is length, type, body, CRC. The length counts the body alone, while the CRC covers type
// and body. A 13-byte IHDR thus has length 13 and takes 4 + 4 + 13 + 4 = 25 bytes; the empty IEND
// takes 12.
QByteArray png_chunk(const char* type, const QByteArray& body) {
    QByteArray typed = QByteArray(type) + body;
    QByteArray out(4, 0);
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out += typed;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + crc;
}

// A black RGB PNG of the given size; with pixels=false only its first row, as a
// file that declares a size, gets as far as allocating it, and then runs short.
QByteArray make_png(quint32 w, quint32 h, bool pixels) {
    // Width and height fill the first eight bytes, big-endian. The last three of the 13 stay zero:
    // deflate, the standard filter method, no interlacing.
    QByteArray ihdr(13, 0);
    qToBigEndian<quint32>(w, ihdr.data());
    qToBigEndian<quint32>(h, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += png_chunk("IHDR", ihdr);
    // A row is one filter byte plus three bytes per pixel: 18,001 bytes for a width of 6000, so
    // 108,006,000 for 6000 rows. Computing in qsizetype keeps larger sizes from overflowing 32
    // bits.
    const QByteArray raw((pixels ? qsizetype(h) : 1) * (1 + 3 * qsizetype(w)), 0);
    png += png_chunk("IDAT", qCompress(raw, 9).mid(4)); // drop qCompress's length prefix
    return png + png_chunk("IEND", {});
}

} // namespace

class TestViewing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before init() creates the first window. The configuration applies to the process,
    // not to one window.
    void initTestCase() { configure_image_reader(); }
    void init();
    void cleanup();
    void opens_file_in_natural_order();
    void exact_name_wins_over_folded();
    void find_path_fallback();
    void normalize_data();
    void normalize();
    void unsupported_file_shows_first_image();
    void unsupported_file_in_folder_without_images();
    void folder_opens_list_mode();
    void missing_path_does_nothing();
    void open_dialogs();
    void unlistable_folder_warns();
    void step_wraps_and_load_clamps();
    void other_folder_shows_its_own_pictures();
    void corrupt_file_reports_and_moves_on();
    void unreadable_file_gives_system_reason();
    void file_name_of_splits_at_platform_separators_data();
    void file_name_of_splits_at_platform_separators();
    void backslash_in_a_file_name();
    void fifo_is_not_decoded();
    void animation_plays();
    void large_photo_opens_absurd_header_refused();
    void start_up_helpers();
    void process_arguments_keep_qt_options();

private:
    // Created by init() and deleted by cleanup() around every test and data row. Neither has a
    // parent that would delete it.
    QTemporaryDir* dir = nullptr;
    MainWindow* w = nullptr;
};

void TestViewing::init() {
    dir = new QTemporaryDir();
    w = new MainWindow();
}

void TestViewing::cleanup() {
    // The window goes first, so that nothing in it still uses the folder when QTemporaryDir
    // removes it.
    delete w;
    delete dir;
}

// Digits are compared as numbers: img2 comes before img10, where plain text order would reverse
// them. The text file is not listed, so img2.png is at index 1.
void TestViewing::opens_file_in_natural_order() {
    for (const char* n : {"img10.png", "img2.png", "img1.png"})
        test::write_image(dir->path(), QString::fromLatin1(n));
    test::write_bytes(dir->path(), QStringLiteral("notes.txt"), "x");
    const QString target = QDir(dir->path()).filePath(QStringLiteral("img2.png"));
    w->open_path(target);
    // open_path() may return before the picture is decoded; image checks are valid only after this
    // wait.
    QVERIFY(TA::settle(*w));
    QCOMPARE(names_of(TA::files(*w)), QStringList({"img1.png", "img2.png", "img10.png"}));
    QCOMPARE(TA::index(*w), 1);
    QCOMPARE(w->current_path(), QDir::toNativeSeparators(target));
    QCOMPARE(TA::folder(*w), QDir::toNativeSeparators(dir->path()));
    QVERIFY(!TA::image(*w).isNull());
    // Page 0 of the stack shows the picture, page 1 the list.
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img2.png"));

    // A relative path with "." and ".." resolves to the same file.
    QDir::setCurrent(dir->path());
    // There is no folder "sub", so the dots must be resolved in the text of the path before the
    // file system is asked.
    w->open_path(QStringLiteral("./sub/../img10.png"));
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 2);
}

// The two names differ only in case and the pictures in size, so the size tells which file was
// really decoded.
void TestViewing::exact_name_wins_over_folded() {
    test::write_image(dir->path(), QStringLiteral("a.png"), QSize(10, 10));
    const QString upper = test::write_image(dir->path(), QStringLiteral("A.png"), QSize(20, 20));
    // Where case is ignored, the second write replaces the first file and one entry is left, so
    // there is nothing to tell apart.
    if (QDir(dir->path()).entryList(QDir::Files).size() < 2)
        QSKIP("case-insensitive file system");
    w->open_path(upper);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), upper);
    QCOMPARE(TA::image(*w).size(), QSize(20, 20));
}

void TestViewing::find_path_fallback() {
    const QStringList listing = {"C:\\Pics\\a.png", "C:\\Pics\\photo.jpg", "C:\\Pics\\PHOTO.jpg"};
    // Index 1 would match too if case were ignored, and it comes earlier; the exact match at 2
    // still wins.
    QCOMPARE(find_path(listing, "C:\\Pics\\PHOTO.jpg"), 2); // exact first
    // Case and slash direction are both ignored here. Entries 1 and 2 both fit, and the first is
    // returned.
    QCOMPARE(find_path(listing, "c:/pics/Photo.JPG"), 1);   // folded fallback
    QCOMPARE(find_path(listing, "C:\\Pics\\missing.png"), -1);
}

void TestViewing::normalize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Lets expected paths be written once with forward slashes and compared in the platform's
    // form.
    const auto n = [](const char* p) { return QDir::toNativeSeparators(QString::fromLatin1(p)); };
#ifdef Q_OS_WIN
    // A trailing separator is dropped from ordinary paths, but without it "C:" would no longer
    // name the root.
    QTest::newRow("drive root keeps its separator") << "C:\\"
                                                    << "C:\\";
    QTest::newRow("nothing above a drive root") << "C:\\.."
                                                << "C:\\";
    QTest::newRow("forward slashes") << "C:/Pics//a/./b/"
                                     << "C:\\Pics\\a\\b";
    // The first ".." removes x; the second has nothing left to remove, because server and share
    // together form the root.
    QTest::newRow("share root") << "\\\\srv\\share\\x\\..\\.."
                                << "\\\\srv\\share\\";
#else
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("nothing above the root") << "/tmp/../.."
                                            << "/";
    QTest::newRow("dot-dot at the root") << "/../a"
                                         << "/a";
    // Empty parts, single dots and the trailing separator all disappear.
    QTest::newRow("separators and dots") << "/a//./b/c/" << n("/a/b/c");
    QTest::newRow("name with its dot-dot") << "/a/b/../c" << n("/a/c");
    // Only a part that is exactly ".." goes up one level; "..b" and ".c" are ordinary names.
    QTest::newRow("dots in names stay") << "/a/..b/.c" << n("/a/..b/.c");
#endif
    // A relative path is completed with the current directory, and ".." cancels x.
    QTest::newRow("relative") << "x/../y" << n(qPrintable(QDir::currentPath() + "/y"));
}

void TestViewing::normalize() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(normalize_path(path), expected);
}

// Opening a file that is no image opens its folder instead, at the first picture in sorted order.
// b.png is written first, so index 0 must come from sorting and not from creation order.
void TestViewing::unsupported_file_shows_first_image() {
    test::write_image(dir->path(), QStringLiteral("b.png"));
    test::write_image(dir->path(), QStringLiteral("a.png"));
    const QString txt = test::write_bytes(dir->path(), QStringLiteral("readme.txt"), "x");
    w->open_path(txt);
    QVERIFY(TA::settle(*w));
    QCOMPARE(names_of(TA::files(*w)), QStringList({"a.png", "b.png"}));
    QCOMPARE(TA::index(*w), 0);
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
}

void TestViewing::unsupported_file_in_folder_without_images() {
    const QString txt = test::write_bytes(dir->path(), QStringLiteral("readme.txt"), "x");
    w->open_path(txt);
    QVERIFY(TA::settle(*w));
    QVERIFY(TA::files(*w).isEmpty());
    // -1 is the position in an empty list. The window stays on the picture page and does not
    // switch to the list.
    QCOMPARE(TA::index(*w), -1);
    QVERIFY(!TA::view(*w)->has_image());
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
}

void TestViewing::folder_opens_list_mode() {
    w->open_path(dir->path());
    QVERIFY(TA::settle(*w));
    // An empty folder also leads to the list page.
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    QVERIFY(TA::files(*w).isEmpty());

    test::write_image(dir->path(), QStringLiteral("x.png"));
    // Folders named like images, one of them reached through a link: only the
    // file is an entry of the image list, so no step lands on a folder.
    QDir(dir->path()).mkdir(QStringLiteral("a-folder.png"));
    QVERIFY(QFile::link(QDir(dir->path()).filePath(QStringLiteral("a-folder.png")),
                        QDir(dir->path()).filePath(QStringLiteral("b-link.jpg"))));
    // Opening the folder that is already open reads it again, which is how x.png gets into the
    // list. Its picture is decoded although the list page is in front.
    w->open_path(dir->path());
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    QCOMPARE(names_of(TA::files(*w)), QStringList({"x.png"}));
    QCOMPARE(TA::index(*w), 0);
    QVERIFY(!TA::image(*w).isNull());
}

void TestViewing::missing_path_does_nothing() {
    test::write_image(dir->path(), QStringLiteral("a.png"));
    w->open_path(QDir(dir->path()).filePath(QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    // A picture is opened first so that there is a list and a position that the missing path could
    // disturb.
    const QStringList before = TA::files(*w);
    w->open_path(QDir(dir->path()).filePath(QStringLiteral("gone.png")));
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::files(*w), before);
    QCOMPARE(TA::index(*w), 0);
}

// An answerer without a path cancels the file dialog; one with a path chooses it. The inner blocks
// end each answerer's life before the next one starts.
void TestViewing::open_dialogs() {
    const QString a = test::write_image(dir->path(), QStringLiteral("a.png"));
    const QString b = test::write_image(dir->path(), QStringLiteral("b.png"));
    w->open_path(a);
    QVERIFY(TA::settle(*w));
    {
        test::ModalAnswerer cancel;
        w->open_dialog();
        QCOMPARE(cancel.dialogs.size(), 1);
        QCOMPARE(cancel.dialogs[0].title, QStringLiteral("이미지 열기"));
        QCOMPARE(cancel.dialogs[0].directory, TA::folder(*w));
        // ";;" is Qt's separator between the filters of one filter string.
        QCOMPARE(cancel.dialogs[0].filters,
                 open_dialog_filter(SUPPORTED()).split(QStringLiteral(";;")));
        QCOMPARE(w->current_path(), a); // cancelled: nothing changes
    }
    {
        test::ModalAnswerer choose(QMessageBox::Ok, b);
        w->open_dialog();
        // No wait is needed: the path is already current when open_dialog() returns, whether or
        // not the picture is decoded.
        QCOMPARE(w->current_path(), b);
        QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    }
    test::ModalAnswerer folder(QMessageBox::Ok, dir->path());
    w->open_folder_dialog();
    QCOMPARE(folder.dialog_titles(), QStringList{QStringLiteral("폴더 열기")});
    QCOMPARE(folder.dialogs[0].directory, TA::folder(*w));
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
}

void TestViewing::unlistable_folder_warns() {
    if (test::running_as_root())
        QSKIP("root lists every folder; permission bits cannot make one unlistable");
    test::write_image(dir->path(), QStringLiteral("a.png"));
    w->open_path(QDir(dir->path()).filePath(QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    // Named like markup: the warning must show the name as it is.
    const QString locked = QDir(dir->path()).filePath(QStringLiteral("<b>locked"));
    QDir().mkdir(locked);
    // Without the read permission a folder cannot be listed, though it still exists and can be
    // opened as a path.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    {
        test::ModalAnswerer answerer;
        w->open_path(locked);
        QVERIFY(TA::settle(*w));
        // Restored before the checks, because a failing QCOMPARE leaves the function at once and
        // cleanup() would then have to delete a locked folder.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(answerer.box_titles(), QStringList{QString::fromLatin1(APP_NAME)});
        QCOMPARE(answerer.box_texts(),
                 QStringList{QDir::toNativeSeparators(locked) + "\n" + qt_error_string(EACCES)});
        // Gives the text as the box renders it in its format. If "<b>" were taken for a tag it
        // would vanish from the result, and the two would differ.
        QCOMPARE(test::text_as_shown(answerer.boxes.first().text, answerer.boxes.first().format),
                 answerer.boxes.first().text);
    }
    // The current folder has moved to the locked one, while the list, the position and the picture
    // are still those of the folder before.
    QCOMPARE(TA::folder(*w), QDir::toNativeSeparators(locked));
    QCOMPARE(names_of(TA::files(*w)), QStringList({"a.png"}));
    QCOMPARE(TA::index(*w), 0);
    QVERIFY(TA::view(*w)->has_image());
}

// With five files the positions are 0 to 4. step() wraps, from 4 to 0 and from 0 back to 4,
// whereas load_index() clamps: 99 becomes 4 and -3 becomes 0.
void TestViewing::step_wraps_and_load_clamps() {
    for (int i = 1; i <= 5; ++i)
        test::write_image(dir->path(), QStringLiteral("p%1.png").arg(i));
    w->open_path(QDir(dir->path()).filePath(QStringLiteral("p5.png")));
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 4);
    w->step(1);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 0);
    w->step(-1);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 4);
    w->load_index(99);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 4);
    w->load_index(-3);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - p1.png"));
}

// The picture left behind is kept for going back; it must be kept under its own
// name, not under the new folder's file at the old position.
void TestViewing::other_folder_shows_its_own_pictures() {
    const QString a = QDir(dir->path()).filePath(QStringLiteral("a"));
    const QString b = QDir(dir->path()).filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    // The new pictures are the larger, so the read-ahead budget keeps the old one.
    test::write_image(a, QStringLiteral("a1.png"), QSize(20, 10), Qt::red);
    const QString a2 = test::write_image(a, QStringLiteral("a2.png"), QSize(20, 10), Qt::red);
    const QString b1 = test::write_image(b, QStringLiteral("b1.png"), QSize(40, 30), Qt::blue);
    test::write_image(b, QStringLiteral("b2.png"), QSize(40, 30), Qt::green);
    // Starts at position 1 on purpose, since that is also the position of b2.png in the other
    // folder.
    w->open_path(a2);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 1);
    w->open_path(b1);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::image(*w).pixelColor(0, 0), QColor(Qt::blue));
    // If the red 20 x 10 picture had been filed under the new list's position 1, it would appear
    // here in place of the green 40 x 30 one.
    w->step(1);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - b2.png"));
    QCOMPARE(TA::image(*w).size(), QSize(40, 30));
    QCOMPARE(TA::image(*w).pixelColor(0, 0), QColor(Qt::green));
}

void TestViewing::corrupt_file_reports_and_moves_on() {
    test::write_image(dir->path(), QStringLiteral("a.png"));
    const QString bad = test::write_bytes(dir->path(), QStringLiteral("b.png"), "not a png at all");
    w->open_path(bad);
    QVERIFY(TA::settle(*w));
    // A file that cannot be decoded keeps its place in the list and stays current, so stepping on
    // from it works.
    QCOMPARE(TA::index(*w), 1);
    QVERIFY(TA::image(*w).isNull());
    QVERIFY(!TA::view(*w)->has_image());
    // The expected reason comes from a reader of the test's own, so the comparison does not depend
    // on Qt's wording or language.
    QImageReader reader(bad);
    reader.read();
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("열 수 없음: ") + reader.errorString());
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - b.png"));
    w->step(1);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 0);
    QVERIFY(!TA::image(*w).isNull());
    // The failure belonged to the file left behind.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void TestViewing::unreadable_file_gives_system_reason() {
#ifdef Q_OS_UNIX
    const QString locked = test::write_image(dir->path(), QStringLiteral("locked.png"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // Has to be in place before the window starts decoding, and stays until the test ends. If it
    // could not take effect, the locked file would simply open, hence the skip.
    const test::PermissionBitsApply bits;
    if (!bits.active())
        QSKIP("root could not give up overriding permission bits");
    // Decodes run in threads the window starts from here on, which inherit this
    // thread's capabilities.
    w->open_path(locked);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), locked);
    QVERIFY(TA::image(*w).isNull());
    // The reason is the system's text for a denied access, unlike the corrupt file, where the
    // reader's own message is expected.
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("열 수 없음: ") + qt_error_string(EACCES));
    // A file that has gone is still reported as not found.
    const QString gone = test::write_image(dir->path(), QStringLiteral("gone.png"));
    w->open_path(gone);
    QVERIFY(TA::settle(*w));
    QFile::remove(gone);
    // The file had to be opened while it existed to get into the list. It is already the current
    // picture, so this call must read it afresh to notice the loss.
    w->load_index(int(TA::files(*w).indexOf(gone)), true);
    QVERIFY(TA::settle(*w));
    QImageReader missing(gone);
    missing.read();
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("열 수 없음: ") + missing.errorString());
#else
    QSKIP("permission bits do not lock a file here");
#endif
}

void TestViewing::file_name_of_splits_at_platform_separators_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("slash") << "/pics/a.png"
                           << "a.png";
    // Without a separator the whole string is the name.
    QTest::newRow("bare name") << "a.png"
                               << "a.png";
#ifdef Q_OS_WIN
    QTest::newRow("backslash") << "C:\\pics\\a.png"
                               << "a.png";
    QTest::newRow("mixed") << "C:\\pics/sub\\a.png"
                           << "a.png";
#else
    // A backslash is an ordinary character of a name here.
    QTest::newRow("backslash in the name") << "/pics/back\\slash.png"
                                           << "back\\slash.png";
    QTest::newRow("only a backslash") << "back\\slash.png"
                                      << "back\\slash.png";
#endif
}

void TestViewing::file_name_of_splits_at_platform_separators() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(file_name_of(path), name);
}

void TestViewing::backslash_in_a_file_name() {
#ifdef Q_OS_WIN
    QSKIP("a backslash separates folders here");
#else
    const QString odd = test::write_image(dir->path(), QStringLiteral("back\\slash.png"));
    // A decoy: splitting the first name at its backslash would give exactly "slash.png".
    test::write_image(dir->path(), QStringLiteral("slash.png"));
    w->open_path(odd);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), odd);
    QVERIFY(!TA::image(*w).isNull());
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - back\\slash.png"));
    QVERIFY(is_image(odd));
#endif
}

void TestViewing::fifo_is_not_decoded() {
#ifdef Q_OS_UNIX
    test::write_image(dir->path(), QStringLiteral("a.png"));
    const QString fifo = QDir(dir->path()).filePath(QStringLiteral("b.png"));
    // Mode 0600 lets the owner read it, so a refusal cannot come from the permissions. The FIFO is
    // still listed, after a.png, at index 1.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Would block forever inside the decoder if it were opened.
    w->open_path(QDir::toNativeSeparators(fifo));
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 1);
    QVERIFY(TA::image(*w).isNull());
    // Only the prefix is compared; the reason after it may be worded freely.
    QVERIFY(w->statusBar()->currentMessage().startsWith(QStringLiteral("열 수 없음: ")));
#else
    QSKIP("no FIFOs here");
#endif
}

void TestViewing::animation_plays() {
    QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/two_frames.gif"),
                QDir(dir->path()).filePath(QStringLiteral("anim.gif")));
    w->open_path(QDir(dir->path()).filePath(QStringLiteral("anim.gif")));
    QVERIFY(TA::settle(*w));
    QVERIFY(TA::movie(*w));
    QCOMPARE(TA::movie(*w)->state(), QMovie::Running);
    QCOMPARE(TA::image(*w).size(), QSize(2, 2));
    // Noted before the frames change, to show further down that a new frame does not alter the
    // zoom.
    const double scale = TA::view(*w)->scale_factor();
    // The frames alternate red and blue; the working image follows them.
    QTRY_COMPARE(TA::image(*w).pixelColor(0, 0), QColor(Qt::blue));
    // QTRY_COMPARE keeps the event loop running until the value fits or time runs out. Red after
    // blue needs the movie to move on, so a still picture could not pass both lines.
    QTRY_COMPARE(TA::image(*w).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(TA::view(*w)->scale_factor(), scale);
    // A QPointer turns null when its object is destroyed. The window lets go of the movie at once,
    // but the object itself may be deleted later by the event loop, hence the retry below.
    QPointer<QMovie> old = TA::movie(*w);
    TA::_clear_image(*w);
    QVERIFY(!TA::movie(*w));
    QTRY_VERIFY(old.isNull());
}

void TestViewing::large_photo_opens_absurd_header_refused() {
    // 6000 x 6000 with alpha decodes to 144 MB, over Qt's own 128 MB limit.
    const QString big =
        test::write_bytes(dir->path(), QStringLiteral("big.png"), make_png(6000, 6000, true));
    {
        const int ours = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(128);
        // Must be set before the read that causes the warning. The test also fails if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "exceeds the current allocation limit")));
        // Proves that the picture really exceeds the lower limit: 6000 x 6000 x 4 bytes is about
        // 137 units of 2^20 bytes, against 128. Otherwise the successful read below would show
        // nothing.
        const bool refused = QImageReader(big).read().isNull();
        // The limit is process-wide, so it is put back before the check, which returns from the
        // function on failure.
        QImageReader::setAllocationLimit(ours);
        QVERIFY(refused);
    }
    QImageReader reader(big);
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(6000, 6000));

    // At four bytes per pixel, 60000 x 60000 would need 14.4 GB, while the file holds one row of
    // 180,001 bytes before compression.
    const QString absurd =
        test::write_bytes(dir->path(), QStringLiteral("huge.png"), make_png(60000, 60000, false));
    // Refused by the limit from the header, before any pixel memory is taken; the
    // short data would make a decode fail as well.
    QImageReader probe(absurd);
    // A non-empty text means refusal and gives the reason.
    QVERIFY(!decode_refusal(probe).isEmpty());
    w->open_path(absurd);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), absurd);
    QVERIFY(TA::image(*w).isNull());
    QVERIFY(w->statusBar()->currentMessage().startsWith(QStringLiteral("열 수 없음: ")));
}

void TestViewing::start_up_helpers() {
    // Words starting with dashes are left out whether they are known options or not; the rest keep
    // their order.
    QCOMPARE(path_arguments({"--tray", "a.png", "--weird", "b.png"}),
             QStringList({"a.png", "b.png"}));
    configure_application(*qApp);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Tavrik Glimra"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.0.0"));
    // Closing the last window must not end the program, which can go on living in the tray.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(QApplication::font().family(), QStringLiteral("Malgun Gothic"));
#ifndef Q_OS_WIN
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tavrik-glimra"));
#endif
    QVERIFY(install_qt_translation(*qApp));
    // "QPlatformTheme" is the context Qt uses for its standard button texts, so a Korean result
    // shows that Qt's own translation is loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
}

// QApplication removes options it knows, such as -reverse and -style with its value, from the
// arguments it is given. The full list must come back here, x.png after -style included.
void TestViewing::process_arguments_keep_qt_options() {
#ifdef Q_OS_WIN
    QSKIP("the arguments come from the process's own command line here");
#else
    // These arrays own the bytes that argv points into, so they must outlive the call. The last
    // word is in the local encoding, as a system would pass it, and its space must not split it.
    QByteArray words[] = {"tavrik-glimra", "-reverse", "-style",
                          "x.png",         "--tray",   QStringLiteral("사진 1.png").toLocal8Bit()};
    // The extra, zeroed slot is the null pointer that ends argv in a real main().
    char* argv[std::size(words) + 1] = {};
    for (size_t i = 0; i < std::size(words); ++i)
        argv[i] = words[i].data();
    QCOMPARE(process_arguments(int(std::size(words)), argv),
             QStringList({"tavrik-glimra", "-reverse", "-style", "x.png", "--tray",
                          QStringLiteral("사진 1.png")}));
#endif
}

GLIMRA_TEST_MAIN(TestViewing)
#include "test_viewing.moc"

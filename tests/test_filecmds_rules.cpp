// The pure rules of the file commands and the platform's file services.
#include "test_support.h"

#include "app/texts.h"
#include "filecmds/capture_files.h"
#include "filecmds/file_texts.h"
#include "filecmds/rename_rules.h"
#include "integration/platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QUrl>

#include <cerrno>

using namespace glimra;

namespace {

// Gives the same empty array for an unreadable file as for an empty one. The checks below compare
// with contents that are not empty, so a file that has vanished still fails them.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed too, so a leftover dot file counts as something left behind. Sorting
// by name lets the result be compared directly with a fixed list, and an empty folder gives an
// empty list.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Catches what QDesktopServices::openUrl would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt keeps one handler per URL scheme for the whole process and calls it by method name, which
    // is why open must be a slot spelled exactly like this string.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler must go before the object does, or a later openUrl call in another test would
    // reach a destroyed receiver.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data only supplies rows,
// and the slot of the same name without the ending runs once per row.
class TestFilecmdsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamed_file_name_data();
    void renamed_file_name();
    void is_plain_file_name_data();
    void is_plain_file_name();
    void delete_question_data();
    void delete_question();
    void group_thousands_data();
    void group_thousands();
    void capture_file_name();
    void write_capture_never_overwrites();
    void write_capture_writes_nothing_on_failure();
    void trash_on_a_fresh_account_data();
    void trash_on_a_fresh_account();
    void trash_reports_what_stayed();
    void rename_file_refuses_without_replacing();
    void reveal_asks_the_file_manager();
    void reveal_without_file_manager_opens_the_folder();
};

// An empty result stands for "nothing to rename". It is expected for blank answers and for a stem
// that did not change.
void TestFilecmdsRules::renamed_file_name_data() {
    QTest::addColumn<QString>("old_name");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    QTest::newRow("new stem keeps the extension") << "photo.jpg"
                                                  << "photo2"
                                                  << "photo2.jpg";
    QTest::newRow("own extension wins") << "photo.jpg"
                                        << "photo2.png"
                                        << "photo2.png";
    QTest::newRow("unchanged stem") << "photo.jpg"
                                    << "photo"
                                    << "";
    // Trimming comes before the comparison: "  photo\t" becomes "photo", which equals the old
    // stem, so the result is empty and not "photo.jpg".
    QTest::newRow("unchanged after trimming") << "photo.jpg"
                                              << "  photo\t"
                                              << "";
    QTest::newRow("blanks only") << "photo.jpg"
                                 << "   "
                                 << "";
    QTest::newRow("empty") << "photo.jpg"
                           << ""
                           << "";
    QTest::newRow("trimmed") << "photo.jpg"
                             << " holiday "
                             << "holiday.jpg";
    QTest::newRow("letter case is a change") << "photo.jpg"
                                             << "PHOTO"
                                             << "PHOTO.jpg";
    // An answer with an extension of its own comes back as typed, even when it equals the old
    // name. An empty result is therefore not the only sign of an unchanged name; the caller can
    // also receive the old name itself.
    QTest::newRow("full old name") << "photo.jpg"
                                   << "photo.jpg"
                                   << "photo.jpg";
    // Only the part from the last dot counts as the extension: "a.tar.gz" splits into "a.tar" and
    // ".gz", so "b" becomes "b.gz" and not "b.tar.gz".
    QTest::newRow("last dot only") << "a.tar.gz"
                                   << "b"
                                   << "b.gz";
    // The comparison with the old stem has to win over the rule that an answer keeps its own
    // extension. Otherwise ".tar" would be taken for an extension and the result would be "a.tar".
    QTest::newRow("stem with a dot") << "a.tar.gz"
                                     << "a.tar"
                                     << "";
    // The whole of ".hidden" is the stem, so there is no extension to carry over to the new name.
    QTest::newRow("leading dot is no extension") << ".hidden"
                                                 << "shown"
                                                 << "shown";
    // Were "..x" split at its last dot, ".x" would pass for an extension of its own and ".jpg"
    // would be lost.
    QTest::newRow("answer of dots keeps old extension") << "photo.jpg"
                                                        << "..x"
                                                        << "..x.jpg";
    QTest::newRow("no old extension") << "README"
                                      << "notes"
                                      << "notes";
    QTest::newRow("korean") << "사진.jpg"
                            << "여름 사진"
                            << "여름 사진.jpg";
}

void TestFilecmdsRules::renamed_file_name() {
    QFETCH(QString, old_name);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QCOMPARE(glimra::renamed_file_name(old_name, answer), result);
}

// A plain name is one that stays in the same folder when joined to it. Separators and the two
// folder names "." and ".." are refused, while other names made of or starting with dots are
// allowed.
void TestFilecmdsRules::is_plain_file_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << "photo2.jpg" << true;
    QTest::newRow("korean with blanks") << "여름 사진.jpg" << true;
    QTest::newRow("dots around a stem") << "..x.jpg" << true;
    QTest::newRow("only dots beyond two") << "..." << true;
    QTest::newRow("into a sub-folder") << "sub/x.jpg" << false;
    QTest::newRow("into the parent") << "../x.jpg" << false;
    QTest::newRow("absolute") << "/tmp/x.jpg" << false;
    QTest::newRow("trailing separator") << "x/" << false;
    QTest::newRow("the folder itself") << "." << false;
    QTest::newRow("the parent itself") << ".." << false;
    QTest::newRow("empty") << "" << false;
    // Joined from pieces so that the NUL really ends up inside the QString. A single char literal
    // would be cut off at the NUL when converted, leaving just "a".
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.jpg") << false;
#ifdef Q_OS_WIN
    QTest::newRow("backslash") << "sub\\x.jpg" << false;
    // No separator appears here, yet on Windows the name means x.jpg in the current folder of
    // drive C, so it can lead out of the folder.
    QTest::newRow("drive") << "C:x.jpg" << false;
    // On NTFS a colon after a file name selects an alternate data stream of that file instead of
    // naming a new file.
    QTest::newRow("stream") << "x.jpg:hidden" << false;
#else
    // Outside Windows a backslash is an ordinary character of a name.
    QTest::newRow("backslash") << "sub\\x.jpg" << true;
#endif
}

void TestFilecmdsRules::is_plain_file_name() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(glimra::is_plain_file_name(name), plain);
}

// A single file is named without its folder, and several files are only counted. In the last row
// the files come from two folders, /p and /q, and still count together as 3.
void TestFilecmdsRules::delete_question_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QStringList{"/p/사진.jpg"} << "'사진.jpg' 파일을 휴지통으로 보낼까요?";
    QTest::newRow("two") << QStringList{"/p/a.png", "/p/b.png"}
                         << "2개 파일을 휴지통으로 보낼까요?";
    QTest::newRow("three") << QStringList{"/p/a.png", "/p/b.png", "/q/c.png"}
                           << "3개 파일을 휴지통으로 보낼까요?";
}

void TestFilecmdsRules::delete_question() {
    QFETCH(QStringList, paths);
    QFETCH(QString, text);
    QCOMPARE(glimra::delete_question(paths), text);
}

void TestFilecmdsRules::group_thousands_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1,000";
    QTest::newRow("123456") << qint64(123456) << "123,456";
    QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    // 5 x 1024 x 1024 x 1024 = 5,368,709,120 does not fit into 32 bits, so this row fails if the
    // number is narrowed to an int on the way.
    QTest::newRow("5 GiB") << qint64(5368709120) << "5,368,709,120";
}

void TestFilecmdsRules::group_thousands() {
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(glimra::group_thousands(n), text);
}

void TestFilecmdsRules::capture_file_name() {
    // The 999 milliseconds must be cut off, not rounded: the name ends in 03 and not in 04. The
    // single digits of month, day and time also show that each part is padded to two.
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3, 999));
    QCOMPARE(glimra::capture_file_name(when), QStringLiteral("20250307_090503.png"));
    QCOMPARE(glimra::capture_file_name(when, 2), QStringLiteral("20250307_090503_2.png"));
    QCOMPARE(glimra::capture_file_name(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), 3),
             QStringLiteral("20251231_235959_3.png"));
}

// Three captures with one and the same time force the name to collide. The first gets the bare
// name, and the later ones count upwards from _2.
void TestFilecmdsRules::write_capture_never_overwrites() {
    QTemporaryDir dir;
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 3));
    QPixmap red(8, 6), blue(8, 6);
    red.fill(Qt::red);
    blue.fill(Qt::blue);

    const QString first = write_capture(red, dir.path(), when);
    QCOMPARE(first, QDir::toNativeSeparators(dir.filePath(QStringLiteral("20250307_090503.png"))));
    // Read before the second capture is written, so the comparison further down would notice if
    // that capture had touched the first file.
    const QByteArray first_bytes = bytes_of(first);
    const QString second = write_capture(blue, dir.path(), when);
    QCOMPARE(second,
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("20250307_090503_2.png"))));
    const QString third = write_capture(blue, dir.path(), when);
    QVERIFY(third.endsWith(QStringLiteral("20250307_090503_3.png")));

    QCOMPARE(bytes_of(first), first_bytes);
    QCOMPARE(QImage(first).pixel(0, 0), QColor(Qt::red).rgb());
    QCOMPARE(QImage(second).pixel(0, 0), QColor(Qt::blue).rgb());
    QCOMPARE(QImage(second).size(), QSize(8, 6));
}

// An empty return value is the only sign of failure checked here. Each failure must also leave the
// folder without any new entry.
void TestFilecmdsRules::write_capture_writes_nothing_on_failure() {
    QTemporaryDir dir;
    const QDateTime when = QDateTime::currentDateTime();
    QCOMPARE(write_capture(QPixmap(), dir.path(), when), QString());
    QVERIFY(entries(dir.path()).isEmpty());

    QPixmap shot(8, 6);
    shot.fill(Qt::green);
    // The target folder does not exist and is not created for the capture. On Unix the last check
    // of the parent folder would also reveal a folder named "missing".
    QCOMPARE(write_capture(shot, dir.filePath(QStringLiteral("missing")), when), QString());
#ifdef Q_OS_UNIX
    // A full disk: the half-written file must not stay behind.
    QPixmap big(400, 300);
    // The varied pixels keep the PNG well above the limit of 1024 bytes set below. A picture of
    // one colour could compress to less than that, and the write would then succeed.
    QImage noise(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
    big = QPixmap::fromImage(noise);
    {
        test::FileSizeLimit limit(1024);
        // Without this check, a limit that did not take hold would show up as a capture that
        // wrongly succeeded.
        QVERIFY(limit.active());
        QCOMPARE(write_capture(big, dir.path(), when), QString());
    }
    QVERIFY(entries(dir.path()).isEmpty());
#endif
}

// In the first row the data folder does not exist and has to be made on the way. In the second a
// plain file occupies the name Trash, so moving must fail and leave the picture where it is.
void TestFilecmdsRules::trash_on_a_fresh_account_data() {
    QTest::addColumn<bool>("trash_is_a_file");
    QTest::newRow("no data folder yet") << false;
    QTest::newRow("Trash is not a folder") << true;
}

void TestFilecmdsRules::trash_on_a_fresh_account() {
#ifdef Q_OS_WIN
    QSKIP("the freedesktop trash only");
#else
    QFETCH(bool, trash_is_a_file);
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("home/.local/share"));
    const QString work = root.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    if (trash_is_a_file) {
        QVERIFY(QDir().mkpath(data));
        test::write_bytes(data, QStringLiteral("Trash"), "not a folder");
    }
    const QString file = test::write_image(root.path(), QStringLiteral("사진 1.png"));

    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore step relies on that difference to put back exactly the earlier state.
    const QByteArray old_data_home = qgetenv("XDG_DATA_HOME");
    const QString old_cwd = QDir::currentPath();
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    QDir::setCurrent(work);
    const bool moved = move_to_trash(file);
    // Folder and environment are put back before the first check, because a failing check returns
    // from the function at once and would leave the changed state to the tests that follow.
    QDir::setCurrent(old_cwd);
    if (old_data_home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", old_data_home);

    // Qt's own fallback puts the file into the working folder; it must never go there.
    QVERIFY(entries(work).isEmpty());
    // "home" is expected in both rows: the test makes it in the second, and moving to the trash
    // makes it in the first. The Korean name sorts after the Latin ones.
    const QStringList left =
        trash_is_a_file ? QStringList{"home", "work", "사진 1.png"} : QStringList{"home", "work"};
    QCOMPARE(entries(root.path()), left);
    QCOMPARE(moved, !trash_is_a_file);
    QCOMPARE(QFileInfo::exists(file), trash_is_a_file);
    if (!trash_is_a_file) {
        // The freedesktop trash keeps two entries per item: the file itself under files, and a
        // record of the same name plus .trashinfo under info.
        QCOMPARE(entries(data + QStringLiteral("/Trash/files")), QStringList{"사진 1.png"});
        QCOMPARE(entries(data + QStringLiteral("/Trash/info")),
                 QStringList{"사진 1.png.trashinfo"});
    }
#endif
}

void TestFilecmdsRules::trash_reports_what_stayed() {
    QTemporaryDir root;
    QVERIFY(!move_to_trash(root.filePath(QStringLiteral("never-there.png"))));
}

// rename_file returns an error when it fails and no value when it succeeds. After each refusal the
// contents are read again, to show that neither source nor target has changed.
void TestFilecmdsRules::rename_file_refuses_without_replacing() {
    QTemporaryDir dir;
    const QString a = test::write_bytes(dir.path(), QStringLiteral("a.png"), "first");
    const QString b = test::write_bytes(dir.path(), QStringLiteral("b.png"), "second");

    const auto taken = rename_file(a, b);
    QVERIFY(taken.has_value());
    QVERIFY(!taken->message.isEmpty());
    QCOMPARE(bytes_of(a), QByteArray("first"));
    QCOMPARE(bytes_of(b), QByteArray("second"));

    // 300 letters and ".png" make a name of 304 bytes, more than the 255 that common file systems
    // allow for one name.
    const QString too_long = dir.filePath(QString(300, QLatin1Char('x')) + QStringLiteral(".png"));
    const auto refused = rename_file(a, too_long);
    QVERIFY(refused.has_value());
    QVERIFY(!refused->message.isEmpty());
#ifdef Q_OS_UNIX
    QCOMPARE(refused->code, ENAMETOOLONG);
    QCOMPARE(refused->message, qt_error_string(ENAMETOOLONG));
#endif
    QCOMPARE(bytes_of(a), QByteArray("first"));

    const QString c = dir.filePath(QStringLiteral("c.png"));
    // The source has been through two refused renames by now and must still be movable under its
    // old name.
    QVERIFY(!rename_file(a, c).has_value());
    QVERIFY(!QFileInfo::exists(a));
    QCOMPARE(bytes_of(c), QByteArray("first"));
}

void TestFilecmdsRules::reveal_asks_the_file_manager() {
#ifdef Q_OS_WIN
    QSKIP("Explorer is started instead");
#else
    test::FileManagerStandIn manager;
    if (!manager.registered())
        QSKIP("needs a session bus of our own (scripts/run-tests.sh starts one)");
    UrlCatcher catcher;
    QTemporaryDir dir;
    // The name has a blank, Korean letters and a '#'. In a URL the '#' has to be written as %23,
    // or the rest of the name would be read as a fragment.
    const QString file = test::write_image(dir.path(), QStringLiteral("여름 #1.png"));
    reveal_file(file);
    QTRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    QVERIFY(manager.shown.first().startsWith(QStringLiteral("file:///")));
    // Once the file manager has taken the request, the folder must not be opened a second time
    // through the desktop's URL handler.
    QVERIFY(catcher.opened.isEmpty());
#endif
}

void TestFilecmdsRules::reveal_without_file_manager_opens_the_folder() {
#ifdef Q_OS_WIN
    QSKIP("Explorer is started instead");
#else
    UrlCatcher catcher;
    QTemporaryDir dir;
    const QString file = test::write_image(dir.path(), QStringLiteral("a.png"));
    reveal_file(file);
    QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
#endif
}

GLIMRA_TEST_MAIN(TestFilecmdsRules)
#include "test_filecmds_rules.moc"

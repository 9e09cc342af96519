/*
 * Runs the platform layer against the real system: folder listings with their entry kinds and
 * error texts, the backing store made before a window is shown, the guess whether Qt will run on
 * X11, and the set of cores a helper thread may use. Most cases build the real thing, such as a
 * pipe, a locked folder or a thread with its own core mask, and compare what the system then
 * reports. The X11 guess is fed from a table instead. What a system or user cannot show is
 * skipped.
 */
#include "test_support.h"

#include "integration/platform.h"

#include <QBackingStore>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <sched.h>
#include <thread>
#endif

using namespace glimra;

namespace {

// Sorts by name because the order of a listing is not part of what is tested. The expected lists
// have to be sorted the same way.
QStringList names_of_kind(const FolderListing& listing, EntryKind kind) {
    QStringList names;
    for (const FolderEntry& e : listing.entries)
        if (e.kind == kind)
            names << e.name;
    names.sort();
    return names;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entries_carry_their_kind();
    void failures_carry_the_system_text_data();
    void failures_carry_the_system_text();
    void first_frame_memory_is_made_ahead_without_writing_it();
    void x11_platform_expected_data();
    void x11_platform_expected();
    void a_helper_leaves_its_makers_core_and_gets_all_back();

private:
    QTemporaryDir tmp;
};

void TestPlatform::entries_carry_their_kind() {
    const QString dir = tmp.filePath("kinds");
    QVERIFY(QDir().mkpath(dir + "/sub"));
    QVERIFY(QDir().mkpath(dir + "/.hidden"));
    test::write_bytes(dir, "a.png", "x");
    test::write_bytes(dir, ".dot", "x");
    // Hidden names are expected like others. The lists are written in sorted order, since the
    // sorting below is compiled on Unix only.
    QStringList files{".dot", "a.png"}, folders{".hidden", "sub"}, others;
#ifdef Q_OS_UNIX
    // Links count as what they lead to; special files and dangling links are
    // nothing to open.
    QVERIFY(QFile::link(dir + "/a.png", dir + "/link.png"));
    QVERIFY(QFile::link(dir + "/sub", dir + "/linked_sub"));
    QVERIFY(QFile::link(dir + "/gone", dir + "/dangling.png"));
    // A pipe has a name like an image's, so the kind cannot come from the name. Opening it to read
    // would block while nobody writes to it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + "/pipe.png").constData(), 0600), 0);
    QVERIFY(QFile::link(dir + "/pipe.png", dir + "/to-pipe.png"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir + "/to-device.png"));
    files << "link.png";
    folders << "linked_sub";
    others << "dangling.png"
           << "pipe.png"
           << "to-pipe.png"
           << "to-device.png";
    files.sort();
    folders.sort();
    others.sort();
#endif
    const FolderListing listing = list_folder(dir);
    QCOMPARE(listing.error, QString());
    QCOMPARE(names_of_kind(listing, EntryKind::File), files);
    QCOMPARE(names_of_kind(listing, EntryKind::Folder), folders);
    QCOMPARE(names_of_kind(listing, EntryKind::Other), others);
    // The three comparisons above would miss an entry of some further kind; the total does not.
    QCOMPARE(listing.entries.size(), files.size() + folders.size() + others.size());
}

void TestPlatform::failures_carry_the_system_text_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << "missing" << int(ENOENT);
#ifdef Q_OS_UNIX
    QTest::newRow("a file, not a folder") << "plain" << int(ENOTDIR);
    QTest::newRow("no read permission") << "locked" << int(EACCES);
#endif
}

void TestPlatform::failures_carry_the_system_text() {
    QFETCH(QString, name);
    QFETCH(int, code);
#ifdef Q_OS_WIN
    QSKIP("the Windows codes differ from errno");
#endif
    // Permission bits do not stop root, so the listing would succeed and no EACCES could be seen.
    if (name == "locked" && test::running_as_root())
        QSKIP("root lists every folder");
    const QString path = tmp.filePath(name);
    if (name == "plain")
        test::write_bytes(tmp.path(), name, "x");
    if (name == "locked") {
        QVERIFY(QDir().mkpath(path));
        test::write_bytes(path, "a.png", "x");
        // Write alone takes away the read bit that listing needs. The file inside makes sure that
        // an empty result comes from the failure and not from an empty folder.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    const FolderListing listing = list_folder(path);
    // Given back before the checks: a failing check returns at once, and the temporary folder
    // could then not be cleared away.
    if (name == "locked")
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    // The expected text is built from the errno value, so the test holds in whatever language the
    // system answers.
    QCOMPARE(listing.error, qt_error_string(code));
    QVERIFY(listing.entries.isEmpty());
}

namespace {

// Notes that a paint event has come and lets it through; returning true would swallow the paint
// itself.
struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        seen = seen || e->type() == QEvent::Paint;
        return false;
    }
};

// Null when the window has no backing store yet or when the store does not paint into a QImage.
// The image still belongs to the store.
const QImage* store_image(QWidget& w) {
    return w.backingStore() ? dynamic_cast<const QImage*>(w.backingStore()->paintDevice())
                            : nullptr;
}

} // namespace

// Follows one block of memory through three steps: it is made while the window is hidden, it keeps
// its pixels when preparation runs again, and the first real paint goes into it.
void TestPlatform::first_frame_memory_is_made_ahead_without_writing_it() {
    QWidget w;
    w.resize(640, 400);
    // A thread that is not joinable means that no work was started, which is a valid answer on
    // some systems.
    std::jthread prepared = prepare_first_frame(w);
    if (!prepared.joinable())
        QSKIP("nothing is made ahead on this system");
    prepared.join();
    QVERIFY(!w.isVisible());
    QVERIFY(w.windowHandle());
    QCOMPARE(w.backingStore()->size(), w.size());
    const QImage* image = store_image(w);
    QVERIFY(image && !image->isNull());

    // What is in the memory when the pages are faulted in stays there: the
    // first paint may already be under way.
    QBackingStore* store = w.backingStore();
    // Paints a known colour by hand, in place of a first paint that overtakes the helper. Had the
    // second preparation cleared or written the pages, the colour would be gone.
    store->beginPaint(QRegion(w.rect()));
    QPainter(store->paintDevice()).fillRect(w.rect(), QColor(12, 34, 56));
    store->endPaint();
    prepare_first_frame(w).join();
    // Takes size and format from the store's image, so the comparison can fail on pixels only.
    QImage filled(image->size(), image->format());
    filled.fill(QColor(12, 34, 56));
    QVERIFY(*image == filled);

    // The first paint uses that very memory rather than making the store anew.
    const uchar* bits = image->constBits();
    PaintSeen paint;
    w.installEventFilter(&paint);
    w.show();
    QTRY_VERIFY(paint.seen);
    // The address shows whether the store was made anew. constBits is used on both sides because
    // bits could detach the image and give a new address.
    QCOMPARE(store_image(w)->constBits(), bits);
}

// A platform that was asked for decides alone: "xcb" gives true even in a Wayland session,
// "offscreen" gives false even in an X11 one. With none asked for, a display is needed and any
// sign of Wayland, its display or the session type, makes the answer false.
void TestPlatform::x11_platform_expected_data() {
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11 session") << QByteArray() << QByteArray() << QByteArray("x11")
                                 << QByteArray(":0") << true;
    QTest::newRow("display alone")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray(":1") << true;
    QTest::newRow("no display") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                << false;
    QTest::newRow("Wayland with Xwayland") << QByteArray() << QByteArray("wayland-0")
                                           << QByteArray("wayland") << QByteArray(":0") << false;
    QTest::newRow("Wayland session type alone")
        << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray(":0") << false;
    QTest::newRow("xcb asked for in Wayland") << QByteArray("xcb") << QByteArray("wayland-0")
                                              << QByteArray("wayland") << QByteArray(":0") << true;
    // The part after the colon is options, not name. No display is set here, and the answer is
    // still true.
    QTest::newRow("xcb with options")
        << QByteArray("xcb:nograb") << QByteArray() << QByteArray() << QByteArray() << true;
    QTest::newRow("offscreen asked for") << QByteArray("offscreen") << QByteArray()
                                         << QByteArray("x11") << QByteArray(":0") << false;
    // In a list the first name counts, though xcb would be tried next.
    QTest::newRow("wayland first, xcb second")
        << QByteArray("wayland;xcb") << QByteArray() << QByteArray() << QByteArray(":0") << false;
}

void TestPlatform::x11_platform_expected() {
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, display);
    QFETCH(bool, expected);
    QCOMPARE(glimra::x11_platform_expected(qpa, wayland, session, display), expected);
}

void TestPlatform::a_helper_leaves_its_makers_core_and_gets_all_back() {
#ifdef Q_OS_LINUX
    cpu_set_t all;
    CPU_ZERO(&all);
    QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        QSKIP("the process may use one core only");
    // Looks for the lowest core the process may use, since core 0 can be barred to it.
    int first = -1;
    for (int c = 0; c < CPU_SETSIZE && first < 0; ++c)
        if (CPU_ISSET(c, &all))
            first = c;

    // The masks are only gathered on the thread and are checked after the join, because a failing
    // check inside the lambda would merely leave the lambda.
    struct Seen {
        cpu_set_t after_leave, after_unknown, after_return, only, after_leaving_only;
    } seen{};
    // On a thread of its own: the test's thread stands for the process's first one.
    std::thread([&] {
        leave_core(first);
        ::sched_getaffinity(0, sizeof seen.after_leave, &seen.after_leave);
        // A core of -1 stands for unknown, and leaving it has to change nothing.
        leave_core(-1);
        ::sched_getaffinity(0, sizeof seen.after_unknown, &seen.after_unknown);
        take_all_cores();
        ::sched_getaffinity(0, sizeof seen.after_return, &seen.after_return);
        CPU_ZERO(&seen.only);
        // Pins the thread to the one core it is then told to leave. Obeying would empty its mask,
        // so the mask must stay as it is.
        CPU_SET(first, &seen.only);
        ::sched_setaffinity(0, sizeof seen.only, &seen.only);
        leave_core(first);
        ::sched_getaffinity(0, sizeof seen.after_leaving_only, &seen.after_leaving_only);
    }).join();

    // With cores 0 to 3 allowed, first is 0 and the expected mask is 1 to 3.
    cpu_set_t expected = all;
    CPU_CLR(first, &expected);
    QVERIFY(CPU_EQUAL(&seen.after_leave, &expected));
    QVERIFY(CPU_EQUAL(&seen.after_unknown, &expected));
    QVERIFY(CPU_EQUAL(&seen.after_return, &all));
    // A thread is never left without a core.
    QVERIFY(CPU_EQUAL(&seen.after_leaving_only, &seen.only));
#else
    QSKIP("threads have no cores of their own here");
#endif
}

GLIMRA_TEST_MAIN(TestPlatform)
#include "test_platform.moc"

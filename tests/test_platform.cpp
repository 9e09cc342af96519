#include "test_support.h"

#include "integration/platform.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimra;

namespace {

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

private:
    QTemporaryDir tmp;
};

void TestPlatform::entries_carry_their_kind() {
    const QString dir = tmp.filePath("kinds");
    QVERIFY(QDir().mkpath(dir + "/sub"));
    QVERIFY(QDir().mkpath(dir + "/.hidden"));
    test::write_bytes(dir, "a.png", "x");
    test::write_bytes(dir, ".dot", "x");
    QStringList files{".dot", "a.png"}, folders{".hidden", "sub"}, others;
#ifdef Q_OS_UNIX
    // Links count as what they lead to; special files and dangling links are
    // nothing to open.
    QVERIFY(QFile::link(dir + "/a.png", dir + "/link.png"));
    QVERIFY(QFile::link(dir + "/sub", dir + "/linked_sub"));
    QVERIFY(QFile::link(dir + "/gone", dir + "/dangling.png"));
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
    if (name == "locked" && test::running_as_root())
        QSKIP("root lists every folder");
    const QString path = tmp.filePath(name);
    if (name == "plain")
        test::write_bytes(tmp.path(), name, "x");
    if (name == "locked") {
        QVERIFY(QDir().mkpath(path));
        test::write_bytes(path, "a.png", "x");
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    }
    const FolderListing listing = list_folder(path);
    if (name == "locked")
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    QCOMPARE(listing.error, qt_error_string(code));
    QVERIFY(listing.entries.isEmpty());
}

GLIMRA_TEST_MAIN(TestPlatform)
#include "test_platform.moc"

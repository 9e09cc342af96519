/*
 * Builds throwaway folder trees that look like a user's XDG folders, then compares what the
 * default-viewer code reads from them and writes to them with expected values. The lookup and
 * writer tests pass an XdgDirs or plain text straight in, while the dialog and prompt tests point
 * the process environment at the tree because the widgets look the folders up themselves. Most
 * tests run from tables, where a slot ending in _data supplies rows to the slot it is named after.
 * Environment variables and app_settings() are shared by the whole process, so settings are
 * cleared before each run and XDG_CONFIG_HOME is saved and put back.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "integration/default_viewer.h"
#include "integration/default_viewer_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace glimra;
using test::ModalAnswerer;

namespace {

// Serves both as the file name of the entry in the trees and as the id expected back from a
// lookup.
const QString US = QStringLiteral("tavrik-glimra.desktop");
// The MimeType order and the application/x-other item matter to make_default(): the list written
// there holds the four image types and leaves x-other out.
const QString ENTRY = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavrik Glimra\n"
                                     "Exec=tavrik-glimra %F\n"
                                     "MimeType=image/jpeg;image/png;application/x-other;image/gif;"
                                     "image/webp;\n");
// Only JPEG and PNG are named although ENTRY also has GIF and WebP. That is enough for
// is_default_viewer() to answer true.
const QString BOTH_US = QStringLiteral("[Default Applications]\nimage/jpeg=tavrik-glimra.desktop;\n"
                                       "image/png=tavrik-glimra.desktop;\n");

// Makes the parent folders first, so callers can name nested paths in a new root. A file already
// there is replaced, and a failed open ends the whole test program, since later comparisons would
// mean nothing.
void write_file(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The file is flushed and closed when f goes out of scope, so the text is on disk before the
    // tested code opens it.
    f.write(text.toUtf8());
}

// A file that cannot be opened gives a null string, which QString compares equal to an empty one.
// Comparisons therefore expect non-empty text, so a file that is not there cannot pass for a
// correct one.
QString read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A small XDG tree: config, etc (config dirs), data (data home), usr1 and usr2
// (data dirs); `files` alternates paths below the root and their text.
XdgDirs tree(const QString& root, const QStringList& files, const QStringList& desktops = {}) {
    // Steps through path and text pairs; a last path without text is ignored. With an empty list
    // nothing is written and the folders named below do not exist, which the tests of a first
    // write rely on.
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
        write_file(root + u'/' + files[i], files[i + 1]);
    // Only path strings are filled in here. The order within data_dirs counts: usr1 is searched
    // before usr2.
    XdgDirs d;
    d.config_home = root + QStringLiteral("/config");
    d.config_dirs = {root + QStringLiteral("/etc")};
    d.data_home = root + QStringLiteral("/data");
    d.data_dirs = {root + QStringLiteral("/usr1"), root + QStringLiteral("/usr2")};
    d.desktops = desktops;
    return d;
}

// Points the process's own lookups at `root`, as tree() lays it out.
void point_environment_at(const QString& root) {
    // These values outlive the call and apply to the whole process, so callers save
    // XDG_CONFIG_HOME beforehand and restore it at their end.
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/etc")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    // XDG separates list items with a colon, and the order matches data_dirs in tree().
    qputenv("XDG_DATA_DIRS",
            (root + QStringLiteral("/usr1:") + root + QStringLiteral("/usr2")).toLocal8Bit());
    // With no desktop named, no settings program is chosen from the developer's own session, and
    // no desktop-specific list is read.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// While alive no program can be found, so no settings page can be started.
struct NoPrograms {
    // Members are initialized before the body runs, so the old PATH is already saved and the empty
    // folder exists when PATH is replaced.
    NoPrograms() : _path(qgetenv("PATH")) { qputenv("PATH", _empty.path().toLocal8Bit()); }
    // The destructor body runs before the members are destroyed, so PATH is back in place before
    // the temporary folder is deleted.
    ~NoPrograms() { qputenv("PATH", _path); }
    QByteArray _path;
    QTemporaryDir _empty;
};

// Matches the whole label and returns nullptr if there is none. Callers click the result directly,
// so the text passed must be exactly what the dialog shows.
QPushButton* button(QWidget* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Qt Test finds the private slots by name through the meta-object, which is why Q_OBJECT is
// needed. It calls init() before every test function and again before every data row.
class TestDefaultViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void lookup_data();
    void lookup();
    void list_order();
    void environment();
    void settings_command_data();
    void settings_command();
    void writer_data();
    void writer();
    void make_default();
    void make_default_refuses();
    void dialog();
    void prompt_data();
    void prompt();
};

void TestDefaultViewer::init() {
    // A "never" or "skip once" flag stored by one row would otherwise silence the prompt in the
    // next one.
    app_settings()->clear();
}

// Each row gives the files to create, the desktop names, and the expected answers. An empty jpeg
// or png column means that no default is found for that type.
void TestDefaultViewer::lookup_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("desktops");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("jpeg");
    QTest::addColumn<QString>("png");

    const QString us_home = QStringLiteral("data/applications/tavrik-glimra.desktop");
    const QString other = QStringLiteral("usr1/applications/other.desktop");
    const QString other_text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    const QString o = QStringLiteral("other.desktop");
    // Both entries exist on disk in rows that start from this list, so a default naming either one
    // can be honoured. gone.desktop is never created.
    const QStringList installed{us_home, ENTRY, other, other_text};
    const QString both_other = QStringLiteral(
        "[Default Applications]\nimage/jpeg=other.desktop\nimage/png=other.desktop\n");

    QTest::newRow("both ours") << installed + QStringList{"config/mimeapps.list", BOTH_US}
                               << QStringList() << true << US << US;
    // Ids appear with and without the closing semicolon, and both forms must be read. Being first
    // for one type of the two is not enough to be the default viewer.
    QTest::newRow("jpeg only") << installed + QStringList{"config/mimeapps.list",
                                                          "[Default Applications]\n"
                                                          "image/jpeg=tavrik-glimra.desktop\n"
                                                          "image/png=other.desktop;\n"}
                               << QStringList() << true << US << o;
    QTest::newRow("png only")
        << installed + QStringList{"config/mimeapps.list",
                                   "[Default Applications]\nimage/png=tavrik-glimra.desktop\n"}
        << QStringList() << true << QString() << US;
    // The list names our entry for both types, but no such entry exists, so the defaults are
    // passed over and come back empty.
    QTest::newRow("not installed")
        << QStringList{other, other_text, "config/mimeapps.list", BOTH_US} << QStringList() << false
        << QString() << QString();
    // usr2 is the last data folder, so the search has to go through data home and usr1 before it
    // finds the entry.
    QTest::newRow("installed in a data dir")
        << QStringList{"usr2/applications/tavrik-glimra.desktop", ENTRY, "config/mimeapps.list",
                       BOTH_US}
        << QStringList() << true << US << US;
    // The first file with a given id decides. Hidden=true in data home masks the usable entry in
    // usr2 instead of letting the search continue to it.
    QTest::newRow("hidden in data home") << QStringList{us_home,
                                                        "[Desktop Entry]\nHidden=true\n",
                                                        "usr2/applications/tavrik-glimra.desktop",
                                                        ENTRY,
                                                        "config/mimeapps.list",
                                                        BOTH_US}
                                         << QStringList() << false << QString() << QString();
    // Precedence works per type. The gnome list answers for JPEG; it has no PNG line, so PNG falls
    // through to the plain mimeapps.list. The ubuntu list does not exist and is skipped.
    QTest::newRow("desktop list first")
        << installed + QStringList{"config/mimeapps.list", BOTH_US, "config/gnome-mimeapps.list",
                                   "[Default Applications]\nimage/jpeg=other.desktop;\n"}
        << QStringList{"ubuntu", "gnome"} << true << o << US;
    // The gnome list would change both answers, but it is read only when gnome is among the
    // desktop names.
    QTest::newRow("another desktop's list")
        << installed + QStringList{"config/mimeapps.list", BOTH_US, "config/gnome-mimeapps.list",
                                   both_other}
        << QStringList{"kde"} << true << US << US;
    // Ids in a value are tried from left to right. For JPEG, gone.desktop has no entry, so the
    // second id is taken and other.desktop is not reached.
    QTest::newRow("missing entry skipped")
        << installed + QStringList{"config/mimeapps.list",
                                   "[Default Applications]\n"
                                   "image/jpeg=gone.desktop;tavrik-glimra.desktop;other.desktop\n"
                                   "image/png=gone.desktop;tavrik-glimra.desktop\n"}
        << QStringList() << true << US << US;
    // The user's config folder comes before the data folders, so our ids in usr1 are not reached
    // for either type.
    QTest::newRow("higher list wins")
        << installed + QStringList{"config/mimeapps.list", both_other,
                                   "usr1/applications/mimeapps.list", BOTH_US}
        << QStringList() << true << o << o;
    // A list that exists but has no [Default Applications] line for a type does not end the
    // search, so the one in etc answers.
    QTest::newRow("silent higher list")
        << installed + QStringList{"config/mimeapps.list",
                                   "[Added Associations]\nimage/jpeg=other.desktop;\n",
                                   "etc/mimeapps.list", BOTH_US}
        << QStringList() << true << US << US;
    // An added association says that a program can open a type, not that it is preferred, so it
    // yields no default even though the entry is installed.
    QTest::newRow("only added associations")
        << installed + QStringList{"config/mimeapps.list",
                                   "[Added Associations]\nimage/jpeg=tavrik-glimra.desktop;\n"
                                   "image/png=tavrik-glimra.desktop;\n"}
        << QStringList() << true << QString() << QString();
    // Lists are also read from the applications folder under data home, here with no config list
    // at all.
    QTest::newRow("data home list")
        << installed + QStringList{"data/applications/mimeapps.list", BOTH_US} << QStringList()
        << true << US << US;
    // Blanks around the key, the equals sign and the id are trimmed, and comment lines are skipped
    // both before and inside the group.
    QTest::newRow("blanks and comments")
        << installed + QStringList{"config/mimeapps.list",
                                   "# mine\n[Default Applications]\n# none\n"
                                   " image/jpeg = tavrik-glimra.desktop ; \n"
                                   "image/png=tavrik-glimra.desktop;\n"}
        << QStringList() << true << US << US;
    // An entry's id is its path below applications with slashes turned into hyphens:
    // kde/viewer.desktop is found as kde-viewer.desktop.
    QTest::newRow("entry in a subfolder")
        << installed + QStringList{"usr1/applications/kde/viewer.desktop", other_text,
                                   "config/mimeapps.list",
                                   "[Default Applications]\nimage/jpeg=kde-viewer.desktop\n"}
        << QStringList() << true << "kde-viewer.desktop" << QString();
}

void TestDefaultViewer::lookup() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, desktops);
    QFETCH(bool, registered);
    QFETCH(QString, jpeg);
    QFETCH(QString, png);

    QTemporaryDir root;
    const XdgDirs dirs = tree(root.path(), files, desktops);
    QCOMPARE(associations_registered(dirs), registered);
    QCOMPARE(default_application(QStringLiteral("image/jpeg"), dirs), jpeg);
    QCOMPARE(default_application(QStringLiteral("image/png"), dirs), png);
    // The expected value is derived from the columns: with "jpeg only", png is other.desktop, so
    // the result must be false.
    QCOMPARE(is_default_viewer(dirs), jpeg == US && png == US);
}

// Four folders times three names give twelve paths. Within a folder the desktop lists come first,
// in the order of the desktop names, then the plain one; data folders add applications/. None of
// these paths needs to exist, as only the order is compared.
void TestDefaultViewer::list_order() {
    XdgDirs d;
    d.config_home = QStringLiteral("/h/c");
    d.config_dirs = {QStringLiteral("/etc/xdg")};
    d.data_home = QStringLiteral("/h/d");
    d.data_dirs = {QStringLiteral("/usr/share")};
    d.desktops = {QStringLiteral("ubuntu"), QStringLiteral("gnome")};
    QCOMPARE(
        mimeapps_lists(d),
        (QStringList{"/h/c/ubuntu-mimeapps.list", "/h/c/gnome-mimeapps.list", "/h/c/mimeapps.list",
                     "/etc/xdg/ubuntu-mimeapps.list", "/etc/xdg/gnome-mimeapps.list",
                     "/etc/xdg/mimeapps.list", "/h/d/applications/ubuntu-mimeapps.list",
                     "/h/d/applications/gnome-mimeapps.list", "/h/d/applications/mimeapps.list",
                     "/usr/share/applications/ubuntu-mimeapps.list",
                     "/usr/share/applications/gnome-mimeapps.list",
                     "/usr/share/applications/mimeapps.list"}));
}

void TestDefaultViewer::environment() {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // Relative paths are invalid in XDG variables, so this one is ignored and the built-in default
    // is used.
    qputenv("XDG_CONFIG_HOME", "relative/path");
    // The relative item is dropped while its neighbours stay, and the slash at the end of /b/ is
    // removed: the result is /a and /b.
    qputenv("XDG_CONFIG_DIRS", "/a:relative:/b/");
    // Set but empty counts the same as unset.
    qputenv("XDG_DATA_HOME", "");
    qunsetenv("XDG_DATA_DIRS");
    // Desktop names are lower-cased, since they become part of list file names such as
    // gnome-mimeapps.list.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const XdgDirs d = XdgDirs::from_environment();
    // The environment is put back before the first comparison, because a failing QCOMPARE returns
    // from the function at once and would skip anything after it.
    qputenv("XDG_CONFIG_HOME", config);
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CURRENT_DESKTOP");

    QCOMPARE(d.config_home, QDir::homePath() + QStringLiteral("/.config"));
    QCOMPARE(d.config_dirs, (QStringList{"/a", "/b"}));
    QCOMPARE(d.data_home, QDir::homePath() + QStringLiteral("/.local/share"));
    QCOMPARE(d.data_dirs, (QStringList{"/usr/local/share", "/usr/share"}));
    QCOMPARE(d.desktops, (QStringList{"ubuntu", "gnome"}));
}

// An empty command means that no settings program is known for these desktops.
void TestDefaultViewer::settings_command_data() {
    QTest::addColumn<QStringList>("desktops");
    QTest::addColumn<QStringList>("command");
    const QStringList gnome{"gnome-control-center", "default-apps"};
    QTest::newRow("gnome") << QStringList{"gnome"} << gnome;
    // The session name comes first and the desktop it is based on second; the pair must still lead
    // to the GNOME panel.
    QTest::newRow("ubuntu session") << QStringList{"ubuntu", "gnome"} << gnome;
    QTest::newRow("flashback") << QStringList{"gnome-flashback", "gnome"} << gnome;
    QTest::newRow("unity") << QStringList{"unity"} << gnome;
    QTest::newRow("kde") << QStringList{"kde"}
                         << QStringList{"systemsettings", "kcm_componentchooser"};
    QTest::newRow("xfce") << QStringList{"xfce"} << QStringList{"xfce4-mime-settings"};
    QTest::newRow("unknown") << QStringList{"lxqt"} << QStringList();
    QTest::newRow("none") << QStringList() << QStringList();
}

void TestDefaultViewer::settings_command() {
    QFETCH(QStringList, desktops);
    QFETCH(QStringList, command);
    // The qualifier is required: inside the class the plain name finds this test slot, which hides
    // the free function.
    QCOMPARE(glimra::settings_command(desktops), command);
}

// Each row holds the text of a list and the text expected after our entry is put first for JPEG
// and PNG. Whole texts are compared, so comments, blank lines and line order count too.
void TestDefaultViewer::writer_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("empty") << QString()
                           << QStringLiteral("[Default Applications]\n"
                                             "image/jpeg=tavrik-glimra.desktop;\n"
                                             "image/png=tavrik-glimra.desktop;\n");
    // Our id moves to the front of the JPEG line without appearing twice, and the other program
    // stays behind it. The PNG line goes after the group's last entry, ahead of the comment, and
    // the PNG line under [Removed Associations] is left alone.
    QTest::newRow("keeps the rest")
        << QStringLiteral("# my associations\n[Added Associations]\nimage/jpeg=other.desktop;\n\n"
                          "[Default Applications]\ntext/plain=ed.desktop;\n"
                          "image/jpeg=other.desktop;tavrik-glimra.desktop;\n# keep me\n\n"
                          "[Removed Associations]\nimage/png=foo.desktop;\n")
        << QStringLiteral("# my associations\n[Added Associations]\nimage/jpeg=other.desktop;\n\n"
                          "[Default Applications]\ntext/plain=ed.desktop;\n"
                          "image/jpeg=tavrik-glimra.desktop;other.desktop;\n"
                          "image/png=tavrik-glimra.desktop;\n# keep me\n\n"
                          "[Removed Associations]\nimage/png=foo.desktop;\n");
    // The last line gets its newline before the group is added. Without it, the new header would
    // run on from the id.
    QTest::newRow("no group, no final newline")
        << QStringLiteral("[Added Associations]\nimage/png=x.desktop;")
        << QStringLiteral("[Added Associations]\nimage/png=x.desktop;\n\n[Default Applications]\n"
                          "image/jpeg=tavrik-glimra.desktop;\nimage/png=tavrik-glimra.desktop;\n");
    // Text that already satisfies the request comes back unchanged, even with PNG ahead of JPEG.
    QTest::newRow("already first")
        << QStringLiteral("[Default Applications]\nimage/png=tavrik-glimra.desktop;b.desktop;\n"
                          "image/jpeg=tavrik-glimra.desktop;\n")
        << QStringLiteral("[Default Applications]\nimage/png=tavrik-glimra.desktop;b.desktop;\n"
                          "image/jpeg=tavrik-glimra.desktop;\n");
    // A changed line is written again without the blanks, and an empty value becomes our id alone,
    // with no empty item after it.
    QTest::newRow("blanks around =")
        << QStringLiteral("[Default Applications]\nimage/png = a.desktop ; \nimage/jpeg=\n")
        << QStringLiteral("[Default Applications]\nimage/png=tavrik-glimra.desktop;a.desktop;\n"
                          "image/jpeg=tavrik-glimra.desktop;\n");
    // New lines go directly below the header, so the blank line still separates this group from
    // the next.
    QTest::newRow("empty group")
        << QStringLiteral("[Default Applications]\n\n[Other]\nk=v\n")
        << QStringLiteral("[Default Applications]\nimage/jpeg=tavrik-glimra.desktop;\n"
                          "image/png=tavrik-glimra.desktop;\n\n[Other]\nk=v\n");
    // Keys count only inside [Default Applications], so the existing JPEG line does not stop a new
    // one from being added.
    QTest::newRow("same key in another group untouched")
        << QStringLiteral("[Added Associations]\nimage/jpeg=a.desktop;\n")
        << QStringLiteral("[Added Associations]\nimage/jpeg=a.desktop;\n\n[Default Applications]\n"
                          "image/jpeg=tavrik-glimra.desktop;\nimage/png=tavrik-glimra.desktop;\n");
}

void TestDefaultViewer::writer() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QStringList mimes{"image/jpeg", "image/png"};
    // Works on strings alone; reading and saving the file is covered by make_default().
    QCOMPARE(with_first_default(before, US, mimes), after);
}

void TestDefaultViewer::make_default() {
    QTemporaryDir root;
    // GIF already has another default and the text/plain line is unrelated, so the result shows
    // both an updated line and a preserved one.
    const QString old = QStringLiteral("# mine\n[Default Applications]\ntext/plain=ed.desktop;\n"
                                       "image/gif=other.desktop;\n");
    const XdgDirs dirs =
        tree(root.path(),
             {"data/applications/tavrik-glimra.desktop", ENTRY, "config/mimeapps.list", old},
             {QStringLiteral("xfce")});
    // Establishes the starting point, so that the later check proves a change.
    QVERIFY(!is_default_viewer(dirs));

    // A known desktop whose settings program is not installed: write the list ourselves.
    {
        // PATH has to be empty for the duration of the call. On a machine with the Xfce settings
        // program installed, a real window would open and the list would stay as it was.
        NoPrograms none;
        open_default_apps_settings(dirs);
    }
    const QString path = root.path() + QStringLiteral("/config/mimeapps.list");
    // The GIF line is changed in place and keeps other.desktop as second choice. The three types
    // without a line follow it in alphabetical order.
    QCOMPARE(read_file(path),
             QStringLiteral("# mine\n[Default Applications]\ntext/plain=ed.desktop;\n"
                            "image/gif=tavrik-glimra.desktop;other.desktop;\n"
                            "image/jpeg=tavrik-glimra.desktop;\nimage/png=tavrik-glimra.desktop;\n"
                            "image/webp=tavrik-glimra.desktop;\n"));
    QVERIFY(is_default_viewer(dirs));
    // Nothing but the list was left behind.
    QCOMPARE(QDir(root.path() + QStringLiteral("/config")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"mimeapps.list"});

    // Without a config folder yet, it is made.
    QTemporaryDir fresh;
    // Here the entry is in a system data folder while the list must go to the user's config
    // folder, which does not exist yet.
    const XdgDirs bare = tree(fresh.path(), {"usr1/applications/tavrik-glimra.desktop", ENTRY});
    QVERIFY(make_default_viewer(bare));
    QVERIFY(is_default_viewer(bare));
}

void TestDefaultViewer::make_default_refuses() {
    // Not installed: there is no list of types, and a default naming a missing
    // entry would open nothing.
    QTemporaryDir root;
    const XdgDirs dirs = tree(root.path(), {});
    QVERIFY(!make_default_viewer(dirs));
    // A refusal must leave no trace, not even an empty list.
    QVERIFY(!QFileInfo::exists(root.path() + QStringLiteral("/config/mimeapps.list")));

    // Permission bits do not stop root from reading, so the rest cannot be tested. The checks
    // above have already run by then.
    if (test::running_as_root())
        QSKIP("root reads every file");
    // A list that cannot be read is not replaced by a shorter one.
    const XdgDirs locked = tree(root.path(), {"data/applications/tavrik-glimra.desktop", ENTRY,
                                              "config/mimeapps.list", "[Other]\nk=v\n"});
    const QString path = root.path() + QStringLiteral("/config/mimeapps.list");
    // Writing stays allowed and reading does not, so the refusal has to come from the failed read.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    QVERIFY(!make_default_viewer(locked));
    // Read access is needed again before the comparison; otherwise read_file() would return an
    // empty string.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(read_file(path), QStringLiteral("[Other]\nk=v\n"));
}

void TestDefaultViewer::dialog() {
    QTemporaryDir root;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    point_environment_at(root.path());
    // Registers the program but writes no list, so it is not the default at the start.
    tree(root.path(), {"data/applications/tavrik-glimra.desktop", ENTRY});

    {
        DefaultViewerDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Tavrik Glimra"));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("title"))->text(),
                 QStringLiteral("Tavrik Glimra를 기본 이미지 뷰어로 쓸까요?"));
        QCOMPARE(
            d.findChild<QLabel*>(QStringLiteral("sub"))->text(),
            QStringLiteral("jpg·png·gif·webp 같은 사진을 더블클릭하면 Tavrik Glimra로 열려요."));
        // Word wrap tells the body text from the title and subtitle, so exactly one wrapping label
        // is expected.
        QStringList bodies;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->wordWrap())
                bodies << l->text();
        QCOMPARE(
            bodies,
            QStringList{QStringLiteral(
                "설정 화면이 열리면 <b>Tavrik Glimra</b>를 고르거나 '기본값 설정'을 누르세요.")});
        // An asterisk marks the default button, so one comparison covers the labels, their order
        // and which button Enter presses.
        QStringList labels;
        for (QPushButton* p : d.findChildren<QPushButton*>())
            labels << p->text() + (p->isDefault() ? QStringLiteral("*") : QString());
        QCOMPARE(labels, (QStringList{"다시 묻지 않기", "나중에", "기본 앱 설정 열기*"}));

        d.show();
        button(&d, QStringLiteral("나중에"))->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        // "Later" must store nothing, or the question would not come back. init() emptied the
        // settings, so any key found here would come from the dialog.
        QVERIFY(app_settings()->allKeys().isEmpty());
    }
    {
        DefaultViewerDialog d;
        d.show();
        button(&d, QStringLiteral("다시 묻지 않기"))->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(setting_bool(Setting::DefaultPromptNever));
        // Without an argument the folders come from the environment, which points at this test's
        // tree. Declining must not write a list.
        QVERIFY(!is_default_viewer());
    }
    {
        // The "never" flag from the block above is still stored, yet a dialog created directly
        // works as usual.
        DefaultViewerDialog d;
        d.show();
        button(&d, QStringLiteral("기본 앱 설정 열기"))->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        // No desktop named: the program made itself the default.
        QVERIFY(is_default_viewer());
    }
    // Put back only after all three dialogs, since each of them depends on the folders set at the
    // top.
    qputenv("XDG_CONFIG_HOME", config);
}

// The prompt needs a visible window, an installed entry, no complete default and no stored
// "never"; skip_once holds it back for one call. Apart from the tray row with skip once, each
// silent row breaks a single condition.
void TestDefaultViewer::prompt_data() {
    QTest::addColumn<bool>("skip_once");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("mimeapps");
    QTest::addColumn<bool>("never");
    QTest::addColumn<bool>("asked");

    const QString jpeg_only =
        QStringLiteral("[Default Applications]\nimage/jpeg=tavrik-glimra.desktop;\n");
    QTest::newRow("all four hold") << false << true << true << QString() << false << true;
    // PNG still has no default, so the program does not count as the default viewer and the
    // question is asked.
    QTest::newRow("default for jpeg only") << false << true << true << jpeg_only << false << true;
    QTest::newRow("skip once") << true << true << true << QString() << false << false;
    // Two reasons to stay silent at once: the skip flag must be used up even though the window is
    // hidden.
    QTest::newRow("skip once, in the tray") << true << false << true << QString() << false << false;
    QTest::newRow("in the tray") << false << false << true << QString() << false << false;
    QTest::newRow("not registered") << false << true << false << QString() << false << false;
    QTest::newRow("already the default") << false << true << true << BOTH_US << false << false;
    QTest::newRow("never again") << false << true << true << QString() << true << false;
}

void TestDefaultViewer::prompt() {
    QFETCH(bool, skip_once);
    QFETCH(bool, visible);
    QFETCH(bool, registered);
    QFETCH(QString, mimeapps);
    QFETCH(bool, never);
    QFETCH(bool, asked);

    QTemporaryDir root;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    point_environment_at(root.path());
    if (registered)
        tree(root.path(), {"data/applications/tavrik-glimra.desktop", ENTRY});
    // A second call on the same root adds to the files already there. The returned folders are not
    // needed, as the window reads the environment.
    if (!mimeapps.isEmpty())
        tree(root.path(), {"config/mimeapps.list", mimeapps});
    if (skip_once)
        write_setting(Setting::DefaultPromptSkipOnce, true);
    if (never)
        write_setting(Setting::DefaultPromptNever, true);

    {
        // The inner scope destroys the window while the environment still points at the tree.
        MainWindow w;
        if (visible)
            w.show();
        // Created before the call so that it is already watching when the prompt opens.
        ModalAnswerer watcher;
        w.maybe_ask_default_viewer();
        // Comparing the whole list also catches a prompt that appears twice, or one that appears
        // when none is expected.
        QCOMPARE(watcher.other_titles,
                 asked ? QStringList{QStringLiteral("Tavrik Glimra를 기본 이미지 뷰어로 쓸까요?")}
                       : QStringList());
        if (asked)
            QCOMPARE(watcher.other_parents, QList<QWidget*>{&w});
        // Checked in every row: the skip flag is gone after one call, whether or not it was set
        // and whatever else kept the prompt away.
        QVERIFY(!app_settings()->contains(setting_key(Setting::DefaultPromptSkipOnce)));
        // Rejecting the prompt stores nothing.
        QCOMPARE(setting_bool(Setting::DefaultPromptNever), never);
    }
    qputenv("XDG_CONFIG_HOME", config);
}

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file and
// needs the full class definition first.
GLIMRA_TEST_MAIN(TestDefaultViewer)
#include "test_default_viewer.moc"

// Residency: the tray icon and menu, closing into the tray, quitting, autostart.
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/texts.h"
#include "integration/platform.h"
#include "viewer/image_view.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QMenu>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace glimra;
using glimra::test::TA;

namespace {

// Runs `action` inside the application's event loop, as the program does, and
// says whether it asked the application to quit. Outside a running loop
// QApplication::quit does nothing at all; the request itself is kept from the
// application, which would leave later modal loops of the test unable to run.
bool asks_to_quit(const std::function<void()>& action) {
    // Installed on the application object, the filter sees events for other objects of this thread
    // too, so it picks by type. Returning true is what keeps the quit from taking effect.
    struct QuitWatch : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Quit)
                return false;
            seen = true;
            return true;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // The exit is queued once the action has returned, so a modal box opened by the action is
    // finished first and a quit event it posted still gets its turn. exit ends the loop without
    // sending a quit event, so the watch does not count it.
    QTimer::singleShot(0, qApp, [&] {
        action();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(); });
    });
    QApplication::exec();
    qApp->removeEventFilter(&watch);
    return watch.seen;
}

// Separators become "|", which lets a test compare a whole menu, groups included, with one list.
QStringList menu_texts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// Compares the full text as shown. Null when no entry carries it.
QAction* menu_entry(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A file that is missing or cannot be opened reads as empty, so comparing with empty content also
// accepts that there is no file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString BALLOON_TEXT = QStringLiteral("트레이에서 계속 실행 중이에요.");
const QString DISCARD_QUESTION = QStringLiteral("변경 내용을 저장할까요?");

} // namespace

// Init and cleanup run round each test function and each data row, so a row starts with cleared
// settings, an empty folder and a new window. The tray itself is real; whether a host is there and
// what a balloon does are replaced by the two members below.
class TestResident : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tray_icon_and_menu();
    void tray_entries_and_clicks();
    void close_data();
    void close();
    void close_to_tray_from_a_full_screen_slideshow();
    void balloon_once_per_run();
    void quit_data();
    void quit();

    void launch_command_data();
    void launch_command();
    void autostart_entry_data();
    void autostart_entry();
    void autostart_on_and_off();
    void autostart_failure_is_shown();
    void autostart_full_disk_is_a_failure();

private:
    // Dropped after the window in cleanup, so the window does not outlive the folder its images
    // come from.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
    // One "title|text" entry for each balloon the current window asked for.
    QStringList balloons;
    // Read anew at each question, so a test may change it after the window is made.
    bool tray_host = true;

    void make_window();
    void edit_an_image();
};

// Settings and autostart entry go first, because the window takes its check marks from them while
// it is being built. On Windows the entry is left alone, as it would be the user's own.
void TestResident::init() {
    app_settings()->clear();
#ifndef Q_OS_WIN
    QFile::remove(autostart_entry_path());
#endif
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    make_window();
}

void TestResident::cleanup() {
    w.reset();
    dir.reset();
}

// A window whose tray host and balloons the test stands in for.
void TestResident::make_window() {
    // The new window is built before the old one is destroyed. The list is cleared after that, so
    // nothing the old window reported is counted for the new one.
    w = std::make_unique<MainWindow>();
    balloons.clear();
    tray_host = true;
    TA::_tray_available(*w) = [this] { return tray_host; };
    TA::_show_balloon(*w) = [this](const QString& title, const QString& text, int) {
        balloons << title + QLatin1Char('|') + text;
    };
}

// Leaves an unsaved edit behind, which makes closing and quitting ask. A failing check here
// returns to the calling test, which then goes on.
void TestResident::edit_an_image() {
    w->open_path(test::write_image(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    w->grayscale();
    QVERIFY(TA::modified(*w));
}

void TestResident::tray_icon_and_menu() {
    QVERIFY(TA::tray(*w)->isVisible());
    QCOMPARE(TA::tray(*w)->toolTip(), QStringLiteral("Tavrik Glimra"));
    QVERIFY(!TA::tray(*w)->icon().isNull());
    const QMenu* menu = TA::tray(*w)->contextMenu();
    QVERIFY(menu);
    // A tray icon does not take ownership of its menu; having the window as parent is what gets
    // the menu deleted.
    QCOMPARE(menu->parent(), w.get());
    // The order matters beyond its look: places 4 and 5, counted from 0 with the separators, are
    // used below and in the autostart test.
    QCOMPARE(menu_texts(menu),
             QStringList({"Tavrik Glimra 열기", "목록보기", "화면 캡처", "|", autostart_menu_text(),
                          "새 버전 알림 받기", "업데이트 확인", "|", "종료"}));
    // The same option objects as the more menu, so both always agree.
    QCOMPARE(menu->actions()[4], TA::a_autostart(*w));
    QCOMPARE(menu->actions()[5], TA::a_update_notify(*w));
    // Closing into the tray is an option of the window alone and has no entry here.
    QVERIFY(!menu->actions().contains(TA::a_tray_close(*w)));
    QVERIFY(TA::a_autostart(*w)->isCheckable() && TA::a_update_notify(*w)->isCheckable());
}

void TestResident::tray_entries_and_clicks() {
    const QMenu* menu = TA::tray(*w)->contextMenu();
    menu_entry(menu, QStringLiteral("Tavrik Glimra 열기"))->trigger();
    QVERIFY(w->isVisible());
    // Page 0 is what opening the program shows and page 1 is the list, so the two entries differ
    // by more than making the window visible.
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);

    w->hide();
    menu_entry(menu, QStringLiteral("목록보기"))->trigger();
    QVERIFY(w->isVisible());
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);

    // Each reason is paired with whether it brings the window up. A context click is for the menu,
    // so the window has to stay hidden.
    const QList<std::pair<QSystemTrayIcon::ActivationReason, bool>> clicks = {
        {QSystemTrayIcon::Trigger, true},
        {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Context, false},
        {QSystemTrayIcon::MiddleClick, false},
    };
    for (const auto& [reason, shows] : clicks) {
        // Hidden again on each turn, otherwise an earlier click could account for a visible
        // window.
        w->hide();
        emit TA::tray(*w)->activated(reason);
        QCOMPARE(w->isVisible(), shows);
    }

    // A maximized window that was minimized comes back at its normal size.
    w->showMaximized();
    w->showMinimized();
    emit TA::tray(*w)->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!w->isMinimized());
    // Minimizing adds its state to the maximized one. Clearing just the minimized state would
    // bring the window back maximized, so both are checked.
    QVERIFY(!w->isMaximized());
}

// A close ends in one of three ways. "tray" hides the window, keeps the icon and shows a balloon;
// "ended" asks the application to quit; "stays" changes nothing. The tray needs both a host and
// the option, and a cancelled question wins over either.
void TestResident::close_data() {
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("option");
    QTest::addColumn<int>("answer"); // 0: no unsaved edits
    QTest::addColumn<QString>("outcome");
    QTest::newRow("tray, option on") << true << true << 0 << "tray";
    QTest::newRow("no tray host") << false << true << 0 << "ended";
    QTest::newRow("option off") << true << false << 0 << "ended";
    QTest::newRow("edits cancelled") << true << true << int(QMessageBox::Cancel) << "stays";
    QTest::newRow("edits discarded") << true << true << int(QMessageBox::Discard) << "tray";
    QTest::newRow("option off, edits cancelled")
        << true << false << int(QMessageBox::Cancel) << "stays";
    QTest::newRow("option off, edits discarded")
        << true << false << int(QMessageBox::Discard) << "ended";
}

void TestResident::close() {
    QFETCH(bool, host);
    QFETCH(bool, option);
    QFETCH(int, answer);
    QFETCH(QString, outcome);
    tray_host = host;
    // The option is on after init, so one trigger switches it off. The next check would catch a
    // changed default.
    if (!option)
        TA::a_tray_close(*w)->trigger();
    QCOMPARE(TA::a_tray_close(*w)->isChecked(), option);
    // 0 is QMessageBox::NoButton, so no real answer is mistaken for a row without edits.
    if (answer)
        edit_an_image();
    w->show();

    // Without edits the Ok is a mere filler: the list of box texts must then be empty.
    test::ModalAnswerer answerer(answer ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
    answerer.watch(w.get());
    // The close runs inside the event loop, as a quit request made outside it would do nothing and
    // "ended" could not be told from "tray".
    const bool quits = asks_to_quit([this] { w->close(); });
    QCOMPARE(answerer.box_texts(), answer ? QStringList{DISCARD_QUESTION} : QStringList());
    QCOMPARE(quits, outcome == "ended");
    QCOMPARE(w->isVisible(), outcome == "stays");
    // The icon goes only when the program ends. After hiding it is the way back to the window.
    QCOMPARE(TA::tray(*w)->isVisible(), outcome != "ended");
    QCOMPARE(balloons.size(), outcome == "tray" ? 1 : 0);
    // Discarded edits are gone even where the window merely hides, so opening it from the tray
    // does not bring them back.
    QCOMPARE(TA::modified(*w), outcome == "stays");
    // Not having a tray host never changes the option.
    QCOMPARE(TA::a_tray_close(*w)->isChecked(), option);
}

// Everything that runs by itself has to stop when the window hides: the slide timer, the full
// screen mode and the animation. The image in view must survive that.
void TestResident::close_to_tray_from_a_full_screen_slideshow() {
    const QString gif = dir->path() + QStringLiteral("/anim.gif");
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/two_frames.gif"), gif));
    test::write_image(dir->path(), QStringLiteral("b.png"));
    w->show();
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    QVERIFY(TA::movie(*w));
    TA::a_slide(*w)->trigger();
    QVERIFY(TA::slide_timer(*w)->isActive());
    // Waits, because the window system may take a while to make the window full screen.
    QTRY_VERIFY(w->isFullScreen());

    QVERIFY(!asks_to_quit([this] { w->close(); }));
    QVERIFY(!w->isVisible());
    QVERIFY(!TA::slide_timer(*w)->isActive());
    QVERIFY(!TA::a_slide(*w)->isChecked());
    // The movie is dropped, but the frame it had reached becomes the still image that is compared
    // after the window returns.
    QCOMPARE(TA::movie(*w), nullptr);
    const QImage frame = TA::image(*w);
    QVERIFY(!frame.isNull());

    emit TA::tray(*w)->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(w->isVisible());
    QTRY_VERIFY(!w->isFullScreen());
    QVERIFY(TA::main_tb(*w)->isVisible());
    QVERIFY(w->statusBar()->isVisible());
    // current_path gives the system's own separators, so the expected path is converted too.
    QCOMPARE(w->current_path(), QDir::toNativeSeparators(gif));
    // Still on the frame where it stopped.
    QCOMPARE(TA::image(*w), frame);
    // Checks what is drawn besides what is stored. Going through a pixmap can change the pixel
    // format, and images of different formats do not compare equal, so both sides are converted.
    QCOMPARE(TA::item(TA::view(*w))->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             frame.convertToFormat(QImage::Format_ARGB32));
}

void TestResident::balloon_once_per_run() {
    // Two closes in one run have to leave a single balloon in the list.
    for (int i = 0; i < 2; ++i) {
        w->show();
        QVERIFY(!asks_to_quit([this] { w->close(); }));
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(balloons, QStringList{"Tavrik Glimra|" + BALLOON_TEXT});

    // A new run tells once more.
    make_window();
    // make_window emptied the list but left the settings as they were. A new balloon therefore
    // shows that the window remembers having told the user and that nothing is stored for the next
    // run.
    w->show();
    QVERIFY(!asks_to_quit([this] { w->close(); }));
    QCOMPARE(balloons, QStringList{"Tavrik Glimra|" + BALLOON_TEXT});
}

// The close option stays on in all rows, so a quit that took the path of an ordinary close would
// end up in the tray.
void TestResident::quit_data() {
    QTest::addColumn<QString>("start"); // shown, minimized or tray
    QTest::addColumn<int>("answer");    // 0: no unsaved edits
    QTest::addColumn<bool>("ends");
    QTest::newRow("shown, no edits") << "shown" << 0 << true;
    QTest::newRow("in the tray, no edits") << "tray" << 0 << true;
    QTest::newRow("minimized, edits cancelled") << "minimized" << int(QMessageBox::Cancel) << false;
    QTest::newRow("in the tray, edits cancelled") << "tray" << int(QMessageBox::Cancel) << false;
    QTest::newRow("in the tray, edits discarded") << "tray" << int(QMessageBox::Discard) << true;
}

void TestResident::quit() {
    QFETCH(QString, start);
    QFETCH(int, answer);
    QFETCH(bool, ends);
    if (answer)
        edit_an_image();
    // "tray" has no branch: the window has not been shown yet, which is the same as being hidden
    // in the tray.
    if (start == "shown")
        w->show();
    else if (start == "minimized")
        w->showMinimized();

    test::ModalAnswerer answerer(answer ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
    answerer.watch(w.get());
    QAction* entry = menu_entry(TA::tray(*w)->contextMenu(), QStringLiteral("종료"));
    QCOMPARE(asks_to_quit([entry] { entry->trigger(); }), ends);
    QCOMPARE(answerer.box_texts(), answer ? QStringList{DISCARD_QUESTION} : QStringList());
    // The question is asked in view, never behind the tray or the task bar.
    QCOMPARE(answerer.windows_in_view(), answer ? QList<bool>{true} : QList<bool>());
    // A cancelled quit has to take back everything: the flag is down, the icon is still there and
    // the edits are kept.
    QCOMPARE(TA::_quitting(*w), ends);
    QCOMPARE(TA::tray(*w)->isVisible(), !ends);
    if (!ends)
        QVERIFY(TA::modified(*w));
    // Quitting never turns into hiding: no balloon.
    QVERIFY(balloons.isEmpty());
}

// Each row gives a path and the command expected for a desktop entry and for Windows. Both forms
// put the program and its argument in double quotes. The first escapes characters inside them; the
// second turns slashes into backslashes.
void TestResident::launch_command_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("windows");
    QTest::newRow("plain") << "/usr/bin/tavrik-glimra"
                           << R"("/usr/bin/tavrik-glimra" "--tray")"
                           << R"("\usr\bin\tavrik-glimra" "--tray")";
    QTest::newRow("blanks and Hangul")
        << QStringLiteral("/home/민수/내 프로그램/tavrik-glimra")
        << QStringLiteral(R"("/home/민수/내 프로그램/tavrik-glimra" "--tray")")
        << QStringLiteral(R"("\home\민수\내 프로그램\tavrik-glimra" "--tray")");
    // The desktop form puts a backslash before a quote, a backtick, a dollar sign and a backslash,
    // so \b becomes \\b. The Windows form leaves them as they are.
    QTest::newRow("shell characters") << R"(/opt/"q" `x` $HOME \b/tg)"
                                      << R"("/opt/\"q\" \`x\` \$HOME \\b/tg" "--tray")"
                                      << R"("\opt\"q" `x` $HOME \b\tg" "--tray")";
    // In an Exec line a single percent sign starts a field code, so 100% is written 100%%. Windows
    // has no such rule here and keeps the one sign.
    QTest::newRow("percent is no field code") << "/opt/100%/tg"
                                              << R"("/opt/100%%/tg" "--tray")"
                                              << R"("\opt\100%\tg" "--tray")";
    QTest::newRow("Windows path")
        << "C:/Program Files/Tavrik Glimra/tavrik-glimra.exe"
        << R"("C:/Program Files/Tavrik Glimra/tavrik-glimra.exe" "--tray")"
        << R"("C:\Program Files\Tavrik Glimra\tavrik-glimra.exe" "--tray")";
}

// Both functions work on text alone, so the Windows form is checked on the other systems as well.
void TestResident::launch_command() {
    QFETCH(QString, exe);
    QFETCH(QString, exec);
    QFETCH(QString, windows);
    QCOMPARE(exec_launch_command(exe, {"--tray"}), exec);
    QCOMPARE(windows_launch_command(exe, {"--tray"}), windows);
}

// The entry counts as on when the file is there, whichever program it starts, unless its main
// group says Hidden is true.
void TestResident::autostart_entry_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("another copy of the program")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Tavrik Glimra\nExec=/old/tg\n")
        << true;
    // Blanks round the equals sign are part of the case: the key has to be read with them trimmed.
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=/old/tg\nHidden = true\n")
                            << false;
    QTest::newRow("not hidden") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
    // This key belongs to an action's group. A search through the whole text that ignored the
    // groups would wrongly report false.
    QTest::newRow("hidden in another group")
        << QByteArray("[Desktop Entry]\nExec=tg\n[Desktop Action x]\nHidden=true\n") << true;
}

void TestResident::autostart_entry() {
#ifdef Q_OS_WIN
    QSKIP("the entry is a value of the user's own Run key there");
#endif
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);
    // Empty content stands for no file at all, not for an empty one.
    if (!content.isEmpty()) {
        QDir().mkpath(QFileInfo(autostart_entry_path()).absolutePath());
        test::write_bytes(QFileInfo(autostart_entry_path()).absolutePath(),
                          QStringLiteral("tavrik-glimra.desktop"), content);
    }
    QCOMPARE(autostart_enabled(), enabled);
    // The check mark starts from what is on disk, and setting it wrote nothing.
    make_window();
    // The window from init was built before the entry existed, so a second one is needed to see
    // the mark follow the file.
    QCOMPARE(TA::a_autostart(*w)->isChecked(), enabled);
    QCOMPARE(read_file(autostart_entry_path()), content);
}

// Starts from an entry that another copy left, switches it off through the window's action and on
// again through the tray menu, and compares the file byte for byte.
void TestResident::autostart_on_and_off() {
#ifdef Q_OS_WIN
    QSKIP("the entry is a value of the user's own Run key there");
#endif
    const QString path = autostart_entry_path();
    QCOMPARE(path, qEnvironmentVariable("XDG_CONFIG_HOME") +
                       QStringLiteral("/autostart/tavrik-glimra.desktop"));
    // An entry left by another copy still counts; switching off removes it,
    // switching on writes this executable.
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::write_bytes(QFileInfo(path).absolutePath(), "tavrik-glimra.desktop",
                      "[Desktop Entry]\nType=Application\nExec=/elsewhere/tg --tray\n");
    make_window();
    QVERIFY(TA::a_autostart(*w)->isChecked());

    TA::a_autostart(*w)->trigger();
    QVERIFY(!TA::a_autostart(*w)->isChecked());
    // Switching off deletes the file. An entry kept with Hidden set would also read as off, but is
    // not what is expected.
    QVERIFY(!QFile::exists(path));

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.watch(w.get());
    // Place 4 in the tray menu is the same action as the window's, so its check mark must follow.
    TA::tray(*w)->contextMenu()->actions()[4]->trigger();
    QVERIFY(TA::a_autostart(*w)->isChecked());
    QVERIFY(answerer.box_texts().isEmpty());
    const QString exe = QCoreApplication::applicationFilePath();
    // Two layers of escaping meet here. The command has its own backslashes, and a desktop entry
    // doubles each backslash in a value: a dollar sign in the path becomes \$ in the command and
    // \\$ in the file.
    QCOMPARE(read_file(path),
             QByteArray("[Desktop Entry]\nType=Application\nName=Tavrik Glimra\nExec=") +
                 exec_launch_command(exe, {"--tray"}).replace("\\", "\\\\").toUtf8() + "\n");
    QVERIFY(autostart_enabled());
}

void TestResident::autostart_failure_is_shown() {
#ifdef Q_OS_WIN
    QSKIP("the entry is a value of the user's own Run key there");
#endif
    // A file where the autostart folder should be: the folder cannot be made.
    const QString folder = QFileInfo(autostart_entry_path()).absolutePath();
    // The folder may be left from an earlier test and has to go before a file can take its name.
    QDir(folder).removeRecursively();
    test::write_bytes(QFileInfo(folder).absolutePath(), QStringLiteral("autostart"), "in the way");

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.watch(w.get());
    TA::a_autostart(*w)->trigger();
    QCOMPARE(answerer.box_texts().size(), 1);
    const QString prefix = QStringLiteral("자동 실행 설정을 바꾸지 못했습니다.\n");
    QVERIFY2(answerer.box_texts()[0].startsWith(prefix), qPrintable(answerer.box_texts()[0]));
    // Something has to follow the fixed sentence, so that the user is told the reason too.
    QVERIFY(answerer.box_texts()[0].size() > prefix.size());
    // Triggering had already flipped the mark. After the failure it must return to what is on
    // disk.
    QVERIFY(!TA::a_autostart(*w)->isChecked());
    QVERIFY(!autostart_enabled());
    // Init removes the entry but not this file. Left here, it would stop later tests from making
    // the folder.
    QFile::remove(folder);
}

void TestResident::autostart_full_disk_is_a_failure() {
#ifndef Q_OS_UNIX
    QSKIP("needs a file-size limit");
#else
    const QString path = autostart_entry_path();
    // With no entry beforehand and the folder already there, the write itself is the step that can
    // fail, and a file found afterwards must come from it.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    bool written = false;
    {
        // The entry is buffered whole, so only its final flush meets the full disk.
        test::FileSizeLimit limit(16);
        // Without a working limit the write would succeed and the test would say nothing about a
        // full disk.
        QVERIFY(limit.active());
        written = set_autostart(true, &error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // No partial file may stay behind. One cut off after its first line has no Hidden key and
    // would count as switched on, though it starts nothing.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!autostart_enabled());
#endif
}

GLIMRA_TEST_MAIN(TestResident)
#include "test_resident.moc"

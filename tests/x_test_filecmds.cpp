// The file commands and the capture of the real program under Xvfb and a window
// manager, watched from outside: xdotool for keys and windows, xclip for the X
// clipboard, the accessibility bus for what a screen reader reads, and a
// stand-in file manager on the private session bus.
#include "real_program.h"
#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>

using namespace glimra;
using glimra::test::RealProgram;

namespace {

// Bounds the wait in init() for the window to show up. The waits for a reaction to a key or click
// use the shorter limit below.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int ACT_TIMEOUT_MS = 15000;

// GLIMRA_TEST_DATA is a string literal that the compiler joins to the rest of the path. The script
// is called as "dump <pid>" for the whole tree and as "where <pid> <role> <name>" for the position
// of one control.
const QString ATSPI = QStringLiteral(GLIMRA_TEST_DATA "/../tools/atspi.py");

// Red grows to the right and green downwards, so a pixel tells its place: in a 640x480 image (320,
// 240) is qRgb(127, 127, 128). init() saves it as a.png, and the capture and clipboard tests build
// it again to compare against.
QImage gradient(QSize size) {
    QImage im(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return im;
}

// Hidden files are listed too, so a leftover temporary dotfile makes a comparison with the
// expected names fail. A folder that does not exist gives an empty list.
QStringList files_in(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test gets its own account, picture folder and program process from init(), and cleanup()
// takes them down again. Input goes in through key() or xdotool; results are read from the disk,
// the window titles, the clipboard, the accessibility bus or the session bus. The program acts in
// its own time, so the first look after an input is a QTRY wait.
class XTestFilecmds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void capture_writes_the_screen_into_pictures();
    void delete_moves_into_the_trash();
    void copy_reaches_the_x_clipboard();
    void reveal_reaches_the_file_manager();

private:
    QByteArray run(const QString& tool, const QStringList& args);
    QRect geometry();
    void key(const QString& keys);
    QString screen_reader_view();
    QString find_window() { return program->managed_window(); }
    QStringList visible_windows();

    QSize screen;
    // Declared before program, so that even without cleanup() the process object is destroyed
    // before the folders it works in.
    std::unique_ptr<QTemporaryDir> tmp;
    QString home, pics, cwd;
    std::unique_ptr<RealProgram> program;
    // The X id of the main window as text. init() sets it, and geometry() and key() need it.
    QString win;
};

// The raw output of a tool run against the display (xclip hands out PNG bytes).
QByteArray XTestFilecmds::run(const QString& tool, const QStringList& args) {
    QProcess p;
    // The tools run in the environment of the test, not in the altered one the program gets;
    // DISPLAY alone is replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), RealProgram::display());
    p.setProcessEnvironment(env);
    p.start(tool, args);
    // A tool that does not start or hangs for 20 seconds gives empty output, which polling callers
    // take as "not yet". The exit code is not looked at.
    if (!p.waitForFinished(20000))
        return {};
    return p.readAllStandardOutput();
}

// Every visible window of the program: its main window and any open menu.
QStringList XTestFilecmds::visible_windows() {
    return program
        ->x(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(program->process().processId())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The client area in root coordinates; xdotool's geometry is off by the frame.
QRect XTestFilecmds::geometry() {
    return test::xwininfo_geometry(
        program->x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), win}));
}

void XTestFilecmds::key(const QString& keys) {
    program->press(win, keys);
}

// Role, name and states of every named object, one per line.
QString XTestFilecmds::screen_reader_view() {
    return QString::fromUtf8(
        run(QStringLiteral("/usr/bin/python3"),
            {ATSPI, QStringLiteral("dump"), QString::number(program->process().processId())}));
}

// A skip here skips every test of the class.
void XTestFilecmds::initTestCase() {
    if (RealProgram::display().isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the X display and D-Bus session that scripts/run-tests.sh starts");
    const QStringList wh = QString::fromLocal8Bit(run(QStringLiteral("xdotool"),
                                                      {QStringLiteral("getdisplaygeometry")}))
                               .trimmed()
                               .split(QLatin1Char(' '));
    // Also guards the indexing below: without output from xdotool the split gives one empty
    // string, and the test stops here.
    QCOMPARE(wh.size(), 2);
    screen = QSize(wh[0].toInt(), wh[1].toInt());
    // Start the accessibility bus before the program, which looks for it once.
    run(QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--dest=org.a11y.Bus"),
         QStringLiteral("--print-reply"), QStringLiteral("/org/a11y/bus"),
         QStringLiteral("org.a11y.Bus.GetAddress")});
}

// The order matters: folders, settings and pictures have to be on disk before the program starts
// and reads them.
void XTestFilecmds::init() {
    tmp = std::make_unique<QTemporaryDir>();
    home = tmp->filePath(QStringLiteral("home"));
    pics = tmp->filePath(QStringLiteral("pics"));
    cwd = tmp->filePath(QStringLiteral("cwd"));
    // A fresh account: no ~/.local/share yet, Pictures named in user-dirs.dirs.
    for (const QString& d :
         {home + QStringLiteral("/config/Tavrik"), home + QStringLiteral("/그림"), pics, cwd})
        QVERIFY(QDir().mkpath(d));
    test::write_bytes(home + QStringLiteral("/config"), QStringLiteral("user-dirs.dirs"),
                      "XDG_PICTURES_DIR=\"$HOME/그림\"\n");
    test::write_bytes(home + QStringLiteral("/config/Tavrik"), QStringLiteral("Tavrik Glimra.conf"),
                      "[General]\ndefault_prompt_never=true\nupdate_notify=false\n");
    // PNG is lossless, so the tests can compare pixels exactly.
    QVERIFY(gradient(QSize(640, 480)).save(pics + QStringLiteral("/a.png")));
    // The neighbour that the viewer has to move on to when a.png is deleted.
    test::write_image(pics, QStringLiteral("b.png"), QSize(300, 200), Qt::darkCyan);

    program = std::make_unique<RealProgram>(home);
    QProcessEnvironment env = program->environment();
    // Without XDG_DATA_HOME the data folder falls back to ~/.local/share, where the trash is
    // expected. Without XDG_PICTURES_DIR in the environment, the folder has to come from
    // user-dirs.dirs.
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_PICTURES_DIR"));
    // Makes Qt publish its accessibility tree although no screen reader is running;
    // screen_reader_view() depends on it.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // Has to come before start(), as a process takes its working folder when it is launched.
    program->process().setWorkingDirectory(cwd);
    QCOMPARE(program->start({pics + QStringLiteral("/a.png")}, env), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!(win = find_window()).isEmpty(), START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(geometry().width() > 0, ACT_TIMEOUT_MS);
}

void XTestFilecmds::cleanup() {
    // The program goes before its folders do. tmp stays until the check of cwd is done, since
    // removing it would take cwd along.
    program.reset();
    win.clear();
    // Nothing may ever land in the program's working folder.
    QCOMPARE(QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    tmp.reset();
}

void XTestFilecmds::capture_writes_the_screen_into_pictures() {
    // Read before the key is sent, because the capture takes the window off the screen.
    const QRect window = geometry();
    // File names carry whole seconds. A capture at 12:00:05.900 reads back as 12:00:05.000, which
    // would lie before a start time taken at 12:00:05.800; one second of slack covers that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    key(QStringLiteral("ctrl+shift+c"));

    const QString folder = home + QStringLiteral("/그림/캡처");
    // This wait ignores hidden files. The next one counts them, so it passes once the picture is
    // alone in the folder, with no hidden temporary file beside it.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).size(), 1, ACT_TIMEOUT_MS);
    const QString name = QDir(folder).entryList(QDir::Files).first();
    QTRY_COMPARE_WITH_TIMEOUT(files_in(folder), QStringList{name}, ACT_TIMEOUT_MS);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d{8}_\\d{6})\\.png$")).match(name);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    const QDateTime taken = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
    QVERIFY(taken >= before && taken <= QDateTime::currentDateTime());

    const QString path = folder + QLatin1Char('/') + name;
    const QImage shot(path);
    // The capture covers the whole display, not just the window, so root coordinates from
    // geometry() can be used as pixel positions in it.
    QCOMPARE(shot.size(), screen);
    // The window was off the screen: where its canvas showed the image, the
    // capture has the bare desktop.
    const QRgb under_window = shot.pixel(window.center());
    const QImage shown = gradient(QSize(640, 480));
    QVERIFY(under_window != shown.pixel(320, 240));

    // The window has to come back after the capture, and its title then shows that the new file
    // was opened.
    QTRY_COMPARE_WITH_TIMEOUT(find_window().isEmpty(), false, ACT_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(
        !program->windows_titled(QStringLiteral("Tavrik Glimra - %1").arg(name)).isEmpty(),
        ACT_TIMEOUT_MS);
    const QString seen = screen_reader_view();
    QVERIFY2(seen.contains(QStringLiteral("status bar\t캡처 저장: %1\t").arg(path)),
             qPrintable(seen));
    // The third field is a comma-separated list of states, so other states may stand before
    // "checked".
    QVERIFY2(QRegularExpression(QStringLiteral("check box\t편집하기\t[a-z,]*checked"))
                 .match(seen)
                 .hasMatch(),
             qPrintable(seen));
}

void XTestFilecmds::delete_moves_into_the_trash() {
    // The question has to be open before "y" is sent; sent earlier, the key would go to the main
    // window.
    key(QStringLiteral("Delete"));
    QTRY_VERIFY_WITH_TIMEOUT(
        screen_reader_view().contains(QStringLiteral("'a.png' 파일을 휴지통으로 보낼까요?")),
        ACT_TIMEOUT_MS);
    // The question box takes the mnemonic of its Yes button without Alt.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("y")});

    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(pics + QStringLiteral("/a.png")), ACT_TIMEOUT_MS);
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    // The trash is new, so the name is free and the file keeps it. The freedesktop.org trash
    // layout pairs files/a.png with info/a.png.trashinfo.
    QCOMPARE(files_in(trash + QStringLiteral("/files")), QStringList{"a.png"});
    QCOMPARE(files_in(trash + QStringLiteral("/info")), QStringList{"a.png.trashinfo"});
    QFile info(trash + QStringLiteral("/info/a.png.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    // The path may be written plainly or percent-encoded with its slashes kept: "/my pics/a.png"
    // or "/my%20pics/a.png".
    QVERIFY2(text.contains(QStringLiteral("Path=") + pics + QStringLiteral("/a.png")) ||
                 text.contains(QStringLiteral("Path=") +
                               QString::fromUtf8(
                                   QUrl::toPercentEncoding(pics + QStringLiteral("/a.png"), "/"))),
             qPrintable(text));
    QTRY_VERIFY_WITH_TIMEOUT(
        !program->windows_titled(QStringLiteral("Tavrik Glimra - b.png")).isEmpty(),
        ACT_TIMEOUT_MS);
}

void XTestFilecmds::copy_reaches_the_x_clipboard() {
    key(QStringLiteral("ctrl+c"));
    QImage pasted;
    // While the clipboard holds no PNG, xclip's output does not decode and the image is null, so
    // the wait goes on.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(pasted = QImage::fromData(
              run(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   QStringLiteral("image/png"), QStringLiteral("-o")})))
             .isNull(),
        ACT_TIMEOUT_MS);
    // QImage counts images of different formats as unequal, and the PNG decoder picks its own
    // format, hence the conversion.
    QCOMPARE(pasted.convertToFormat(QImage::Format_RGB32), gradient(QSize(640, 480)));
}

void XTestFilecmds::reveal_reaches_the_file_manager() {
    // Has to own the bus name before the menu entry is used, and to live until the last wait reads
    // its list.
    test::FileManagerStandIn manager;
    QVERIFY2(manager.registered(), "the test bus must let us own org.freedesktop.FileManager1");
    const QStringList xy =
        QString::fromUtf8(
            run(QStringLiteral("/usr/bin/python3"),
                {ATSPI, QStringLiteral("where"), QString::number(program->process().processId()),
                 QStringLiteral("push button"), QStringLiteral("더보기")}))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(xy.size(), 2);
    // The count before the click is the baseline: one more visible window means that the menu is
    // open.
    const qsizetype windows = visible_windows().size();
    // The output ends in a line break that stays on the second number, so both are trimmed.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), xy[0].trimmed(), xy[1].trimmed(),
                                    QStringLiteral("click"), QStringLiteral("1")});
    // The menu is a window of its own. Then 폴더 열기, 좌우 반전, 상하 반전,
    // 흑백으로, and 탐색기에서 보기.
    QTRY_VERIFY_WITH_TIMEOUT(visible_windows().size() > windows, ACT_TIMEOUT_MS);
    // Sent without a window id, so the keys go to whatever has the focus, here the menu. The first
    // Down selects the first entry and the fifth reaches the one wanted.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
         QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(
        manager.shown, QStringList{QUrl::fromLocalFile(pics + QStringLiteral("/a.png")).toString()},
        ACT_TIMEOUT_MS);
}

GLIMRA_TEST_MAIN(XTestFilecmds)
#include "x_test_filecmds.moc"

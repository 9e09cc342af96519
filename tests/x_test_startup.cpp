// Starts the real program on the test X display and watches it from outside.
#include "test_support.h"

#include "real_program.h"

#include "app/texts.h"
#include "integration/platform.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSettings>
#include <QThread>

#include <memory>

#if defined(Q_OS_UNIX) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define GLIMRA_TEST_XCB
#endif

using glimra::test::RealProgram;

// Drives the built program as a separate process and judges it from outside by window titles, exit
// status, output, screenshots and X properties. The home folder is shared by the whole run, so
// pictures and stored settings outlast a case, while init and cleanup give each case and data row
// its own RealProgram. Cases start the program, poll until the expected window or result shows,
// and only then look closer. Two cases start nothing: they call the display size functions inside
// the test process and therefore change its own environment for a while.
class XTestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opens_the_path_argument_data();
    void opens_the_path_argument();
    void set_default_ends_without_window();
    void info_options_answer_without_window_data();
    void info_options_answer_without_window();
    void ctrl_w_closes_into_the_tray_and_ctrl_q_quits();
    void photo_named_at_launch_shows_upright();
    void display_size_read_before_qt();
    void connection_made_after_the_size_probe_holds();
    void window_carries_the_logo_at_each_size();

private:
    QTemporaryDir home;
    std::unique_ptr<RealProgram> program;
};

// A skip here skips the whole class, so the cases can rely on a display and on these pictures.
void XTestStartup::initTestCase() {
    if (RealProgram::display().isEmpty())
        QSKIP("needs the X display that scripts/run-tests.sh starts (GLIMRA_X_DISPLAY)");
    QDir(home.path()).mkpath(QStringLiteral("pics"));
    glimra::test::write_image(home.path() + QStringLiteral("/pics"), QStringLiteral("first.png"),
                              QSize(640, 480), Qt::darkCyan);
    glimra::test::write_image(home.path() + QStringLiteral("/pics"), QStringLiteral("second.png"));
    // A file named like one of Qt's own options, without an image extension, so
    // opening it shows the folder's first image.
    glimra::test::write_image(home.path() + QStringLiteral("/pics"), QStringLiteral("-reverse"),
                              QSize(8, 8), Qt::red, "PNG");
}

void XTestStartup::init() {
    program = std::make_unique<RealProgram>(home.path());
}

// Qt Test also runs this after a failed check has returned early from a case, so no RealProgram is
// carried into the next one.
void XTestStartup::cleanup() {
    program.reset();
}

void XTestStartup::opens_the_path_argument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("in_pics");
    const QString first = home.path() + QStringLiteral("/pics/first.png");
    const QString second = home.path() + QStringLiteral("/pics/second.png");
    QTest::newRow("one path") << QStringList{first} << "Tavrik Glimra - first.png" << false;
    QTest::newRow("no argument") << QStringList{} << "Tavrik Glimra" << false;
    // A path beside --tray still has to give a titled window, and the second path must not replace
    // the first.
    QTest::newRow("tray with two paths opens the first")
        << QStringList{"--tray", first, second} << "Tavrik Glimra - first.png" << false;
    QTest::newRow("unknown option ignored")
        << QStringList{"--no-such-option", second} << "Tavrik Glimra - second.png" << false;
    // The name resolves only from inside pics, hence the true. If Qt took the argument as its own
    // option, no path would be left and the title would be the bare one of the "no argument" row.
    QTest::newRow("relative name like a Qt option")
        << QStringList{"-reverse"} << "Tavrik Glimra - first.png" << true;
}

void XTestStartup::opens_the_path_argument() {
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(bool, in_pics);
    // QProcess applies the working folder when it starts, so this has to come before start.
    program->process().setWorkingDirectory(in_pics ? home.path() + QStringLiteral("/pics")
                                                   : home.path());
    // start returns an empty string on success; comparing the text instead of a flag puts its
    // message into the failure report.
    QCOMPARE(program->start(args), QString());
    QTRY_COMPARE_WITH_TIMEOUT(program->windows_titled(title).size(), 1, 20000);
    QCOMPARE(program->process().state(), QProcess::Running);
}

void XTestStartup::set_default_ends_without_window() {
    QCOMPARE(program->start({QStringLiteral("--set-default")}), QString());
    // The exit status and code mean something only once the process has ended, and by then its
    // settings have been written for the check below.
    QVERIFY(program->process().waitForFinished(20000));
    QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process().exitCode(), 0);
    QVERIFY(program->windows_titled(QStringLiteral("Tavrik Glimra")).isEmpty());
    // The next start skips the default-viewer question once.
    QSettings stored(home.path() + QStringLiteral("/config/Tavrik/Tavrik Glimra.conf"),
                     QSettings::IniFormat);
    // A missing key gives an invalid value that reads as false, so this also fails when nothing
    // was stored.
    QCOMPARE(stored.value(QStringLiteral("default_prompt_skip_once")).toBool(), true);
}

void XTestStartup::info_options_answer_without_window_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString usage = glimra::usage_text();
    // Unlike the usage text, which comes from the program's own function, this is a literal and
    // has to change along with the version the program prints.
    const QString version = QStringLiteral("Tavrik Glimra 1.0.0\n");
    const QString path = home.path() + QStringLiteral("/pics/first.png");
    QTest::newRow("help") << QStringList{"--help"} << usage;
    QTest::newRow("version") << QStringList{"--version"} << version;
    QTest::newRow("among other arguments") << QStringList{"--tray", path, "--version"} << version;
    QTest::newRow("the first of the two wins") << QStringList{"--help", "--version"} << usage;
}

void XTestStartup::info_options_answer_without_window() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // No display at all: a program that built its application object would fail.
    QProcessEnvironment env = program->environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QCOMPARE(program->start(args, env), QString());
    QVERIFY(program->process().waitForFinished(20000));
    QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process().exitCode(), 0);
    // The whole output is compared, so even one extra line on standard output fails the row.
    QCOMPARE(QString::fromUtf8(program->process().readAllStandardOutput()), expected);
}

void XTestStartup::ctrl_w_closes_into_the_tray_and_ctrl_q_quits() {
    const QString photo = home.path() + QStringLiteral("/pics/first.png");
    const QString title = QStringLiteral("Tavrik Glimra - first.png");
    QCOMPARE(program->start({photo}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(program->windows_titled(title).size(), 1, 20000);
    // The window is looked up by title for each key press, since the id from before it was hidden
    // need not hold after it returns.
    auto press = [&](const QString& keys) {
        const QString window = program->windows_titled(title).value(0);
        QVERIFY(!window.isEmpty());
        program->press(window, keys);
    };

    // Closing keeps the program in the tray, which the test display has.
    press(QStringLiteral("ctrl+w"));
    QTRY_VERIFY_WITH_TIMEOUT(program->windows_titled(title).isEmpty(), 10000);
    // An empty window list alone could also mean that the program quit; the running process tells
    // hiding from ending.
    QCOMPARE(program->process().state(), QProcess::Running);

    // A later launch brings the window back; quitting then ends the process.
    QCOMPARE(program->launch_again({photo}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(program->windows_titled(title).size(), 1, 20000);
    press(QStringLiteral("ctrl+q"));
    QVERIFY(program->process().waitForFinished(20000));
    QCOMPARE(program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process().exitCode(), 0);
}

void XTestStartup::photo_named_at_launch_shows_upright() {
    // Wider than the screen and stored on its side: decoded smaller before Qt
    // is up, and turned. Red is the stored left half, so the top once upright.
    QImage stored(3200, 2000, QImage::Format_RGB32);
    stored.fill(QColor(230, 20, 20));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved. Columns 1600 to 3199 turn blue.
    QPainter(&stored).fillRect(1600, 0, 1600, 2000, QColor(20, 20, 230));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(stored.save(&buffer, "jpeg"));
    // Orientation 6 asks for a quarter turn clockwise: the stored 3200 x 2000 becomes 2000 x 3200,
    // with the left half on top.
    const QString photo =
        glimra::test::write_bytes(home.path() + QStringLiteral("/pics"), QStringLiteral("side.jpg"),
                                  glimra::test::with_exif_orientation(jpeg, 6));

    QCOMPARE(program->start({photo}), QString());
    QString window;
    QVERIFY(
        QTest::qWaitFor([&] { return !(window = program->managed_window()).isEmpty(); }, 20000));
    // The old file is removed first, so a failed capture gives a null image, which the poll below
    // rejects, instead of the previous picture.
    auto shot = [&] {
        const QString file = home.filePath(QStringLiteral("shot.png"));
        QFile::remove(file);
        QProcess import;
        QProcessEnvironment env = program->environment();
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
        import.waitForFinished(20000);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    };
    // The margins absorb JPEG loss and scaling: for 230 and 20, red must be at least 191 and green
    // and blue at most 59.
    auto near = [](QRgb p, int r, int b) {
        return qAbs(qRed(p) - r) < 40 && qGreen(p) < 60 && qAbs(qBlue(p) - b) < 40;
    };
    QImage screen;
    // The canvas fills the window's middle; the portrait picture its full height.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // In a window 1000 pixels high the samples lie at rows 350 and 650, either side of the
            // colour border. An unturned picture would show one colour at both, and one turned the
            // wrong way would swap them.
            screen = shot();
            return !screen.isNull() &&
                   near(screen.pixel(screen.width() / 2, screen.height() * 35 / 100), 230, 20) &&
                   near(screen.pixel(screen.width() / 2, screen.height() * 65 / 100), 20, 230);
        },
        20000));
}

void XTestStartup::display_size_read_before_qt() {
    const QByteArray display = qgetenv("DISPLAY"), platform = qgetenv("QT_QPA_PLATFORM");
    // A failed check returns at once, so the guard is what puts the variables back for later
    // cases.
    auto restore = qScopeGuard([&] {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", platform);
    });
    // xwininfo supplies the expected size independently of the function under test.
    const QRect root = glimra::test::xwininfo_geometry(glimra::test::run_x_tool(
        program->environment(), QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
    QVERIFY(!root.isEmpty());
    qputenv("DISPLAY", RealProgram::display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCOMPARE(glimra::display_pixel_bound(), root.size());
    // Qt will not use X there, or there is no X server to ask.
    qputenv("QT_QPA_PLATFORM", "wayland");
    // QSize() is the invalid size, -1 x -1, not 0 x 0. The display is still reachable here, so
    // only the platform name can cause this answer.
    QCOMPARE(glimra::display_pixel_bound(), QSize());
    // Back to xcb, so that the unreachable display alone explains the next empty result.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", ":4242");
    QCOMPARE(glimra::display_pixel_bound(), QSize());
}

// An X server may reset when its last client leaves, which can cut off one that is just
// connecting. Each round therefore connects while the probe's connection is still held, and closes
// the probe only afterwards.
void XTestStartup::connection_made_after_the_size_probe_holds() {
#ifdef GLIMRA_TEST_XCB
    const QByteArray display = qgetenv("DISPLAY"), platform = qgetenv("QT_QPA_PLATFORM");
    auto restore = qScopeGuard([&] {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", platform);
    });
    qputenv("DISPLAY", RealProgram::display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The server drops a newcomer in some rounds only; between rounds it has
    // time to see both connections leave.
    int dropped = 0;
    for (int round = 0; round < 100; ++round) {
        QThread::msleep(20);
        // A probe that never reached the server would make the round prove nothing.
        QVERIFY(!glimra::display_pixel_bound().isEmpty());
        // As Qt connects, a moment after the launch's probe.
        xcb_connection_t* c = ::xcb_connect(nullptr, nullptr);
        // xcb_connect does not return null on failure; the error shows only through this call, and
        // even a failed connection has to be disconnected. Counting instead of stopping shows how
        // many rounds failed.
        dropped += ::xcb_connection_has_error(c) != 0;
        glimra::close_display_probe();
        ::xcb_disconnect(c);
    }
    QCOMPARE(dropped, 0);
#else
    QSKIP("needs libxcb");
#endif
}

// The picture sizes in _NET_WM_ICON, read from outside: each is its width and
// height, then that many pixels.
static QList<int> window_icon_sizes(const RealProgram& program, const QString& window) {
    // The explicit format makes xprop print the property as plain decimal numbers.
    const QString report = program.x(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), window, QStringLiteral("-notype"),
                                      QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
    // Without an equals sign, as when the window lacks the property, this section is empty and so
    // is the returned list.
    const QStringList values =
        report.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<int> sizes;
    for (qsizetype at = 0; at + 1 < values.size();) {
        const int w = values[at].trimmed().toInt(), h = values[at + 1].trimmed().toInt();
        if (w <= 0 || h <= 0)
            return {};
        sizes << w;
        // Skips the two size numbers and the pixels: a 16 x 16 picture at 0 puts the next at 258,
        // and a 20 x 20 one there leads to 660. The cast keeps the product from overflowing int.
        at += 2 + qsizetype(w) * h;
    }
    return sizes;
}

void XTestStartup::window_carries_the_logo_at_each_size() {
    QCOMPARE(program->start({}), QString());
    QString window;
    QVERIFY(
        QTest::qWaitFor([&] { return !(window = program->managed_window()).isEmpty(); }, 20000));
    // Polled, because the property may arrive after the window does. The comparison includes
    // order, so the pictures must be stored from smallest to largest.
    QTRY_COMPARE_WITH_TIMEOUT(window_icon_sizes(*program, window),
                              QList<int>({16, 20, 24, 32, 40, 48, 64, 128, 256}), 10000);
}

GLIMRA_TEST_MAIN(XTestStartup)
#include "x_test_startup.moc"

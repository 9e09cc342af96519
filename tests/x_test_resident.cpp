// The resident program from outside: later launches hand over to the first one,
// the tray keeps it alive, and without a tray a close ends it.
#include "test_support.h"

#include "real_program.h"

#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int START_TIMEOUT_MS = 30000;

QProcessEnvironment on_display(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// Runs an X client on `display` and returns what it printed.
QString x(const QString& display, const QString& program, const QStringList& args) {
    return glimra::test::run_x_tool(on_display(display), program, args);
}

// A process's visible windows, split into the ones the window manager manages
// (WM_STATE: the main window) and the rest (the icon embedded in the tray).
struct Windows {
    QStringList managed;
    QStringList embedded;
};

Windows windows_of(const QString& display, qint64 pid) {
    Windows out;
    const QStringList ids = x(display, QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        // A window that went away between the search and the look is neither.
        switch (glimra::test::window_hold(on_display(display), id)) {
        case glimra::test::WindowHold::Managed:
            out.managed << id;
            break;
        case glimra::test::WindowHold::Unmanaged:
            out.embedded << id;
            break;
        case glimra::test::WindowHold::Gone:
            break;
        }
    }
    return out;
}

QString title_of(const QString& display, const QString& id) {
    return x(display, QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
}

// A close request the way a user makes one: Alt+F4 to the window manager. On a
// busy machine the manager can miss a key that comes right after the window
// appears, so the request is repeated until the window is out of view.
bool close_window(const QString& display, const QString& id) {
    const auto viewable = [&] {
        return x(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
            .contains(QLatin1String("IsViewable"));
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        x(display, QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), "--sync", id});
        x(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
        if (QTest::qWaitFor([&] { return !viewable(); }, 3000))
            return true;
    }
    return false;
}

// Starts an Xvfb of its own choosing with openbox on it and returns its
// display, empty when none came up. On a machine where other X servers start
// and stop meanwhile, a display picked that way can be one its window manager
// cannot open; that display is dropped and another one started.
QString start_bare_display(QProcess& xvfb, QProcess& wm) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTemporaryDir scratch;
        const QString numfile = scratch.filePath(QStringLiteral("display"));
        xvfb.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>") +
                 numfile});
        if (!xvfb.waitForStarted())
            return {};
        const auto read_number = [&] {
            QFile f(numfile);
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed()
                                               : QString();
        };
        if (QTest::qWaitFor([&] { return !read_number().isEmpty(); }, START_TIMEOUT_MS)) {
            const QString bare = QLatin1Char(':') + read_number();
            wm.setProcessEnvironment(on_display(bare));
            wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            wm.start(QStringLiteral("openbox"), {});
            const auto managing = [&] {
                return x(bare, QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id"));
            };
            // A window manager that could not open the display has ended.
            if (QTest::qWaitFor([&] { return managing() || wm.state() == QProcess::NotRunning; },
                                START_TIMEOUT_MS) &&
                managing())
                return bare;
        }
        for (QProcess* p : {&wm, &xvfb}) {
            p->kill();
            p->waitForFinished();
        }
    }
    return {};
}

} // namespace

class XTestResident : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void second_launch_opens_in_the_first();
    void second_launch_brings_back_from_the_tray();
    void close_hides_into_the_tray_and_the_socket_is_private();
    void without_a_tray_a_close_ends_the_program();

private:
    QString display;
    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> runtime;
    QList<QProcess*> started;

    QProcess* launch(const QStringList& args, const QString& display_name, const QString& cwd = {});
    QString socket_path() const;
    // Launches a later copy and waits for it to end; its exit status, or -1.
    int hand_off(const QStringList& args, const QString& display_name, const QString& cwd = {});
};

void XTestResident::initTestCase() {
    display = qEnvironmentVariable("GLIMRA_X_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/run-tests.sh starts (GLIMRA_X_DISPLAY)");
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("사진 폴더"));
    glimra::test::write_image(home.path() + QStringLiteral("/사진 폴더"),
                              QStringLiteral("first.png"));
    glimra::test::write_image(home.path() + QStringLiteral("/사진 폴더"),
                              QStringLiteral("둘째.png"));
}

void XTestResident::init() {
    // Each case has a runtime folder, so a case never hands over to another's copy.
    runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime->isValid());
}

void XTestResident::cleanup() {
    for (QProcess* p : std::as_const(started)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    started.clear();
    runtime.reset();
}

QProcess* XTestResident::launch(const QStringList& args, const QString& display_name,
                                const QString& cwd) {
    auto* p = new QProcess();
    started << p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(cwd.isEmpty() ? home.path() : cwd);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(GLIMRA_BINARY), args);
    p->waitForStarted(START_TIMEOUT_MS);
    return p;
}

QString XTestResident::socket_path() const {
    return runtime->path() + QLatin1Char('/') + QString::fromLatin1(glimra::SINGLE_INSTANCE_KEY);
}

int XTestResident::hand_off(const QStringList& args, const QString& display_name,
                            const QString& cwd) {
    QProcess* p = launch(args, display_name, cwd);
    if (!p->waitForFinished(START_TIMEOUT_MS) || p->exitStatus() != QProcess::NormalExit)
        return -1;
    return p->exitCode();
}

void XTestResident::second_launch_opens_in_the_first() {
    // The update check, whose module brings Qt Network, stays out of the way.
    const QString conf = home.path() + QStringLiteral("/config/Tavrik/Tavrik Glimra.conf");
    QSettings(conf, QSettings::IniFormat).setValue(QStringLiteral("update_notify"), false);
    const auto restore = qScopeGuard(
        [&] { QSettings(conf, QSettings::IniFormat).remove(QStringLiteral("update_notify")); });
    QProcess* first = launch({}, display);
    QTRY_COMPARE_WITH_TIMEOUT(windows_of(display, first->processId()).managed.size(), 1,
                              START_TIMEOUT_MS);
    const QString win = windows_of(display, first->processId()).managed.value(0);
    QCOMPARE(title_of(display, win), QStringLiteral("Tavrik Glimra"));

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket_path()), START_TIMEOUT_MS);
    // A path relative to the launching folder, which is not the first one's.
    QCOMPARE(hand_off({QStringLiteral("둘째.png")}, display, home.path() + "/사진 폴더"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(title_of(display, win), QStringLiteral("Tavrik Glimra - 둘째.png"),
                              START_TIMEOUT_MS);
    QCOMPARE(windows_of(display, first->processId()).managed, QStringList{win});
#ifdef Q_OS_LINUX
    // Showing the window, listening and taking the hand-off need no part of Qt Network.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt6Network"));
#endif
}

void XTestResident::second_launch_brings_back_from_the_tray() {
    QProcess* first = launch({QStringLiteral("--tray")}, display);
    QTRY_VERIFY_WITH_TIMEOUT(!windows_of(display, first->processId()).embedded.isEmpty(),
                             START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket_path()), START_TIMEOUT_MS);
    QVERIFY(windows_of(display, first->processId()).managed.isEmpty());

    // The autostart command again changes nothing; a plain launch brings the window.
    QCOMPARE(hand_off({QStringLiteral("--tray")}, display), 0);
    QCOMPARE(hand_off({}, display), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windows_of(display, first->processId()).managed.size(), 1,
                              START_TIMEOUT_MS);
    QCOMPARE(first->state(), QProcess::Running);
}

void XTestResident::close_hides_into_the_tray_and_the_socket_is_private() {
    QProcess* first = launch({home.path() + QStringLiteral("/사진 폴더/first.png")}, display);
    QTRY_COMPARE_WITH_TIMEOUT(windows_of(display, first->processId()).managed.size(), 1,
                              START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!windows_of(display, first->processId()).embedded.isEmpty(),
                             START_TIMEOUT_MS);

    QVERIFY(close_window(display, windows_of(display, first->processId()).managed.value(0)));
    QTRY_VERIFY_WITH_TIMEOUT(windows_of(display, first->processId()).managed.isEmpty(),
                             START_TIMEOUT_MS);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!windows_of(display, first->processId()).embedded.isEmpty());

#ifdef Q_OS_UNIX
    const QFileInfo socket(socket_path());
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), uint(::getuid()));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
#endif
}

void XTestResident::without_a_tray_a_close_ends_the_program() {
    // A display of our own with a window manager but no tray host.
    QProcess xvfb, wm;
    const QString bare = start_bare_display(xvfb, wm);
    QVERIFY2(!bare.isEmpty(), "no display with a window manager came up");

    QProcess* first = launch({QStringLiteral("--tray")}, bare);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket_path()), START_TIMEOUT_MS);
    // Hidden and unreachable but for a later launch, which brings it forward.
    QCOMPARE(hand_off({}, bare), 0);
    QTRY_COMPARE_WITH_TIMEOUT(windows_of(bare, first->processId()).managed.size(), 1,
                              START_TIMEOUT_MS);
    QVERIFY(windows_of(bare, first->processId()).embedded.isEmpty());

    QVERIFY(close_window(bare, windows_of(bare, first->processId()).managed.value(0)));
    QVERIFY(first->waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);

    wm.kill();
    wm.waitForFinished();
    xvfb.kill();
    xvfb.waitForFinished();
}

GLIMRA_TEST_MAIN(XTestResident)
#include "x_test_resident.moc"

// Full screen under a real X server and window manager, watched from outside
// the process with xdotool and xprop.
#include "test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

namespace {

constexpr int START_TIMEOUT_MS = 30000;
constexpr int WM_TIMEOUT_MS = 15000;

} // namespace

class XTestFullscreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void f11_covers_the_screen_and_escape_restores();
    void escape_restores_the_maximized_state();

private:
    QString x(const QString& program, const QStringList& args);
    QString find_window();
    QRect geometry();
    QString state();
    void key(const QString& name);

    QString display;
    QRect screen;
    QTemporaryDir tmp;
    QProcess app;
    QString win;
};

QString XTestFullscreen::x(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The top-level window: the one the window manager manages (WM_STATE), not the
// tray icon embedded in the tray.
QString XTestFullscreen::find_window() {
    const QStringList ids =
        x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(app.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (!x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")})
                 .contains(QLatin1String("not found")))
            return id;
    return {};
}

// The client area in root coordinates. xwininfo rather than xdotool, whose
// geometry of a reparented window is off by the frame.
QRect XTestFullscreen::geometry() {
    int left = 0, top = 0, width = 0, height = 0;
    const QString out = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), win});
    for (const QString& raw : out.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const int v = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (line.startsWith(QLatin1String("Absolute upper-left X:")))
            left = v;
        else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
            top = v;
        else if (line.startsWith(QLatin1String("Width:")))
            width = v;
        else if (line.startsWith(QLatin1String("Height:")))
            height = v;
    }
    return QRect(left, top, width, height);
}

QString XTestFullscreen::state() {
    return x(QStringLiteral("xprop"),
             {QStringLiteral("-id"), win, QStringLiteral("_NET_WM_STATE")});
}

void XTestFullscreen::key(const QString& name) {
    x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

void XTestFullscreen::initTestCase() {
    display = qEnvironmentVariable("GLIMRA_X_DISPLAY");
    if (display.isEmpty())
        QSKIP("GLIMRA_X_DISPLAY is not set: no X server to run against");
    QVERIFY(tmp.isValid());
    const QString size =
        x(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}); // "1600 1000"
    const QStringList wh = size.split(QLatin1Char(' '));
    QCOMPARE(wh.size(), 2);
    screen = QRect(0, 0, wh[0].toInt(), wh[1].toInt());
    QVERIFY(!screen.isEmpty());
}

void XTestFullscreen::init() {
    const QString image = glimra::test::write_image(tmp.path(), QStringLiteral("shot.png"),
                                                    QSize(900, 600), Qt::darkCyan);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A private temp folder keeps the instance socket away from any other
    // running copy of the program.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(GLIMRA_BINARY), {image});
    QVERIFY2(app.waitForStarted(START_TIMEOUT_MS), qPrintable(app.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!(win = find_window()).isEmpty(), START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(geometry().width() > 0, WM_TIMEOUT_MS);
}

void XTestFullscreen::cleanup() {
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished(10000);
    }
    win.clear();
}

void XTestFullscreen::f11_covers_the_screen_and_escape_restores() {
    QTRY_VERIFY_WITH_TIMEOUT(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")),
                             WM_TIMEOUT_MS);
    const QRect before = geometry();
    QVERIFY2(before != screen, "the window starts smaller than the screen");

    key(QStringLiteral("F11"));
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), screen, WM_TIMEOUT_MS);
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));

    key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), before, WM_TIMEOUT_MS);
    QVERIFY(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));
    QVERIFY(!state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED")));
    QCOMPARE(app.state(), QProcess::Running);
}

void XTestFullscreen::escape_restores_the_maximized_state() {
    // Maximize the way a user does under this window manager: double-click
    // the title bar, which sits just above the client area.
    const QRect normal = geometry();
    x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QString::number(normal.center().x()),
       QString::number(normal.top() - 8), QStringLiteral("click"), QStringLiteral("--repeat"),
       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")) &&
                                 state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")),
                             WM_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(geometry().width() > normal.width(), WM_TIMEOUT_MS);
    const QRect maximized = geometry();

    key(QStringLiteral("F11"));
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), screen, WM_TIMEOUT_MS);
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));

    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")),
                             WM_TIMEOUT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), maximized, WM_TIMEOUT_MS);
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")));
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")));
}

GLIMRA_TEST_MAIN(XTestFullscreen)
#include "x_test_fullscreen.moc"

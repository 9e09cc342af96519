// Full screen under a real X server and window manager, watched from outside
// the process with xdotool and xprop.
#include "test_support.h"

#include "real_program.h"

#include <QRect>

#include <memory>

using glimra::test::RealProgram;

namespace {

// The longer limit is for the first window of a fresh process, the shorter one for the window
// manager's answer to a key or click.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int WM_TIMEOUT_MS = 15000;

} // namespace

// One RealProgram object and one home folder serve the whole class, while init() starts a new
// process for each test and cleanup() stops it. Tests send keys or clicks, then poll geometry()
// and state() until the window manager has caught up.
class XTestFullscreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void f11_covers_the_screen_and_escape_restores();
    void escape_restores_the_maximized_state();

private:
    // Needs app, so initTestCase() creates it before asking for the display size.
    QString x(const QString& tool, const QStringList& args) { return app->x(tool, args); }
    QRect geometry();
    QString state();
    void key(const QString& name) { app->press(win, name); }

    QRect screen;
    QTemporaryDir tmp;
    std::unique_ptr<RealProgram> app;
    QString win;
};

// The client area in root coordinates. xwininfo rather than xdotool, whose
// geometry of a reparented window is off by the frame.
QRect XTestFullscreen::geometry() {
    return glimra::test::xwininfo_geometry(
        x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), win}));
}

// Returns xprop's text as it is; the tests look for atom names in it.
QString XTestFullscreen::state() {
    return x(QStringLiteral("xprop"),
             {QStringLiteral("-id"), win, QStringLiteral("_NET_WM_STATE")});
}

void XTestFullscreen::initTestCase() {
    if (RealProgram::display().isEmpty())
        QSKIP("GLIMRA_X_DISPLAY is not set: no X server to run against");
    QVERIFY(tmp.isValid());
    // Only created here, not started: x() already works without the program running.
    app = std::make_unique<RealProgram>(tmp.path());
    const QString size =
        x(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}); // "1600 1000"
    const QStringList wh = size.split(QLatin1Char(' '));
    QCOMPARE(wh.size(), 2);
    // "1600 1000" becomes QRect(0, 0, 1600, 1000), in the same root coordinates as geometry(), so
    // the two compare directly.
    screen = QRect(0, 0, wh[0].toInt(), wh[1].toInt());
    // Text that is not a number converts to 0 and is caught here.
    QVERIFY(!screen.isEmpty());
}

void XTestFullscreen::init() {
    const QString image = glimra::test::write_image(tmp.path(), QStringLiteral("shot.png"),
                                                    QSize(900, 600), Qt::darkCyan);
    QCOMPARE(app->start({image}), QString());
    // qWaitFor keeps the look that succeeded; QTRY would look once more, and
    // a window lookup can come back empty while the window manager works.
    QVERIFY(QTest::qWaitFor([&] { return !(win = app->managed_window()).isEmpty(); },
                            START_TIMEOUT_MS));
    // The tests take their baseline geometry at once, so it has to be readable by the end of
    // init().
    QTRY_VERIFY_WITH_TIMEOUT(geometry().width() > 0, WM_TIMEOUT_MS);
}

void XTestFullscreen::cleanup() {
    // Stops the process but keeps the object, which the next init() starts again.
    if (app)
        app->stop();
    win.clear();
}

void XTestFullscreen::f11_covers_the_screen_and_escape_restores() {
    QTRY_VERIFY_WITH_TIMEOUT(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")),
                             WM_TIMEOUT_MS);
    const QRect before = geometry();
    // If the window filled the screen from the start, the comparisons below would prove nothing.
    QVERIFY2(before != screen, "the window starts smaller than the screen");

    key(QStringLiteral("F11"));
    // The change is asynchronous, so the geometry is polled first and the state is read once it
    // fits.
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), screen, WM_TIMEOUT_MS);
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));

    key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), before, WM_TIMEOUT_MS);
    QVERIFY(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));
    // The shared prefix covers both the HORZ and the VERT atom.
    QVERIFY(!state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED")));
    // Escape has to leave full screen without ending the program.
    QCOMPARE(app->process().state(), QProcess::Running);
}

void XTestFullscreen::escape_restores_the_maximized_state() {
    // Maximize the way a user does under this window manager: double-click
    // the title bar, which sits just above the client area.
    const QRect normal = geometry();
    // --sync waits until the window is active, so the double click does not race with the
    // activation.
    x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
    // Eight pixels above the client area: with its top at 100 the pointer goes to y = 92. Two
    // clicks 60 ms apart count as a double click.
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QString::number(normal.center().x()),
       QString::number(normal.top() - 8), QStringLiteral("click"), QStringLiteral("--repeat"),
       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")) &&
                                 state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")),
                             WM_TIMEOUT_MS);
    // The state can change before the new size arrives, so the size is waited for separately;
    // otherwise the line below could record the old one.
    QTRY_VERIFY_WITH_TIMEOUT(geometry().width() > normal.width(), WM_TIMEOUT_MS);
    const QRect maximized = geometry();

    key(QStringLiteral("F11"));
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), screen, WM_TIMEOUT_MS);
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));

    key(QStringLiteral("Escape"));
    // Full screen has to be gone before the geometry is compared with the maximized one. A return
    // to the normal size would fail there.
    QTRY_VERIFY_WITH_TIMEOUT(!state().contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")),
                             WM_TIMEOUT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(geometry(), maximized, WM_TIMEOUT_MS);
    // Both axes are checked, since a window can be maximized in one direction alone.
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")));
    QVERIFY(state().contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")));
}

GLIMRA_TEST_MAIN(XTestFullscreen)
#include "x_test_fullscreen.moc"

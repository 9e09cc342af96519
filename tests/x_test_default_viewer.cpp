// The default-viewer question of the real program, seen from outside: its
// window, its place above the others and what its answers leave on disk.
#include "test_support.h"

#include "real_program.h"

#include <QDir>
#include <QFile>

#include <memory>

using glimra::test::RealProgram;

namespace {

const QString PROMPT_TITLE = QStringLiteral("Tavrik Glimra");

void write_text(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class XTestDefaultViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void never_again_is_stored();
    void a_tray_start_consumes_the_skip();

private:
    QString settings_file() const {
        return home->filePath(QStringLiteral("config/Tavrik/Tavrik Glimra.conf"));
    }
    // The question's window: managed, titled like the program, not the main window.
    QString prompt_window() const;
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<RealProgram> program;
};

void XTestDefaultViewer::init() {
    if (RealProgram::display().isEmpty())
        QSKIP("needs the X display and D-Bus session that scripts/run-tests.sh starts");
    home = std::make_unique<QTemporaryDir>();
    program = std::make_unique<RealProgram>(home->path());
    // Installed for this user only, and the program not yet the default.
    write_text(home->filePath(QStringLiteral("data/applications/tavrik-glimra.desktop")),
               "[Desktop Entry]\nType=Application\nName=Tavrik Glimra\nExec=tavrik-glimra %F\n"
               "MimeType=image/jpeg;image/png;\n");
}

void XTestDefaultViewer::cleanup() {
    program.reset();
    home.reset();
}

QProcessEnvironment XTestDefaultViewer::environment() const {
    QProcessEnvironment env = program->environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), home->filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home->filePath(QStringLiteral("none")));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return env;
}

QString XTestDefaultViewer::prompt_window() const {
    for (const QString& id : program->windows_titled(PROMPT_TITLE))
        if (glimra::test::window_hold(program->environment(), id) ==
            glimra::test::WindowHold::Managed)
            return id;
    return {};
}

void XTestDefaultViewer::never_again_is_stored() {
    const QString photo = glimra::test::write_image(home->path(), QStringLiteral("photo.png"));
    QCOMPARE(program->start({photo}, environment()), QString());

    QString prompt;
    // qWaitFor keeps the look that succeeded; QTRY would look once more, and
    // a window lookup can come back empty while the window manager works.
    QVERIFY(QTest::qWaitFor([&] { return !(prompt = prompt_window()).isEmpty(); }, 20000));
    const QString state = program->x(
        QStringLiteral("xprop"), {QStringLiteral("-id"), prompt, QStringLiteral("_NET_WM_STATE")});
    QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_ABOVE")), qPrintable(state));
    const QString geometry =
        program->x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), prompt});
    const QString size = geometry.section(QStringLiteral("Geometry: "), 1).section(u'x', 0, 0);
    QVERIFY2(size.toInt() >= 420, qPrintable(geometry));

    // The focus starts on "기본 앱 설정 열기"; two steps back is "다시 묻지 않기".
    for (const char* key : {"shift+Tab", "shift+Tab", "space"})
        program->press(prompt, QString::fromLatin1(key));
    QTRY_VERIFY_WITH_TIMEOUT(prompt_window().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        read_text(settings_file()).contains(QLatin1String("default_prompt_never=true")), 10000);
    // Nothing was made the default on the way.
    QVERIFY(!QFile::exists(home->filePath(QStringLiteral("config/mimeapps.list"))));
}

void XTestDefaultViewer::a_tray_start_consumes_the_skip() {
    write_text(settings_file(), "[General]\ndefault_prompt_skip_once=true\n");
    QCOMPARE(program->start({QStringLiteral("--tray")}, environment()), QString());
    QTRY_VERIFY_WITH_TIMEOUT(
        !read_text(settings_file()).contains(QLatin1String("default_prompt_skip_once")), 20000);
}

GLIMRA_TEST_MAIN(XTestDefaultViewer)
#include "x_test_default_viewer.moc"

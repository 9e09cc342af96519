// Starts the real program and reads its controls the way a screen reader does:
// over the AT-SPI accessibility bus.
#include "test_support.h"

#include "real_program.h"

#include <QFile>

#include <memory>

using glimra::test::RealProgram;

namespace {

// Prints "role<TAB>showing|hidden<TAB>name" for every control of the
// application named argv[1].
const char WALKER[] = R"py(
import sys, pyatspi
ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
         pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_TREE,
         pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE}
VIEWS = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE}
def walk(node, depth):
    if node is None or depth > 40:
        return
    if node.getRole() in ROLES:
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
        print("%s\t%s\t%s" % (node.getRoleName(), "showing" if showing else "hidden", node.name))
    # The cells of a view are its data, not controls; a tree over a big folder
    # has thousands of them. Its columns say what each row reads out.
    if node.getRole() in VIEWS:
        if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE):
            print("%s columns\t%s\t%d" % (node.getRoleName(), "showing" if showing else "hidden",
                                           node.queryTable().nColumns))
        return
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == sys.argv[1]:
        walk(app, 0)
        sys.exit(0)
sys.exit(2)
)py";

} // namespace

class XTestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void every_control_is_named();

private:
    // The controls as the bus lists them, or nothing while the program is not
    // registered yet.
    QStringList controls();
    void key(const QString& keys);

    QTemporaryDir home;
    std::unique_ptr<RealProgram> program;
    QProcessEnvironment env;
    QString walker;
};

void XTestAccessibility::initTestCase() {
    if (RealProgram::display().isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the X display and D-Bus session that scripts/run-tests.sh starts");
    walker = home.filePath(QStringLiteral("walk.py"));
    QFile script(walker);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(WALKER);
    script.close();
    program = std::make_unique<RealProgram>(home.path());
    env = program->environment();
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const QString photo = glimra::test::write_image(home.path(), QStringLiteral("photo.png"),
                                                    QSize(320, 240), Qt::darkCyan);
    QCOMPARE(program->start({photo}, env), QString());
}

void XTestAccessibility::cleanupTestCase() {
    program.reset();
}

QStringList XTestAccessibility::controls() {
    QProcess walk;
    walk.setProcessEnvironment(env);
    // The distribution's interpreter, where python3-pyatspi lives.
    walk.start(QStringLiteral("/usr/bin/python3"), {walker, QStringLiteral("Tavrik Glimra")});
    if (!walk.waitForFinished(20000) || walk.exitCode() != 0)
        return {};
    return QString::fromUtf8(walk.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void XTestAccessibility::key(const QString& keys) {
    // The managed window, not the tray icon, which may carry the same title.
    QString window;
    // qWaitFor keeps the look that succeeded; QTRY would look once more, and
    // a window lookup can come back empty while the window manager works.
    QVERIFY(
        QTest::qWaitFor([&] { return !(window = program->managed_window()).isEmpty(); }, 20000));
    program->press(window, keys);
}

void XTestAccessibility::every_control_is_named() {
    QTRY_VERIFY_WITH_TIMEOUT(controls().contains(QStringLiteral("push button\tshowing\t열기")),
                             20000);
    key(QStringLiteral("ctrl+l")); // the browser's controls show in list mode
    // A walk can fail while the folder tree is still filling in; check the
    // one that succeeded, not a later one.
    QStringList seen;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return (seen = controls()).contains(QStringLiteral("slider\tshowing\t썸네일 크기"));
        },
        20000));
    for (const QString& line : seen)
        QVERIFY2(!line.section(QLatin1Char('\t'), 2).trimmed().isEmpty(), qPrintable(line));
    const QStringList expected = {
        "push button\tshowing\t뒤로 (Alt+←)",
        "push button\tshowing\t앞으로 (Alt+→)",
        "push button\tshowing\t상위 폴더 (Backspace)",
        "push button\tshowing\t작게",
        "push button\tshowing\t크게",
        "slider\tshowing\t썸네일 크기",
        "tree\tshowing\t폴더 트리",
        // Only the names the tree shows, not the file model's hidden columns.
        "tree columns\tshowing\t1",
        "list\tshowing\t썸네일 목록",
        "push button\tshowing\t열기",
        "check box\tshowing\t목록보기",
        "push button\tshowing\t원본크기",
        "push button\tshowing\t더보기",
        "push button\thidden\t편집 종료",
    };
    for (const QString& e : expected)
        QVERIFY2(seen.contains(e),
                 qPrintable(e + QStringLiteral(" not among:\n") + seen.join(QLatin1Char('\n'))));
    // All 22 commands of both toolbars, "더보기" and the five browser buttons.
    qsizetype buttons = 0;
    for (const QString& line : seen)
        buttons += line.startsWith(QLatin1String("push button")) ||
                   line.startsWith(QLatin1String("check box"));
    QVERIFY2(buttons >= 22 + 1 + 5, qPrintable(seen.join(QLatin1Char('\n'))));
}

GLIMRA_TEST_MAIN(XTestAccessibility)
#include "x_test_accessibility.moc"

#pragma once

// For the end-to-end tests only: they are built with GLIMRA_BINARY.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace glimra::test {

// The client area in root coordinates from xwininfo's report; xdotool's
// geometry of a reparented window is off by the frame.
inline QRect xwininfo_geometry(const QString& report) {
    int left = 0, top = 0, width = 0, height = 0;
    for (const QString& raw : report.split(QLatin1Char('\n'))) {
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

// The trimmed output of an X tool run in `env`, empty when it did not finish.
// A tool that walks the window tree or reads a window dies with an X error
// when a window goes away under it, as the program's passing windows do while
// it starts and hides; such a run proves nothing and is made again. A window
// that is gone for good fails every time and reads as empty.
inline QString run_x_tool(const QProcessEnvironment& env, const QString& tool,
                          const QStringList& args) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        if (!p.waitForFinished(10000))
            return {};
        if (!p.readAllStandardError().contains("X Error of failed request"))
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return {};
}

// How the window manager holds a window: it manages the program's top-level
// window (WM_STATE), not the icon embedded in the tray nor a popup.
enum class WindowHold { Managed, Unmanaged, Gone };

inline WindowHold window_hold(const QProcessEnvironment& env, const QString& id) {
    const QString state = run_x_tool(env, QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")});
    if (state.startsWith(QLatin1String("WM_STATE(WM_STATE):")))
        return WindowHold::Managed;
    return state.contains(QLatin1String("not found")) ? WindowHold::Unmanaged : WindowHold::Gone;
}

// The real program on the X display that scripts/run-tests.sh starts, with a
// home, settings folder and temporary folder of its own, and the X tools that
// read it from outside. Every launch shares one environment, so a second
// launch reaches the first one's instance socket and no other.
class RealProgram {
public:
    // `home` must exist; the settings folder (config/), the temporary folder
    // (tmp/) and the runtime folder that holds the instance socket (runtime/,
    // private as the desktop makes it) are made inside it.
    explicit RealProgram(const QString& home) : _home(home) {
        QDir(home).mkpath(QStringLiteral("config"));
        QDir(home).mkpath(QStringLiteral("tmp"));
        QDir(home).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~RealProgram() { stop(); }
    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    // The display to run on, empty when the tests run without one.
    static QString display() { return qEnvironmentVariable("GLIMRA_X_DISPLAY"); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), _home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), _home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), _home + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home + QStringLiteral("/runtime"));
        return env;
    }

    // Empty when the program started, otherwise why not.
    QString start(const QStringList& args) { return start(args, environment()); }
    QString start(const QStringList& args, const QProcessEnvironment& env) {
        _process.setProcessEnvironment(env);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(GLIMRA_BINARY), args);
        return _process.waitForStarted(10000) ? QString() : _process.errorString();
    }
    // A further launch, as a user starting the program again; its exit code,
    // or -1 when it did not end.
    int launch_again(const QStringList& args) const {
        QProcess again;
        again.setProcessEnvironment(environment());
        again.start(QStringLiteral(GLIMRA_BINARY), args);
        return again.waitForFinished(20000) && again.exitStatus() == QProcess::NormalExit
                   ? again.exitCode()
                   : -1;
    }
    QProcess& process() { return _process; }
    void stop() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    // The trimmed output of an X tool run against the display, empty on failure.
    QString x(const QString& tool, const QStringList& args) const {
        return run_x_tool(environment(), tool, args);
    }
    // Ids of the visible windows whose whole title is `title`.
    QStringList windows_titled(const QString& title) const {
        return x(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"),
                  QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The program's top-level window: the one the window manager manages
    // (WM_STATE), not the icon embedded in the tray. Empty while there is none.
    QString managed_window() const {
        const QStringList ids = x(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--pid"), QString::number(_process.processId())})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (window_hold(environment(), id) == WindowHold::Managed)
                return id;
        return {};
    }
    // Activates the window and types the keys (xdotool's names, "ctrl+w").
    void press(const QString& window, const QString& keys) const {
        x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                      window, QStringLiteral("key"), keys});
    }

private:
    QString _home;
    QProcess _process;
};

} // namespace glimra::test

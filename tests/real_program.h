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
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        if (!p.waitForFinished(10000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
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
            if (!x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")})
                     .contains(QLatin1String("not found")))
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

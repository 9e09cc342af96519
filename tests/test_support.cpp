#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace glimra::test {

void isolate_environment() {
    static QTemporaryDir home;
    const QString root = home.path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("Pictures"));
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_PICTURES_DIR", (root + QStringLiteral("/Pictures")).toLocal8Bit());
    // The instance socket lives here: a test's program never reaches another one's.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
}

QString write_image(const QString& dir, const QString& name, QSize size, QColor color,
                    const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!img.save(path, format))
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

QString write_bytes(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

bool running_as_root() {
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

#ifdef Q_OS_UNIX
FileSizeLimit::FileSizeLimit(qint64 bytes) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0)
        return;
    _old_cur = qint64(lim.rlim_cur);
    // Without this the kernel's SIGXFSZ would end the test instead of failing the write.
    _old_handler = std::signal(SIGXFSZ, SIG_IGN);
    lim.rlim_cur = rlim_t(bytes);
    _active = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim{};
    if (_active && ::getrlimit(RLIMIT_FSIZE, &lim) == 0) {
        lim.rlim_cur = rlim_t(_old_cur);
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::signal(SIGXFSZ, _old_handler);
}
#endif

} // namespace glimra::test

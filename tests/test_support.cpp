#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>

#ifdef Q_OS_UNIX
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

} // namespace glimra::test

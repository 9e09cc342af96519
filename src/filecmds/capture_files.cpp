#include "filecmds/capture_files.h"

#include "integration/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryFile>

namespace glimra {

namespace {

// Far more than a second can hold; only a folder full of our own names gets here.
constexpr int MAX_SAME_SECOND = 10000;

} // namespace

QString capture_file_name(const QDateTime& when, int n) {
    const QString stem = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return n <= 1 ? stem + QStringLiteral(".png") : QStringLiteral("%1_%2.png").arg(stem).arg(n);
}

QString write_capture(const QPixmap& shot, const QString& folder, const QDateTime& when) {
    if (shot.isNull())
        return {};
    // Written in full under a name of its own first, so the capture never
    // shows up half-written.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".capture-XXXXXX.png")));
    if (!part.open() || !shot.save(&part, "PNG") || !part.flush())
        return {};
    part.close();
    if (part.error() != QFileDevice::NoError)
        return {};
    part.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (int n = 1; n <= MAX_SAME_SECOND; ++n) {
        const QString path =
            QDir::toNativeSeparators(QDir(folder).filePath(capture_file_name(when, n)));
        const QFileInfo taken(path);
        if (taken.exists() || taken.isSymLink())
            continue;
        // The rename refuses a name that was taken meanwhile.
        if (!rename_file(part.fileName(), path)) {
            part.setAutoRemove(false);
            return path;
        }
        if (!QFileInfo(path).exists())
            return {};
    }
    return {};
}

} // namespace glimra

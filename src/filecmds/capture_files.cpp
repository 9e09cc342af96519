#include "filecmds/capture_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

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
    for (int n = 1; n <= MAX_SAME_SECOND; ++n) {
        const QString path =
            QDir::toNativeSeparators(QDir(folder).filePath(capture_file_name(when, n)));
        QFile file(path);
        // NewOnly claims the name atomically, so a file that appears meanwhile
        // is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink())
                continue;
            return {};
        }
        const bool written = shot.save(&file, "PNG") && file.flush();
        file.close();
        if (written && file.error() == QFileDevice::NoError)
            return path;
        file.remove();
        return {};
    }
    return {};
}

} // namespace glimra

#include "viewer/decode_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace glimra {

namespace {

// The reader's own text for data it cannot decode, in the loaded translation.
QString unreadable_text() {
    return QCoreApplication::translate("QImageReader", "Unable to read image data");
}

} // namespace

bool is_regular_file(const QString& path) {
    // QFileInfo follows links and counts only regular files as files.
    return QFileInfo(path).isFile();
}

bool within_allocation_limit(QSize declared, int limit_mb) {
    if (limit_mb <= 0)
        return true;
    const qint64 bytes = qint64(declared.width()) * qint64(declared.height()) * 4;
    return bytes <= qint64(limit_mb) * 1024 * 1024;
}

QString decode_refusal(QImageReader& reader) {
    const QString path = reader.fileName();
    if (QFileInfo::exists(path) && !is_regular_file(path))
        return unreadable_text();
    const QSize declared = reader.size();
    if (declared.isValid() && !within_allocation_limit(declared, QImageReader::allocationLimit()))
        return unreadable_text();
    return {};
}

QString read_failure(const QImageReader& reader) {
    if (reader.error() == QImageReader::FileNotFoundError && is_regular_file(reader.fileName())) {
        QFile file(reader.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
    }
    return reader.errorString();
}

} // namespace glimra

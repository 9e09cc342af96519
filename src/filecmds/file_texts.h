#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace glimra {

// "'사진.jpg' 파일을 휴지통으로 보낼까요?" for one file, "3개 파일을 …" for several.
QString delete_question(const QStringList& paths);

// The warning after a delete: the base names that stayed, one per line.
QString not_deleted_text(const QStringList& names);

// The five lines of the file information box.
struct FileFacts {
    QString path;
    int width = 0;
    int height = 0;
    int bits = 0;
    qint64 bytes = 0;
    QDateTime modified; // local time
};

QString info_text(const FileFacts& facts);

// The warning after a refused rename: the system's error and both paths.
QString rename_error_text(int code, const QString& message, const QString& from, const QString& to);

} // namespace glimra

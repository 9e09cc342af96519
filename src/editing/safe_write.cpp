#include "editing/safe_write.h"

#include "integration/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace glimra {

namespace {

// Opens a new file with a short name that no other file in `dir` has.
bool open_new_temp(QFile& file, const QString& dir) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".glimra-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        file.setFileName(QDir(dir).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // Only a taken name is worth another try.
        if (!QFileInfo::exists(file.fileName()))
            return false;
    }
    return false;
}

} // namespace

bool write_file_safely(const QString& path, const QByteArray& bytes) {
    QFileInfo target(path);
    // Like an editor, write through a link to the file it names.
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    const QString final_path = target.absoluteFilePath();
    QFile temp;
    if (!open_new_temp(temp, target.absolutePath()))
        return false;
    if (target.exists())
        temp.setPermissions(target.permissions());
    // The last buffered bytes reach the disk only on flush; a failure there
    // (disk full, file-size limit) must not count as written.
    const bool written = temp.write(bytes) == bytes.size() && temp.flush() &&
                         temp.error() == QFileDevice::NoError && sync_to_disk(temp);
    temp.close();
    if (written && temp.error() == QFileDevice::NoError &&
        replace_file(temp.fileName(), final_path))
        return true;
    temp.remove();
    return false;
}

} // namespace glimra

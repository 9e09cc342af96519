#pragma once

#include <QByteArray>
#include <QString>

namespace glimra {

// Writes `bytes` to a temporary file of its own beside `path` and puts it in
// the place of `path` only once every byte is on disk: a failed or interrupted
// write leaves an existing file byte for byte as it was. The temporary name is
// short, so a target whose name is near the file system's limit still works.
bool write_file_safely(const QString& path, const QByteArray& bytes);

} // namespace glimra

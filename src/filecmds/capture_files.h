#pragma once

#include <QDateTime>
#include <QString>

class QPixmap;

namespace glimra {

// "20250307_090503.png"; a second file of the same second gets "_2", then "_3".
QString capture_file_name(const QDateTime& when, int n = 1);

// Writes the shot as PNG into `folder` under the first free name for `when`,
// never over an existing file. The written path, or empty when nothing was
// written (a failed write leaves no partial file behind).
QString write_capture(const QPixmap& shot, const QString& folder, const QDateTime& when);

} // namespace glimra

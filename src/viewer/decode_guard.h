#pragma once

#include <QSize>
#include <QString>

class QImageReader;

namespace glimra {

// Whether the path, after following links, is a regular file. Anything else
// (a FIFO, a device, a socket) would block a reader that opens it, for good.
bool is_regular_file(const QString& path);

// Whether a picture of the declared size fits the decoder's limit in megabytes
// (0: no limit) at 4 bytes a pixel, the depth it takes once it is shown.
bool within_allocation_limit(QSize declared, int limit_mb);

// Why the reader's file must not be decoded, or empty when it may. Only regular
// files are opened at all; a declared size past the reader's allocation limit is
// refused from the header, since a scaled read (thumbnails, preview) never
// reaches the allocation that the limit guards and decodes the whole file anyway.
// Every decode asks this first.
QString decode_refusal(QImageReader& reader);

// The reason a read failed. The reader calls every failure to open the file
// "file not found"; for a file that is there, the system's own reason.
QString read_failure(const QImageReader& reader);

} // namespace glimra

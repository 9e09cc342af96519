#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace glimra {

// Sizes of the logo the hicolor icon theme gets, in pixels.
inline constexpr int DESKTOP_ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256, 512};

// The MIME types of file names with these extensions (".png" and so on), each
// once, sorted: what the desktop entry and the AppStream file announce. MNG is
// filed under video/ by the shared MIME database, and is still ours to open.
QStringList mime_types_of_extensions(const QStringList& extensions);

// The AppStream id, the maker's host reversed: "https://glimra.example.com"
// gives "com.example.glimra.tavrik_glimra". Software centres want reverse-DNS
// ids without hyphens.
QString appstream_id(const QString& site);

// A template with "@MIME_TYPES@" (the desktop entry's "a;b;" list),
// "@MIME_TYPES_XML@" (one <mediatype> line each) and every "@NAME@" of `values`
// filled in, the values escaped for XML.
QString fill_desktop_template(const QString& text, const QStringList& mime_types,
                              const QMap<QString, QString>& values = {});

} // namespace glimra

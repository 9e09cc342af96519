#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace glimra {

// The toolbar's glyph pictures as the last launch painted them, so the next
// one shows them without waiting for the icon theme. `key` names what they
// were painted from (the theme and the glyphs asked for); pictures kept under
// another key are not used.
QByteArray encode_glyph_cache(const QByteArray& key, const QList<QImage>& images);

// The pictures, or nothing when `data` was written under another key, holds
// another number of pictures, or is damaged.
std::optional<QList<QImage>> decode_glyph_cache(QByteArrayView data, const QByteArray& key,
                                                qsizetype count);

// The file in the user's cache folder; empty when there is no cache folder.
QString glyph_cache_path();

} // namespace glimra

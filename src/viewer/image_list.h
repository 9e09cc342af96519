#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <compare>

namespace glimra {

// Lower-case extensions with their dot, from the installed image-format plug-ins.
// Built on first use; main() asks for it once before any folder is listed.
const QSet<QString>& SUPPORTED();

// The text from the last dot of the name's last component, when some character
// other than a dot stands before that dot; otherwise empty.
QString file_extension(const QString& path);

bool is_image(const QString& path);

// Alternating text and number pieces, always beginning and ending with text;
// text compares by code point after lower-casing, numbers by value. Encoded as
// one string so a comparison is a single scan: each text piece ends in U+0000,
// which sorts before every character, so a shorter piece comes first; each
// number is its digit count as one character followed by its digits without
// leading zeros, so a shorter number is a smaller one.
struct NaturalKey {
    QString encoded;
    std::strong_ordering operator<=>(const NaturalKey& other) const;
    bool operator==(const NaturalKey& other) const = default;
};

NaturalKey natural_key(const QString& name);

// Stable sort of bare file names by natural_key.
void sort_natural(QStringList& names);

// The filter text of the open dialog: "이미지 (*.bmp *.gif ...);;모든 파일 (*)".
QString open_dialog_filter(const QSet<QString>& extensions);

} // namespace glimra

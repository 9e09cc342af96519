#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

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

// A folder's candidates for the image list: every entry that is no folder, in
// natural order, or the system's text of why the folder could not be read.
// Keeping those that are images gives the image list in its order.
struct SortedFolder {
    QStringList names;
    QString error;
};
SortedFolder sorted_folder(const QString& folder);
QStringList image_names(const SortedFolder& folder);

// The folder the image list of `path` comes from: the folder itself, or the
// folder a file is in.
QString folder_of(const QString& abs_path, bool is_folder);

// Reads and sorts the folder of the path named at launch on a thread from the
// first moment of start-up; needs no application object. The window's first
// opening of that folder takes it with `take_listing_ahead`, which forgets any
// other; empty when there is none.
void start_listing_ahead(const QString& path);
std::optional<SortedFolder> take_listing_ahead(const QString& folder);

// The filter text of the open dialog: "이미지 (*.bmp *.gif ...);;모든 파일 (*)".
QString open_dialog_filter(const QSet<QString>& extensions);

} // namespace glimra

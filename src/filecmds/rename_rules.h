#pragma once

#include <QString>

namespace glimra {

// A base name cut at its extension by the one extension rule: "photo.jpg" gives
// "photo" and ".jpg"; ".hidden" and "noext" have no extension.
struct NameParts {
    QString stem;
    QString ext;
};

NameParts split_name(const QString& name);

// The new base name for a rename of `old_name` answered with `answer`, or empty
// when there is nothing to do: a blank answer or the unchanged stem. An answer
// without an extension keeps the old one.
QString renamed_file_name(const QString& old_name, const QString& answer);

// Whether `name` names an entry of the folder it is joined to: no separator, no
// "." or "..", and on Windows no drive or stream colon, any of which would
// take a rename into another folder.
bool is_plain_file_name(const QString& name);

} // namespace glimra

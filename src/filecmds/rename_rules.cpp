/*
 * Works out the new base name for a rename and checks it, using string operations alone and never
 * looking at the disk.
 */
#include "filecmds/rename_rules.h"

#include "viewer/image_list.h"

#include <algorithm>

namespace glimra {

NameParts split_name(const QString& name) {
    const QString ext = file_extension(name);
    // The extension keeps its dot, so stem + ext gives the whole name back.
    return {name.left(name.size() - ext.size()), ext};
}

QString renamed_file_name(const QString& old_name, const QString& answer) {
    const QString wanted = answer.trimmed();
    const NameParts old_parts = split_name(old_name);
    if (wanted.isEmpty() || wanted == old_parts.stem)
        return {};
    // For "a.jpg", the answer "b" gives "b.jpg", while "b.png" is taken as typed.
    return file_extension(wanted).isEmpty() ? wanted + old_parts.ext : wanted;
}

bool is_plain_file_name(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The file system would cut the name at a NUL.
    QString refused = QStringLiteral("/");
    refused += QChar(0);
#ifdef Q_OS_WIN
    refused += QStringLiteral("\\:");
#endif
    return std::none_of(name.begin(), name.end(), [&](QChar c) { return refused.contains(c); });
}

} // namespace glimra

#include "filecmds/rename_rules.h"

#include "viewer/image_list.h"

namespace glimra {

NameParts split_name(const QString& name) {
    const QString ext = file_extension(name);
    return {name.left(name.size() - ext.size()), ext};
}

QString renamed_file_name(const QString& old_name, const QString& answer) {
    const QString wanted = answer.trimmed();
    const NameParts old_parts = split_name(old_name);
    if (wanted.isEmpty() || wanted == old_parts.stem)
        return {};
    return file_extension(wanted).isEmpty() ? wanted + old_parts.ext : wanted;
}

} // namespace glimra

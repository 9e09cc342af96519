#include "browser/folder_icon_provider.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace glimra {

void FolderIconProvider::load_theme_icons() {
    // The kind icons come from the theme once; none of them needs a MIME lookup.
    const QFileIconProvider themed;
    _folder = themed.icon(QFileIconProvider::Folder);
    _drive = themed.icon(QFileIconProvider::Drive);
    _file = themed.icon(QFileIconProvider::File);
}

QIcon FolderIconProvider::icon(IconType type) const {
    switch (type) {
    case Folder:
        return _folder;
    case Drive:
    case Computer:
        return _drive;
    default:
        return _file;
    }
}

QIcon FolderIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return _drive;
    return info.isDir() ? _folder : _file;
}

QString FolderIconProvider::type(const QFileInfo& info) const {
    // Shown nowhere (the tree has only its name column); kept cheap.
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
}

} // namespace glimra

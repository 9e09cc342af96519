#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>

namespace glimra {

// Icons for the folder tree from the entry's kind alone. The default provider
// looks every entry up in the MIME database, on the GUI thread, for every file
// of a listed folder, although the tree shows folders only: in a folder of
// 100,000 files that held the keys for seconds.
// Until the theme's icons are loaded, every row has none.
class FolderIconProvider : public QAbstractFileIconProvider {
public:
    // The icon theme must be free for this thread.
    void load_theme_icons();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon _folder, _drive, _file;
};

} // namespace glimra

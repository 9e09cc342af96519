#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <memory>

#include "browser/folder_icon_provider.h"

class QFileSystemModel;

namespace glimra {

// The folder tree's model with its icons. Its reader thread lists folders in
// turns it chooses; a launch into a folder starts it first thing, so the
// folders its tree shows are read while the window is made.
class FolderTree {
public:
    FolderTree();
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    QFileSystemModel* model() const { return _model.get(); }
    // The folder read ahead, empty when none was.
    const QString& read_ahead() const { return _ahead; }

    // Asks the reader for the folders a tree showing `folder` expands around
    // it: the top level and every folder on its path.
    void read_ahead(const QString& folder);
    // Puts what the reader has listed of them on the model, sorted as the
    // model would sort it a turn later; waits until the deadline for the rest.
    void take_read(QDeadlineTimer deadline);
    // The theme's icons on every row, present and to come. The icon theme
    // must be free for this thread (wait_for_icon_theme_indexes).
    void show_icons();

private:
    // Declared first, ended last: the model asks it for every row's icon.
    FolderIconProvider _icons;
    std::unique_ptr<QFileSystemModel> _model;
    QString _ahead;
    // Folders asked for whose listing has not reached the model.
    QStringList _unread;
};

// Starts a folder tree reading ahead for `folder`, which a browser made later
// takes over with take_folder_tree_ahead. GUI thread only.
void start_folder_tree_ahead(const QString& folder);
std::unique_ptr<FolderTree> take_folder_tree_ahead();

} // namespace glimra

#include "browser/folder_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QList>
#include <QThread>

#include <utility>

namespace glimra {

FolderTree::FolderTree() : _model(std::make_unique<QFileSystemModel>()) {
    // Folders only, and nothing per file: no MIME lookups for icons and no
    // watching, which in a huge folder would cost the GUI thread per entry.
    _model->setOptions(QFileSystemModel::DontWatchForChanges);
    _model->setIconProvider(&_icons);
    _model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    _model->setRootPath(QString());
    QObject::connect(_model.get(), &QFileSystemModel::directoryLoaded, _model.get(),
                     [this](const QString& path) { _unread.removeOne(path); });
}

FolderTree::~FolderTree() = default;

void FolderTree::read_ahead(const QString& folder) {
    _ahead = folder;
    // The folder's own listing is left to the tree's expanding it: it may
    // hold thousands of files, and its sub-folders are rows below it.
    QList<QModelIndex> path;
    for (QModelIndex at = _model->index(QDir::fromNativeSeparators(folder)).parent(); at.isValid();
         at = at.parent())
        path.prepend(at);
    // The top level first: the reader lists in the order asked, and the
    // folders nearest the top are the rows in view.
    path.prepend(QModelIndex());
    for (const QModelIndex& at : std::as_const(path)) {
        if (!_model->canFetchMore(at))
            continue;
        _model->fetchMore(at);
        // The top level's listing reports no end of its own; it comes before the others'.
        if (at.isValid())
            _unread << _model->filePath(at);
    }
}

void FolderTree::take_read(QDeadlineTimer deadline) {
    for (;;) {
        QCoreApplication::sendPostedEvents(_model.get(), QEvent::MetaCall);
        if (_unread.isEmpty() || deadline.hasExpired())
            break;
        QThread::msleep(1);
    }
    _model->sort(0);
}

void FolderTree::show_icons() {
    _icons.load_theme_icons();
    // Set again, so the rows already there take the icons too.
    _model->setIconProvider(&_icons);
}

namespace {

// Set and taken on the GUI thread only.
std::unique_ptr<FolderTree>& tree_ahead() {
    static std::unique_ptr<FolderTree> ahead;
    return ahead;
}

} // namespace

void start_folder_tree_ahead(const QString& folder) {
    auto tree = std::make_unique<FolderTree>();
    tree->read_ahead(folder);
    tree_ahead() = std::move(tree);
    // One no browser took must go while its reader thread can still be ended.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { tree_ahead().reset(); });
}

std::unique_ptr<FolderTree> take_folder_tree_ahead() {
    return std::exchange(tree_ahead(), nullptr);
}

} // namespace glimra

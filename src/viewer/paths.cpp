#include "viewer/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glimra {

QString normalize_path(const QString& path) {
    if (path.isEmpty())
        return {};
    QString p = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(p))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    return QDir::toNativeSeparators(QDir::cleanPath(p));
}

QString fold_path(const QString& path) {
    QString f = path.toLower();
    f.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return f;
}

bool paths_equal_folded(const QString& a, const QString& b) {
    return fold_path(a) == fold_path(b);
}

qsizetype find_path(const QStringList& paths, const QString& target) {
    const QString exact = QDir::fromNativeSeparators(target);
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (QDir::fromNativeSeparators(paths[i]) == exact)
            return i;
    const QString folded = fold_path(target);
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (fold_path(paths[i]) == folded)
            return i;
    return -1;
}

QString parent_path(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (clean.isEmpty() || QDir(clean).isRoot())
        return {};
    const QString parent = QFileInfo(clean).path();
    return parent == clean ? QString() : QDir::toNativeSeparators(parent);
}

QString file_name_of(const QString& path) {
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace glimra

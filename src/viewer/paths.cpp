/*
 * Path handling done on the text of the path, without asking whether the file exists. Functions
 * that split a path work on forward slashes and give native separators back. Comparison goes
 * through one folded form that ignores case and slash direction, and lookup in a list falls back
 * on it only after an exact match fails.
 */
#include "viewer/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glimra {

namespace {

// Length of the root that ".." can never climb above: "C:/", "//server/share/" or "/".
qsizetype root_length(const QString& p) {
    if (p.size() >= 3 && p[0].isLetter() && p[1] == QLatin1Char(':') && p[2] == QLatin1Char('/'))
        return 3;
    if (p.startsWith(QLatin1String("//"))) {
        // "//server/share/x" gives 8 here and 14 for the share's end, so the root is 15 long, its
        // last slash included.
        const qsizetype server_end = p.indexOf(QLatin1Char('/'), 2);
        if (server_end < 0)
            return p.size();
        const qsizetype share_end = p.indexOf(QLatin1Char('/'), server_end + 1);
        return share_end < 0 ? p.size() : share_end + 1;
    }
    return p.startsWith(QLatin1Char('/')) ? 1 : 0;
}

} // namespace

QString normalize_path(const QString& path) {
    if (path.isEmpty())
        return {};
    QString p = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(p))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    // QDir::cleanPath keeps a ".." that stands at the root ("/.." stays "/..");
    // resolve the components here so the root is where going up ends.
    const qsizetype root = root_length(p);
    QStringList kept;
    // Empty parts drop out, so "/a//b/../c/" becomes "/a/c"; a link before ".." is not followed.
    for (const QString& part : p.mid(root).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << part;
    }
    return QDir::toNativeSeparators(p.left(root) + kept.join(QLatin1Char('/')));
}

// A key for comparing only: lower-casing can name another file where case counts.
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
    // The exact pass runs first so that, with "A.jpg" and "a.jpg" both listed, "a.jpg" finds its
    // own entry.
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
    // A bare name gives ".", whose own parent is again "."; the empty result ends the climb.
    return parent == clean ? QString() : QDir::toNativeSeparators(parent);
}

QString file_name_of(const QString& path) {
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
#endif
    // Without a slash the index is -1, so the whole path is returned.
    return path.mid(slash + 1);
}

} // namespace glimra

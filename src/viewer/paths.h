#pragma once

#include <QString>
#include <QStringList>

namespace glimra {

// Absolute against the current directory, "." and ".." resolved, runs of
// separators collapsed, no trailing separator except at a root; native separators.
QString normalize_path(const QString& path);

// Windows-style case folding: lower case, forward slashes as backslashes.
QString fold_path(const QString& path);

bool paths_equal_folded(const QString& a, const QString& b);

// Position of target in paths, or -1. An exact match wins; the folded comparison
// is only the fallback, so on a case-sensitive file system "A.png" never finds
// "a.png" while "A.png" is listed.
qsizetype find_path(const QStringList& paths, const QString& target);

// Parent folder of a normalised path; empty for a root, which has none.
QString parent_path(const QString& path);

// Last component of a path. Only the platform's separators split it: outside
// Windows a backslash is an ordinary character of a name.
QString file_name_of(const QString& path);

} // namespace glimra

#pragma once

#include "integration/platform.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

namespace glimra {

// Windows hidden or system attribute; where attributes cannot be read (or the
// platform has none) a leading dot in the name.
bool is_hidden(const QFileInfo& entry);

// "{width} x {height} x {bits}" from the file header, or empty when it cannot be read.
QString image_bits(const QString& path);

// What a folder lists as cards: visible sub-folders and image files, each in
// natural order. Special files and links that lead nowhere are left out.
struct FolderEntries {
    QStringList folders;
    QStringList images;
};
FolderEntries folder_cards(const QString& folder);
// The same from a listing already read; pure enough for a worker thread.
FolderEntries folder_cards(const QString& folder, const QList<FolderEntry>& listed);

// The position of the card whose path is `select` among the folders and then
// the images; an exact match wins over one that differs only in case. -1 when
// `select` is empty or names no card.
qsizetype find_card(const QString& folder, const FolderEntries& cards, const QString& select);

// A folder's cards as they are shown, and which of them to make current.
struct SortedCards {
    FolderEntries cards;
    qsizetype selected = -1;
};

// Whether the cards made so far for a large folder go on the grid now. The
// grid lays out every card again each time cards are added, so after the
// first ones they go on in pieces that grow it by at least a quarter, and the
// rest once all are made: a few dozen layouts of 100,000 cards become a dozen
// or two of a growing grid.
bool cards_due(qsizetype on_grid, qsizetype waiting, bool all_made);

// The folder joined with a bare name, with the native separator.
QString join_path(const QString& folder, const QString& name);

// Blanks off both ends, then the double quotes standing at either end.
QString clean_address(const QString& text);

// "{count} 개체 선택 ({kb}KB)".
QString selection_text(int count, qint64 bytes);
// "총 {total} 개체".
QString total_text(int total);

// A tooltip that shows `text` as written. Tooltips take anything that looks
// like markup for rich text, and a file may well be named "<b>x</b>.png".
QString plain_tooltip(const QString& text);

// Whether two normalised paths name the same folder. On Windows letter case
// never matters; elsewhere paths that differ only in case are one folder only
// when the file system says so (a case-insensitive mount).
bool same_folder(const QString& a, const QString& b);

} // namespace glimra

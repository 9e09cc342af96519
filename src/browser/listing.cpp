/*
 * Turns a folder listing into the names shown as cards, and holds the small path and text helpers
 * around them. folder_cards filters and sorts a listing; find_card rebuilds the same order,
 * folders before images, so its index is good only for the FolderEntries it was given. No state is
 * kept between calls, but several helpers read the file system and can take as long as it does.
 */
#include "browser/listing.h"

#include "app/texts.h"
#include "integration/platform.h"
#include "viewer/decode_guard.h"
#include "viewer/image_list.h"
#include "viewer/paths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <QTextDocument>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <sys/stat.h>
#endif

namespace glimra {

bool is_hidden(const QFileInfo& entry) {
#ifdef Q_OS_WIN
    // The attributes of a link's target, as the listing follows links.
    const QString canonical = entry.canonicalFilePath();
    // The canonical path is empty when the entry does not exist, as with a link that leads
    // nowhere; the entry's own path is asked about then.
    const QString target =
        QDir::toNativeSeparators(canonical.isEmpty() ? entry.absoluteFilePath() : canonical);
    const DWORD attrs = GetFileAttributesW(reinterpret_cast<LPCWSTR>(target.utf16()));
    if (attrs != INVALID_FILE_ATTRIBUTES)
        return (attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#endif
    // On Windows this is reached only when the attributes could not be read.
    return entry.fileName().startsWith(QLatin1Char('.'));
}

QString image_bits(const QString& path) {
    // Even a header read blocks on a FIFO.
    if (!is_regular_file(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // Stands when the reader cannot tell the pixel format from the header.
    int bits = 24;
    const QImage::Format format = reader.imageFormat();
    if (format != QImage::Format_Invalid) {
        const QPixelFormat pf = QImage::toPixelFormat(format);
        bits = pf.bitsPerPixel();
        // A format may pad three colour bytes to four: 32 bits without used alpha count as 24,
        // with alpha they stay 32.
        if (bits == 32 && pf.alphaUsage() != QPixelFormat::UsesAlpha)
            bits = 24;
    }
    return QStringLiteral("%1 x %2 x %3").arg(size.width()).arg(size.height()).arg(bits);
}

bool cards_due(qsizetype on_grid, qsizetype waiting, bool all_made) {
    // With 100 cards on the grid, 24 waiting are held back (96 < 100) and 25 go on. On an empty
    // grid a single card is due.
    return waiting > 0 && (all_made || waiting * 4 >= on_grid);
}

QString join_path(const QString& folder, const QString& name) {
    // A root such as "/" already ends in its separator; a second one would spoil path comparisons.
    if (folder.endsWith(QDir::separator()) || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QDir::separator() + name;
}

FolderEntries folder_cards(const QString& folder) {
    return folder_cards(folder, list_folder(folder).entries);
}

FolderEntries folder_cards(const QString& folder, const QList<FolderEntry>& listed) {
    FolderEntries e;
    for (const FolderEntry& entry : listed) {
        if (entry.kind == EntryKind::Folder) {
            // A hidden folder stays out even when its name looks like an image.
            if (!is_hidden(QFileInfo(join_path(folder, entry.name))))
                e.folders << entry.name;
        } else if (entry.kind == EntryKind::File && is_image(entry.name)) {
            e.images << entry.name;
        }
    }
    sort_natural(e.folders);
    sort_natural(e.images);
    return e;
}

qsizetype find_card(const QString& folder, const FolderEntries& cards, const QString& select) {
    if (select.isEmpty())
        return -1;
    QStringList paths;
    paths.reserve(cards.folders.size() + cards.images.size());
    for (const QString& name : cards.folders)
        paths << join_path(folder, name);
    for (const QString& name : cards.images)
        paths << join_path(folder, name);
    // cleanPath works on forward slashes, so the separators are turned there and back; the result
    // then has the form join_path gives.
    return find_path(paths,
                     QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(select))));
}

QString clean_address(const QString& text) {
    QString t = text.trimmed();
    qsizetype from = 0, to = t.size();
    while (from < to && t[from] == QLatin1Char('"'))
        ++from;
    // Stopping at from keeps a text of nothing but quotes valid: for two quotes both ends meet at
    // 2 and the result is empty. Blanks inside the quotes stay.
    while (to > from && t[to - 1] == QLatin1Char('"'))
        --to;
    return t.mid(from, to - from);
}

QString selection_text(int count, qint64 bytes) {
    return QStringLiteral("%1 개체 선택 (%2)").arg(count).arg(format_kb(bytes));
}

QString total_text(int total) {
    return QStringLiteral("총 %1 개체").arg(total);
}

QString plain_tooltip(const QString& text) {
    // Plain text is left as it is; escaped, it would wrap where plain text does not.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

bool same_folder(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // Paths that differ in more than case end here, even if a link makes them one folder.
    if (!paths_equal_folded(a, b))
        return false;
#ifdef Q_OS_WIN
    return true;
#else
    struct stat sa {
    }, sb{};
    // A path that cannot be read counts as a different folder.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Inode numbers repeat across file systems, so the device must match too.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

} // namespace glimra

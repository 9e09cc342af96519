#include "viewer/image_list.h"

#include "integration/platform.h"
#include "viewer/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QtConcurrentRun>
#include <QtPlugin>

#include <algorithm>
#include <tuple>
#include <utility>

#ifdef GLIMRA_HAVE_HEIF
// Here rather than beside the plug-in: every reader of images links this file,
// so the import is never dropped from the static library.
Q_IMPORT_PLUGIN(HeifPlugin)
#endif

namespace glimra {

const QSet<QString>& SUPPORTED() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            s.insert(QLatin1Char('.') + QString::fromLatin1(f).toLower());
        for (const char* extra : {".dib", ".jpe", ".jfif"})
            s.insert(QString::fromLatin1(extra));
        s.remove(QStringLiteral(".pdf"));
        return s;
    }();
    return set;
}

QString file_extension(const QString& path) {
    const QString name = file_name_of(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const bool only_dots_before = std::all_of(name.begin(), name.begin() + dot,
                                              [](QChar c) { return c == QLatin1Char('.'); });
    return only_dots_before ? QString() : name.mid(dot);
}

bool is_image(const QString& path) {
    const QString ext = file_extension(path);
    return !ext.isEmpty() && SUPPORTED().contains(ext.toLower());
}

namespace {

// UTF-16 order differs from code-point order only where a surrogate meets a
// code unit at or above U+E000; fix up that one case.
int compare_code_points(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        const bool xs = QChar::isSurrogate(x), ys = QChar::isSurrogate(y);
        if (xs != ys)
            return xs ? 1 : -1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::pair<char32_t, qsizetype> code_point_at(const QString& s, qsizetype i) {
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, s[i + 1]), 2};
    return {c.unicode(), 1};
}

} // namespace

std::strong_ordering NaturalKey::operator<=>(const NaturalKey& other) const {
    const int c = compare_code_points(encoded, other.encoded);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

namespace {

bool is_digit(char32_t cp) {
    return cp < 0x80 ? (cp >= '0' && cp <= '9') : QChar::category(cp) == QChar::Number_DecimalDigit;
}

// Appends the lower-cased text; ASCII, the common case, without an allocation.
void append_lower(QString& out, QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            out += text.toString().toLower();
            return;
        }
    for (QChar c : text)
        out += (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

} // namespace

NaturalKey natural_key(const QString& name) {
    NaturalKey key;
    QString& out = key.encoded;
    out.reserve(name.size() + 8);
    const qsizetype n = name.size();
    qsizetype text_start = 0, i = 0;
    while (i < n) {
        auto [cp, width] = code_point_at(name, i);
        if (!is_digit(cp)) {
            i += width;
            continue;
        }
        append_lower(out, QStringView(name).mid(text_start, i - text_start));
        out += QChar(0);
        // The digit count goes before the digits; fill it in once it is known.
        const qsizetype count_at = out.size();
        out += QChar(1);
        qsizetype count = 0;
        while (i < n) {
            std::tie(cp, width) = code_point_at(name, i);
            if (!is_digit(cp))
                break;
            const QChar digit = QLatin1Char(char('0' + QChar::digitValue(cp)));
            // Leading zeros carry no weight; a lone zero stays for the value 0.
            if (count == 1 && out.back() == QLatin1Char('0'))
                out.back() = digit;
            else {
                out += digit;
                ++count;
            }
            i += width;
        }
        out[count_at] = QChar(char16_t(1 + count));
        text_start = i;
    }
    append_lower(out, QStringView(name).mid(text_start));
    out += QChar(0);
    return key;
}

void sort_natural(QStringList& names) {
    std::vector<std::pair<NaturalKey, QString>> keyed;
    keyed.reserve(names.size());
    for (const QString& n : names)
        keyed.emplace_back(natural_key(n), n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].second);
}

SortedFolder sorted_folder(const QString& folder) {
    const FolderListing listing = list_folder(folder);
    SortedFolder out{{}, listing.error};
    // A folder named like an image is no picture; FIFOs and the like stay in
    // and show why they cannot be read.
    for (const FolderEntry& e : listing.entries)
        if (e.kind != EntryKind::Folder)
            out.names << e.name;
    // Stable, so keeping the images afterwards orders them as sorting them would.
    sort_natural(out.names);
    return out;
}

QStringList image_names(const SortedFolder& folder) {
    QStringList names;
    for (const QString& n : folder.names)
        if (is_image(n))
            names << n;
    return names;
}

QString folder_of(const QString& abs_path, bool is_folder) {
    return is_folder ? abs_path : QDir::toNativeSeparators(QFileInfo(abs_path).absolutePath());
}

namespace {

struct ListingAhead {
    QString folder;
    QFuture<SortedFolder> sorted;
};

// Set and taken on the GUI thread only.
ListingAhead& listing_ahead() {
    static ListingAhead a;
    return a;
}

} // namespace

void start_listing_ahead(const QString& path) {
    const QString abs = normalize_path(path);
    const QFileInfo info(abs);
    if (abs.isEmpty() || !info.exists())
        return;
    const QString folder = folder_of(abs, info.isDir());
    listing_ahead() = {folder, QtConcurrent::run([folder] { return sorted_folder(folder); })};
}

std::optional<SortedFolder> take_listing_ahead(const QString& folder) {
    const ListingAhead a = std::exchange(listing_ahead(), {});
    if (a.folder.isEmpty() || a.folder != folder)
        return std::nullopt;
    return a.sorted.result();
}

QString open_dialog_filter(const QSet<QString>& extensions) {
    QStringList sorted(extensions.begin(), extensions.end());
    // QString's operator< is UTF-16 order, which is code-point order for these names.
    std::sort(sorted.begin(), sorted.end());
    QStringList patterns;
    for (const QString& e : sorted)
        patterns << QLatin1Char('*') + e;
    return QStringLiteral("이미지 (%1);;모든 파일 (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace glimra

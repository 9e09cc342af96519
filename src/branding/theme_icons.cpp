/*
 * Turns a toolbar glyph into icon theme names, picks a theme when Qt names no real one, and runs
 * icon work off the calling thread. Glyph look-ups go through constant tables, and the names found
 * are expanded into symbolic and plain forms. The thread functions share one static thread handle
 * and one atomic count; the handle has no lock, so queueing and waiting must happen on the same
 * thread.
 */
#include "branding/theme_icons.h"

#include "integration/platform.h"

#include <QFileInfo>
#include <QIcon>

#include <array>
#include <atomic>
#include <thread>

namespace glimra {

namespace {

struct Entry {
    char16_t glyph;
    const char* names; // space-separated, best first
};

// Where a glyph has no standard name, the nearest one a common theme ships.
const std::array<Entry, 24> ENTRIES = {{
    {0xE838, "document-open"},
    {0xE8A9, "view-list-icons view-grid"},
    {0xE740, "view-fullscreen"},
    {0xE768, "media-playback-start"},
    {0xE7AD, "object-rotate-right"},
    {0xE71F, "zoom-out"},
    {0xE8A3, "zoom-in"},
    {0xE9A6, "zoom-fit-best"},
    {0xE8C8, "edit-copy"},
    {0xE74D, "edit-delete"},
    {0xE8AC, "edit-rename insert-text"},
    {0xE70F, "document-edit"},
    {0xE722, "camera-photo"},
    {0xE7A8, "transform-crop edit-cut"},
    {0xE8B3, "view-app-grid view-grid"},
    {0xE81E, "view-conceal view-hidden"},
    {0xE7A7, "edit-undo"},
    {0xE74E, "document-save"},
    {0xE792, "document-save-as"},
    {0xE711, "window-close"},
    {0xE712, "view-more view-more-horizontal application-menu"},
    {0xE72B, "go-previous"},
    {0xE72A, "go-next"},
    {0xE74A, "go-up"},
}};

// Glyphs whose mirror image the themes carry under a name of its own.
const std::array<Entry, 1> MIRRORED = {{
    {0xE7AD, "object-rotate-left"},
}};

QStringList to_list(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

const Entry* find(const auto& table, const QString& glyph) {
    // Table keys are single UTF-16 units; this also keeps front() off an empty string.
    if (glyph.size() != 1)
        return nullptr;
    for (const Entry& e : table)
        if (e.glyph == glyph.front().unicode())
            return &e;
    return nullptr;
}

} // namespace

ThemeGlyph theme_glyph(const QString& glyph, bool mirror) {
    // With mirror set, 0xE7AD gives object-rotate-left and no flip, while 0xE72B is not in this
    // table and gives go-previous with flip true.
    if (const Entry* m = mirror ? find(MIRRORED, glyph) : nullptr)
        return {theme_icon_candidates(to_list(m->names)), false};
    if (const Entry* e = find(ENTRIES, glyph))
        return {theme_icon_candidates(to_list(e->names)), mirror};
    return {};
}

QStringList theme_icon_candidates(const QStringList& names) {
    QStringList out;
    // "view-grid" becomes "view-grid-symbolic", "view-grid"; both forms of one name come before
    // the next name.
    for (const QString& n : names)
        out << n + QStringLiteral("-symbolic") << n;
    return out;
}

QString fallback_icon_theme(const QString& current, const QStringList& search_paths) {
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return {};
    // The theme is the outer loop, so Adwaita in the last search path still wins over breeze in
    // the first.
    for (const char* theme : {"Adwaita", "breeze"})
        for (const QString& dir : search_paths)
            if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(theme) +
                                  QStringLiteral("/index.theme")))
                return QString::fromLatin1(theme);
    return {};
}

void apply_fallback_icon_theme() {
    const QString theme = fallback_icon_theme(QIcon::themeName(), QIcon::themeSearchPaths());
    if (!theme.isEmpty())
        QIcon::setThemeName(theme);
}

namespace {

// Being a jthread, it is joined when destroyed at exit, so queued work is waited for.
std::jthread& index_loader() {
    static std::jthread loader;
    return loader;
}

// Threads started and not yet through their work.
std::atomic<int>& threads_at_work() {
    static std::atomic<int> count = 0;
    return count;
}

} // namespace

void run_after_icon_theme_indexes(std::function<void()> work) {
    // Counted before the thread starts, so icon_theme_thread_busy() has no gap in which queued
    // work goes unseen.
    ++threads_at_work();
    // The thread before this one still holds the icon loader; it is joined
    // first, on the new thread, so the caller goes on at once.
    index_loader() = std::jthread([before = std::move(index_loader()), work = std::move(work),
                                   core = current_core()]() mutable {
        // The capture was evaluated on the calling thread, so this is the caller's core.
        leave_core(core);
        if (before.joinable())
            before.join();
        work();
        --threads_at_work();
    });
}

void wait_for_icon_theme_indexes() {
    // Joining a thread that is not joinable throws; after a join, a second call passes straight
    // through.
    if (index_loader().joinable())
        index_loader().join();
}

bool icon_theme_thread_busy() {
    return threads_at_work() > 0;
}

} // namespace glimra

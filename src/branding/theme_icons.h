#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace glimra {

// Names from the desktop's icon theme that stand for one toolbar glyph, best
// first. `flip` says whether the picture must still be mirrored: a theme that has
// the mirrored counterpart under its own name draws it the right way round.
struct ThemeGlyph {
    QStringList names;
    bool flip = false;
};

// The theme names for `glyph`, or no names for a glyph the themes have nothing
// for.
ThemeGlyph theme_glyph(const QString& glyph, bool mirror);

// Expands base names into the lookup order: the one-colour symbolic form first,
// so a theme that also keeps old full-colour pictures still looks of a piece,
// then the plain name.
QStringList theme_icon_candidates(const QStringList& names);

// The theme to use when Qt names none: a plain X session reports nothing or only
// the "hicolor" base. Empty when `current` is a real theme or none is installed.
QString fallback_icon_theme(const QString& current, const QStringList& search_paths);

// Sets the fallback theme of fallback_icon_theme() for this process.
void apply_fallback_icon_theme();

// Runs `work` on the icon thread, after the work queued there before; its first
// look-up reads the theme indexes. Qt's icon loader is not thread-safe: nothing
// else may look up an icon until wait_for_icon_theme_indexes().
void run_after_icon_theme_indexes(std::function<void()> work);

// Returns once the work queued on the icon thread is done; at once when nothing
// is running.
void wait_for_icon_theme_indexes();

// Whether that thread is still at work, so the caller can come back later
// rather than wait for it.
bool icon_theme_thread_busy();

} // namespace glimra

#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace glimra {

inline constexpr char BRAND_BLUE[] = "#0096FF";

// Family of the icon font for toolbar glyphs, or empty text when none is
// installed. Looked up once per process; later installs are not noticed.
QString icon_font();

// Forgets the looked-up family so tests can exercise both branches.
void reset_icon_font_cache_for_tests(const QString* forced = nullptr);
// How often the font database has been searched for the icon font.
int icon_font_lookups_for_tests();

inline constexpr char GLYPH_COLOR[] = "#2b2b2b";

// Without the icon font, desktops other than Windows draw the glyph from the
// icon theme (`theme_names` in place of the glyph's own names when given), and
// the fallback text only when the theme has none of them.
QIcon glyph_icon(const QString& glyph, const QString& text_fallback = QStringLiteral("?"),
                 bool mirror = false, bool plain_text = false,
                 const QString& color = QString::fromLatin1(GLYPH_COLOR),
                 const QStringList& theme_names = {});

// Renders what glyph_icon shows, as the one 64 x 64 pixmap it holds.
QPixmap glyph_pixmap(const QString& glyph, const QString& text_fallback = QStringLiteral("?"),
                     bool mirror = false, bool plain_text = false,
                     const QString& color = QString::fromLatin1(GLYPH_COLOR),
                     const QStringList& theme_names = {});

// The arguments of one glyph_icon() call.
struct GlyphLook {
    QString glyph;
    QString text_fallback = QStringLiteral("?");
    bool mirror = false;
    bool plain_text = false;
    QString color = QString::fromLatin1(GLYPH_COLOR);
    QStringList theme_names = {};

    bool operator==(const GlyphLook&) const = default;
};

QIcon glyph_icon(const GlyphLook& look);

// Paints these glyphs on the icon theme's thread (see run_after_icon_theme_indexes)
// while the caller makes other widgets; the next glyph_icon() or glyph_pixmap()
// with the same arguments and the same icon theme takes its picture from there.
// Icons must not be looked up until wait_for_icon_theme_indexes().
//
// The pictures also go to the user's cache folder, and the next launch's calls
// take them from there at once, without waiting for the icon thread. That
// thread paints them anew all the same, so a theme changed in between shows
// once it is done; it starts at paint_held_glyphs() when the cache served them.
void paint_glyphs_ahead(const QList<GlyphLook>& glyphs);

// Starts the icon thread's repaint of glyphs the cache served; nothing when it
// has started already.
void paint_held_glyphs();

// Starts any held repaint and waits for the icon thread; true when pictures served from the cache
// were not what the theme draws now. The cache then holds the fresh pictures, and the next calls
// with the same arguments take them.
bool glyphs_served_stale();

// How many glyph pictures have been taken from those painted ahead.
int glyphs_taken_ahead_for_tests();

// The logo of size x size logical pixels, painted at the given device pixel ratio.
QPixmap make_logo(int size, qreal dpr = 1.0);
// The same as an image, which may be painted off the GUI thread.
QImage make_logo_image(int size, qreal dpr = 1.0);
// The logo at nine sizes, painted on a thread while the caller goes on.
QIcon logo_icon();

// Stroke width of the eye outline at a given logo size.
double logo_stroke_width(int size);

} // namespace glimra

#include "branding/icons.h"

#include "app/settings.h"
#include "branding/glyph_cache.h"
#include "branding/logo_icon_engine.h"
#include "branding/theme_icons.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace glimra {

namespace {

// Not looked up yet is distinct from looked up and found nothing.
std::optional<QString>& icon_font_cache() {
    static std::optional<QString> cache;
    return cache;
}

// Searches of the font database, which is slow enough that every icon must not
// repeat it.
int& icon_font_lookups() {
    static int count = 0;
    return count;
}

} // namespace

QString icon_font() {
    auto& cache = icon_font_cache();
    if (!cache) {
        ++icon_font_lookups();
        const QStringList families = QFontDatabase::families();
        cache = QString();
        for (const char* name : {"Segoe Fluent Icons", "Segoe MDL2 Assets"}) {
            if (families.contains(QString::fromLatin1(name), Qt::CaseSensitive)) {
                cache = QString::fromLatin1(name);
                break;
            }
        }
    }
    return *cache;
}

void reset_icon_font_cache_for_tests(const QString* forced) {
    icon_font_cache() = forced ? std::optional<QString>(*forced) : std::nullopt;
}

int icon_font_lookups_for_tests() {
    return icon_font_lookups();
}

#ifndef Q_OS_WIN
namespace {

// The first of the names that the icon theme has, or a null icon. Runs on the
// icon thread or after it has been waited for.
QIcon theme_icon(const QStringList& names) {
    for (const QString& n : names)
        if (QIcon::hasThemeIcon(n))
            return QIcon::fromTheme(n);
    return {};
}

} // namespace
#endif

namespace {

// Paints on an image rather than a pixmap, so it may run off the GUI thread.
QImage glyph_image(const GlyphLook& look) {
    const auto& [glyph, text_fallback, mirror, plain_text, color, theme_names] = look;
    QImage pm(64, 64, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QString family = icon_font();
#ifndef Q_OS_WIN
    if (!plain_text && family.isEmpty()) {
        ThemeGlyph themed = theme_glyph(glyph, mirror);
        if (!theme_names.isEmpty())
            themed = {theme_icon_candidates(theme_names), mirror};
        if (const QIcon icon = theme_icon(themed.names); !icon.isNull()) {
            // About the extent of a glyph drawn at 40 px, so both kinds sit alike.
            const QImage art = icon.pixmap(QSize(48, 48), 1.0).toImage();
            p.drawImage(QRect(8, 8, 48, 48), themed.flip ? art.mirrored(true, false) : art);
            p.end();
            return pm;
        }
    }
#else
    Q_UNUSED(theme_names);
#endif
    QFont font;
    QString text;
    if (plain_text || family.isEmpty()) {
        font = QFont(QString::fromLatin1(APP_FONT_FAMILY));
        font.setPixelSize(26);
        font.setBold(true);
        text = plain_text ? glyph : text_fallback;
    } else {
        font = QFont(family);
        font.setPixelSize(40);
        font.setWeight(QFont::Normal);
        text = glyph;
    }
    p.setFont(font);
    p.setPen(QColor(color));
    if (mirror) {
        p.translate(64, 0);
        p.scale(-1, 1);
    }
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, text);
    p.end();
    return pm;
}

// The theme a picture was painted from: the same glyph looks different in another.
struct ThemeState {
    QString name;
    QString fallback;
    QStringList search_paths;

    static ThemeState current() {
        return {QIcon::themeName(), QIcon::fallbackThemeName(), QIcon::themeSearchPaths()};
    }
    bool operator==(const ThemeState&) const = default;
};

struct PaintedAhead {
    ThemeState theme;
    QList<GlyphLook> looks;
    // The last launch's pictures of these glyphs: served at once. Empty when
    // there were none; cleared once they proved stale.
    QList<QImage> cached;
    // Painted on the icon thread: they decide what the cache holds.
    QList<QImage> images;
    bool cached_stale = false;
    // Which pictures have served their one call; on the GUI thread only.
    QList<bool> taken;
};

// Written by the icon thread, read once wait_for_icon_theme_indexes() has joined it.
std::shared_ptr<PaintedAhead>& painted_ahead() {
    static std::shared_ptr<PaintedAhead> batch;
    return batch;
}

// The icon thread's repaint of a batch the cache served, until it starts.
std::function<void()>& held_repaint() {
    static std::function<void()> work;
    return work;
}

int& glyphs_taken_ahead() {
    static int count = 0;
    return count;
}

// What a batch was painted from, as the cache file names it.
QByteArray cache_key(const ThemeState& theme, const QList<GlyphLook>& looks) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << theme.name << theme.fallback << theme.search_paths;
    for (const GlyphLook& g : looks)
        out << g.glyph << g.text_fallback << g.mirror << g.plain_text << g.color << g.theme_names;
    return key;
}

std::optional<QImage> take_painted_ahead(const GlyphLook& look) {
    const std::shared_ptr<PaintedAhead> batch = painted_ahead();
    qsizetype i = -1;
    if (batch && batch->theme == ThemeState::current())
        for (qsizetype j = 0; j < batch->looks.size() && i < 0; ++j)
            if (!batch->taken[j] && batch->looks[j] == look)
                i = j;
    if (i >= 0 && !batch->cached.isEmpty()) {
        batch->taken[i] = true;
        ++glyphs_taken_ahead();
        return batch->cached[i];
    }
    wait_for_icon_theme_indexes();
    if (i < 0)
        return std::nullopt;
    // Each is painted for one call; a later one paints its own.
    batch->taken[i] = true;
    ++glyphs_taken_ahead();
    return batch->images[i];
}

void store_in_cache(const QByteArray& key, const QList<QImage>& images) {
    const QString path = glyph_cache_path();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return;
    // A cache that cannot be written costs the next launch its head start, nothing more.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(encode_glyph_cache(key, images)) >= 0)
        file.commit();
}

} // namespace

void paint_glyphs_ahead(const QList<GlyphLook>& glyphs) {
    auto batch = std::make_shared<PaintedAhead>();
    batch->theme = ThemeState::current();
    batch->looks = glyphs;
    batch->taken = QList<bool>(glyphs.size(), false);
    const QByteArray key = cache_key(batch->theme, glyphs);
    // Mapped rather than read: no buffer of the file's size to fill and free.
    if (QFile file(glyph_cache_path()); file.open(QIODevice::ReadOnly) && file.size() > 0)
        if (const uchar* bytes = file.map(0, file.size()))
            batch->cached =
                decode_glyph_cache(QByteArrayView(bytes, file.size()), key, glyphs.size())
                    .value_or(QList<QImage>{});
    painted_ahead() = batch;
    auto repaint = [batch, key] {
        for (const GlyphLook& look : batch->looks)
            batch->images << glyph_image(look);
        if (batch->images != batch->cached) {
            batch->cached_stale = !batch->cached.isEmpty();
            store_in_cache(key, batch->images);
        }
    };
    // Served from the cache, the first paint needs nothing of the theme: its
    // indexes and pictures would only compete with that paint for the machine.
    if (batch->cached.isEmpty()) {
        held_repaint() = {};
        run_after_icon_theme_indexes(std::move(repaint));
    } else {
        held_repaint() = std::move(repaint);
    }
}

void paint_held_glyphs() {
    if (std::function<void()> work = std::exchange(held_repaint(), {}))
        run_after_icon_theme_indexes(std::move(work));
}

bool glyphs_served_stale() {
    paint_held_glyphs();
    wait_for_icon_theme_indexes();
    const std::shared_ptr<PaintedAhead> batch = painted_ahead();
    if (!batch || !batch->cached_stale)
        return false;
    batch->cached_stale = false;
    batch->cached.clear();
    batch->taken.fill(false);
    return true;
}

int glyphs_taken_ahead_for_tests() {
    return glyphs_taken_ahead();
}

QPixmap glyph_pixmap(const QString& glyph, const QString& text_fallback, bool mirror,
                     bool plain_text, const QString& color, const QStringList& theme_names) {
    const GlyphLook look{glyph, text_fallback, mirror, plain_text, color, theme_names};
    std::optional<QImage> image = take_painted_ahead(look);
    return QPixmap::fromImage(image ? *std::move(image) : glyph_image(look));
}

QIcon glyph_icon(const GlyphLook& look) {
    return QIcon(glyph_pixmap(look.glyph, look.text_fallback, look.mirror, look.plain_text,
                              look.color, look.theme_names));
}

QIcon glyph_icon(const QString& glyph, const QString& text_fallback, bool mirror, bool plain_text,
                 const QString& color, const QStringList& theme_names) {
    return glyph_icon({glyph, text_fallback, mirror, plain_text, color, theme_names});
}

double logo_stroke_width(int size) {
    return std::max(1.5, 0.085 * size);
}

QImage make_logo_image(int size, qreal dpr) {
    const double s = size;
    const int device = qRound(size * dpr);
    QImage pm(device, device, QImage::Format_ARGB32_Premultiplied);
    pm.setDevicePixelRatio(qreal(device) / size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    const double m = 0.03 * s;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QString::fromLatin1(BRAND_BLUE)));
    p.drawRoundedRect(QRectF(m, m, s - 2 * m, s - 2 * m), 0.22 * s, 0.22 * s);

    const double cx = s / 2, cy = s / 2, w = 0.64 * s, h = 0.46 * s;
    QPainterPath eye;
    eye.moveTo(cx - w / 2, cy);
    eye.quadTo(cx, cy - h, cx + w / 2, cy);
    eye.quadTo(cx, cy + h, cx - w / 2, cy);
    QPen pen(QColor(QStringLiteral("#ffffff")), logo_stroke_width(size));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);

    const double r = 0.105 * s;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#ffffff")));
    p.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    p.end();
    return pm;
}

QPixmap make_logo(int size, qreal dpr) {
    return QPixmap::fromImage(make_logo_image(size, dpr));
}

QIcon logo_icon() {
    return QIcon(new LogoIconEngine({16, 20, 24, 32, 40, 48, 64, 128, 256}));
}

} // namespace glimra

#include "branding/icons.h"

#include "app/settings.h"
#include "branding/theme_icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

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

// The first of the names that the icon theme has, or a null icon.
QIcon theme_icon(const QStringList& names) {
    wait_for_icon_theme_indexes();
    for (const QString& n : names)
        if (QIcon::hasThemeIcon(n))
            return QIcon::fromTheme(n);
    return {};
}

} // namespace
#endif

QPixmap glyph_pixmap(const QString& glyph, const QString& text_fallback, bool mirror,
                     bool plain_text, const QString& color, const QStringList& theme_names) {
    QPixmap pm(64, 64);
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

QIcon glyph_icon(const QString& glyph, const QString& text_fallback, bool mirror, bool plain_text,
                 const QString& color, const QStringList& theme_names) {
    return QIcon(glyph_pixmap(glyph, text_fallback, mirror, plain_text, color, theme_names));
}

double logo_stroke_width(int size) {
    return std::max(1.5, 0.085 * size);
}

QPixmap make_logo(int size, qreal dpr) {
    const double s = size;
    const int device = qRound(size * dpr);
    QPixmap pm(device, device);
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

QIcon logo_icon() {
    QIcon icon;
    for (int n : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        icon.addPixmap(make_logo(n));
    return icon;
}

} // namespace glimra

/*
 * Checks the logo, the toolbar glyphs and their cache, the choice of a fallback icon theme and the
 * style's overflow arrow, mostly by comparing pictures. Glyph tests fix the answer to the icon
 * font search, then switch between no theme and a small theme written to disk, so that colour
 * tells a letter, a theme icon and an old cached picture apart. Font answer, theme name and search
 * paths are process-wide, so they are put back after every test. The counters keep running across
 * tests and are compared with a value read beforehand.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "branding/app_style.h"
#include "branding/glyph_cache.h"
#include "branding/icons.h"
#include "branding/theme_icons.h"

#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace glimra;
using glimra::test::TA;

namespace {

QString u(char16_t cp) {
    return QString(QChar(cp));
}

// An icon theme made in code. Every picture is one solid colour with its left
// quarter empty, so a mirrored drawing shows.
class FixtureTheme {
public:
    // The folder and the index must carry the theme's name, since Qt finds a theme by looking for
    // a folder of that name with an index.theme inside. Without the index, the pictures would not
    // be found.
    explicit FixtureTheme(const QString& name = QStringLiteral("Fixture")) : _name(name) {
        QDir(root()).mkpath(QStringLiteral("64x64/actions"));
        QFile index(root() + QStringLiteral("/index.theme"));
        if (!index.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture theme");
        index.write("[Icon Theme]\nName=" + name.toUtf8() +
                    "\nDirectories=64x64/actions\n\n"
                    "[64x64/actions]\nSize=64\nType=Fixed\n");
    }
    // Columns 0 to 15 stay empty and 16 to 63 are filled. Adding a name again overwrites its file,
    // but Qt may go on using what it has already loaded until the theme is activated anew.
    void add(const QString& icon, const QColor& color) {
        QImage art(64, 64, QImage::Format_ARGB32);
        art.fill(Qt::transparent);
        for (int y = 0; y < 64; ++y)
            for (int x = 16; x < 64; ++x)
                art.setPixelColor(x, y, color);
        art.save(root() + QStringLiteral("/64x64/actions/") + icon + QStringLiteral(".png"));
    }
    // Replaces the search paths instead of adding to them, so an icon theme installed on the
    // machine cannot supply a picture the fixture lacks.
    void activate() const {
        QIcon::setThemeSearchPaths({_dir.path()});
        QIcon::setThemeName(_name);
    }
    QString path() const { return _dir.path(); }

private:
    QString root() const { return _dir.path() + QLatin1Char('/') + _name; }
    // The folder is deleted together with this object, so a fixture has to live as long as its
    // icons are being looked up.
    QTemporaryDir _dir;
    QString _name;
};

// With neither a path nor a name there is no theme to ask, so glyphs come out as their letters.
// Tests use this to draw the reference pictures.
void use_no_theme() {
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
}

// Icon pictures of every toolbar command and browser button, by their text.
QMap<QString, QImage> command_icons(MainWindow& w) {
    // The texts serve as keys, so two commands with the same text would merge into one entry. The
    // test that counts the entries would then find fewer.
    QMap<QString, QImage> icons;
    for (QToolBar* tb : {TA::main_tb(w), TA::edit_tb(w)})
        for (QAction* a : tb->actions())
            if (!a->isSeparator() && !a->icon().isNull())
                icons[a->text()] = a->icon().pixmap(64, 64).toImage();
    // Finds only buttons that already exist, so the browser has to be there before its icons can
    // be collected.
    for (QToolButton* b : w.findChildren<QToolButton*>(QStringLiteral("navbtn")))
        icons[b->toolTip()] = b->icon().pixmap(64, 64).toImage();
    return icons;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void logo_transparent_outside_square_data();
    void logo_transparent_outside_square();
    void stroke_width_table_data();
    void stroke_width_table();
    void logo_icon_sizes();
    void logo_icon_as_its_pixmaps_data();
    void logo_icon_as_its_pixmaps();
    void glyph_fallback_without_icon_font();
    void glyph_mirror();
    void icon_font_cache_holds();
    void about_box();
    void glyph_from_theme_data();
    void glyph_from_theme();
    void every_command_themed_by_installed_theme();
    void glyphs_painted_ahead();
    void glyph_cache_rejects_data();
    void glyph_cache_rejects();
    void glyphs_cached_between_launches();
    void fallback_theme_data();
    void fallback_theme();
    void style_icons_as_the_style_draws_them_data();
    void style_icons_as_the_style_draws_them();
    void overflow_arrow_only_over_qt_styles();

private:
    QStringList _search_paths;
    QString _theme;
};

// Remembers the settings the process started with; cleanup puts them back after each test.
void TestIcons::initTestCase() {
    _search_paths = QIcon::themeSearchPaths();
    _theme = QIcon::themeName();
}

// Runs after every test function and every data row, even a failed one. Forgetting the font answer
// matters as much as the theme, because a forced answer would otherwise carry over to the next
// test.
void TestIcons::cleanup() {
    reset_icon_font_cache_for_tests();
    QIcon::setThemeSearchPaths(_search_paths);
    QIcon::setThemeName(_theme);
}

void TestIcons::logo_transparent_outside_square_data() {
    QTest::addColumn<int>("size");
    for (int s : {16, 44, 96, 256})
        QTest::newRow(qPrintable(QString::number(s))) << s;
}

void TestIcons::logo_transparent_outside_square() {
    QFETCH(int, size);
    const QImage img = make_logo(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(size, size));
    // The rounded square is inset by 3% of the size and has corners of 22%. At size 96 that is a
    // margin of 2.88 and a radius of 21.12.
    const double m = 0.03 * size, r = 0.22 * size;
    int checked = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre outside the rounded square.
            const double px = x + 0.5, py = y + 0.5;
            const double lo = m, hi = size - m;
            // Clamping finds the nearest point of the inner rectangle on which the corner arcs are
            // centred. At size 96 it runs from 24 to 72, so pixel (0, 0) is hypot(23.5, 23.5) -
            // 21.12 = 12.1 pixels outside.
            const double cx = std::clamp(px, lo + r, hi - r), cy = std::clamp(py, lo + r, hi - r);
            const double outside = std::hypot(px - cx, py - cy) - r;
            // Pixels within one pixel of the edge are left out, as smoothing may tint them
            // slightly.
            if (outside > 1.0) {
                QVERIFY2(qAlpha(img.pixel(x, y)) == 0,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++checked;
            }
        }
    }
    // Makes sure the loop tested something at all; the smallest size is excused because its
    // corners have hardly any pixels that far out.
    QVERIFY(checked > 0 || size < 20);
    // Inside: the blue square left of the eye, and the white pupil in the centre.
    QCOMPARE(img.pixelColor(size / 2, int(0.15 * size)), QColor(QString::fromLatin1(BRAND_BLUE)));
    QCOMPARE(img.pixelColor(size / 2, size / 2), QColor(Qt::white));
}

// The rows fit 8.5% of the size with a lower bound of 1.5: 256 gives 21.76 and 20 gives 1.7, while
// 17 would give 1.445 and is raised to 1.5.
void TestIcons::stroke_width_table_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("width");
    QTest::newRow("16") << 16 << 1.5;
    QTest::newRow("17") << 17 << 1.5;
    QTest::newRow("20") << 20 << 1.7;
    QTest::newRow("256") << 256 << 21.76;
}

void TestIcons::stroke_width_table() {
    QFETCH(int, size);
    QFETCH(double, width);
    QCOMPARE(logo_stroke_width(size), width);
}

void TestIcons::logo_icon_sizes() {
    QList<QSize> sizes = logo_icon().availableSizes();
    // Sorted by width, so the test does not depend on the order in which the icon lists its sizes.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QList<QSize> expected;
    for (int n : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        expected << QSize(n, n);
    QCOMPARE(sizes, expected);
}

// The rows cover the different ways an icon picks a picture: an exact size, one between two held
// sizes, one above the largest, a changed mode, and densities that ask for more pixels than the
// logical size.
void TestIcons::logo_icon_as_its_pixmaps_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("a size it holds") << 16 << 1.0 << QIcon::Normal;
    QTest::newRow("between two sizes") << 22 << 1.0 << QIcon::Normal;
    QTest::newRow("above the largest") << 300 << 1.0 << QIcon::Normal;
    QTest::newRow("disabled") << 24 << 1.0 << QIcon::Disabled;
    QTest::newRow("double density") << 24 << 2.0 << QIcon::Normal;
    QTest::newRow("odd density") << 20 << 1.25 << QIcon::Selected;
}

// Painted on a thread, the logo icon still answers as one made of its pixmaps.
void TestIcons::logo_icon_as_its_pixmaps() {
    QFETCH(int, size);
    QFETCH(qreal, dpr);
    QFETCH(QIcon::Mode, mode);
    // Built the ordinary way from the same nine logos. Every answer of the logo icon is then held
    // against what Qt's own pixmap icon says.
    QIcon reference;
    for (int n : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        reference.addPixmap(make_logo(n));
    const QIcon logo = logo_icon();
    const QSize s(size, size);
    const QPixmap got = logo.pixmap(s, dpr, mode);
    const QPixmap want = reference.pixmap(s, dpr, mode);
    QCOMPARE(got.toImage(), want.toImage());
    QCOMPARE(got.devicePixelRatio(), want.devicePixelRatio());
    QCOMPARE(logo.actualSize(s, mode), reference.actualSize(s, mode));
    QCOMPARE(logo.availableSizes(mode), reference.availableSizes(mode));
    // Painting takes another path through an icon than asking for a pixmap, so it is compared on
    // its own. For size 20 at 1.25 the canvas is 28 x 1.25 = 35 pixels wide, with a border of 4
    // logical pixels around the icon.
    auto painted = [&](const QIcon& icon) {
        QImage canvas(QSize(size + 8, size + 8) * dpr, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(dpr);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        icon.paint(&p, QRect(4, 4, size, size), Qt::AlignCenter, mode);
        return canvas;
    };
    QCOMPARE(painted(logo), painted(reference));
}

void TestIcons::glyph_fallback_without_icon_font() {
    const QString none;
    // A pointer fixes the answer to the font search, whatever fonts the machine has. Called
    // without one, the function lets the next question search again.
    reset_icon_font_cache_for_tests(&none);
    // With no icon font the code point cannot be drawn, so the fallback text takes its place and
    // must look exactly like the same text asked for as plain text.
    const QImage fallback = glyph_pixmap(QString(QChar(0xE838)), QStringLiteral("열")).toImage();
    const QImage plain =
        glyph_pixmap(QStringLiteral("열"), QStringLiteral("?"), false, true).toImage();
    QCOMPARE(fallback.size(), QSize(64, 64));
    QCOMPARE(fallback, plain);
    QVERIFY(fallback != glyph_pixmap(QString(QChar(0xE838))).toImage()); // drew "?" instead
    // Something was drawn, in the default near-black grey.
    bool inked = false;
    for (int y = 0; y < 64 && !inked; ++y)
        for (int x = 0; x < 64 && !inked; ++x)
            inked = qAlpha(fallback.pixel(x, y)) == 255 &&
                    QColor(fallback.pixel(x, y)).rgb() == QColor(QStringLiteral("#2b2b2b")).rgb();
    QVERIFY(inked);
}

void TestIcons::glyph_mirror() {
    const QString none;
    reset_icon_font_cache_for_tests(&none);
    // The text has to be lopsided for this test; a symmetrical one would look the same when
    // mirrored and prove nothing.
    const QImage plain = glyph_pixmap(QString(), QStringLiteral("-9"), false).toImage();
    const QImage mirrored = glyph_pixmap(QString(), QStringLiteral("-9"), true).toImage();
    QVERIFY(plain != mirrored);
    // Hinting may shift a flipped glyph by a pixel, so compare where the ink is
    // and how much of it there is rather than exact pixels.
    auto ink = [](const QImage& img) {
        // Gives the smallest rectangle around all pixels that are not fully transparent, and the
        // sum of their alpha values as a measure of the amount of ink.
        QRect box;
        qint64 total = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (const int a = qAlpha(img.pixel(x, y)); a > 0) {
                    box |= QRect(x, y, 1, 1);
                    total += a;
                }
        return std::pair{box, total};
    };
    const auto [pbox, ptotal] = ink(plain);
    const auto [mbox, mtotal] = ink(mirrored);
    // In a picture 64 wide, mirroring moves column x to 63 - x: ink from 10 to 40 ends up from 23
    // to 53. The old right edge therefore gives the new left one.
    QVERIFY(qAbs(mbox.left() - (63 - pbox.right())) <= 1);
    QVERIFY(qAbs(mbox.right() - (63 - pbox.left())) <= 1);
    QCOMPARE(mbox.top(), pbox.top());
    // Allows a tenth of difference in the amount of ink, which leaves room for smoothing but not
    // for a missing sign or digit.
    QVERIFY(qAbs(mtotal - ptotal) < ptotal / 10);
    // The mirrored image is not merely the same picture.
    QVERIFY(ink(plain.mirrored(true, false)).first.left() != pbox.left());
}

void TestIcons::icon_font_cache_holds() {
    const QString forced = QStringLiteral("Segoe Fluent Icons");
    reset_icon_font_cache_for_tests(&forced);
    const int before = icon_font_lookups_for_tests();
    QCOMPARE(icon_font(), forced);
    // A forced answer counts as already known, so asking for it must not start a search.
    QCOMPARE(icon_font_lookups_for_tests(), before);

    reset_icon_font_cache_for_tests();
    const QString found = icon_font();
    // The result depends on the machine, so either known font or none at all is accepted. What
    // matters is the number of searches.
    QVERIFY(found.isEmpty() || found == QLatin1String("Segoe Fluent Icons") ||
            found == QLatin1String("Segoe MDL2 Assets"));
    QCOMPARE(icon_font_lookups_for_tests(), before + 1);
    // Found or not, the answer is kept: a window full of icons searches once.
    QCOMPARE(icon_font(), found);
    glyph_icon(QString(QChar(0xE838)), QStringLiteral("열"));
    MainWindow w;
    // Neither the single icon nor a whole window may add a search to the one already counted. This
    // also holds when that search found nothing, so "no font" has to be remembered too.
    QCOMPARE(icon_font_lookups_for_tests(), before + 1);
}

void TestIcons::about_box() {
    MainWindow w;
    // Must exist before show_about is called: the box is modal and would otherwise wait for a
    // click that never comes.
    test::ModalAnswerer answerer;
    w.show_about();
    QCOMPARE(answerer.boxes.size(), 1);
    const test::ModalAnswerer::Box& box = answerer.boxes[0];
    QCOMPARE(box.title, QStringLiteral("Tavrik Glimra 정보"));
    QCOMPARE(box.text, QStringLiteral("<b style='font-size:15pt'>Tavrik Glimra</b> &nbsp;v%1<br>"
                                      "Tavrik Snapra 패밀리 이미지 뷰어")
                           .arg(QString::fromLatin1(APP_VERSION)));
    QCOMPARE(box.format, Qt::RichText);
    QCOMPARE(box.icon_size, QSize(80, 80));
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestIcons::glyph_from_theme_data() {
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QStringList>("theme"); // icons the fixture theme has
    QTest::addColumn<QString>("expected");  // a colour, or "letter"
    QTest::addColumn<bool>("flipped");
    const QString red = QStringLiteral("#ff0000"), blue = QStringLiteral("#0000ff");
    // The first icon listed is red, the second blue.
    QTest::newRow("named icon") << u(0xE838) << false << false << QStringList{"document-open"}
                                << red << false;
    // Both forms are present and the symbolic one is listed second, so blue proves that it was
    // preferred.
    QTest::newRow("symbolic form first")
        << u(0xE838) << false << false << QStringList{"document-open", "document-open-symbolic"}
        << blue << false;
    // The wanted first name is absent and view-grid stands in for it. document-open is there as a
    // decoy that belongs to another glyph.
    QTest::newRow("nearest name when the first is missing")
        << u(0xE8A9) << false << false << QStringList{"document-open", "view-grid"} << blue
        << false;
    QTest::newRow("theme lacks the name: the letter")
        << u(0xE8A9) << false << false << QStringList{"document-open"} << "letter" << false;
    // A theme may have a separate drawing for the opposite direction. That one is used as it is;
    // flipping it as well would turn it back the wrong way.
    QTest::newRow("mirrored glyph drawn from its own mirrored icon")
        << u(0xE7AD) << true << false << QStringList{"object-rotate-right", "object-rotate-left"}
        << blue << false;
    // Here the theme only has the one direction, so the picture itself is flipped and its empty
    // quarter moves to the right.
    QTest::newRow("mirrored glyph without one is flipped")
        << u(0xE72B) << true << false << QStringList{"go-previous"} << red << true;
    // Text such as 1:1 is meant to be read, so it stays text even though the theme has a
    // zoom-original icon.
    QTest::newRow("plain text stays text") << QStringLiteral("1:1") << false << true
                                           << QStringList{"zoom-original"} << "letter" << false;
}

void TestIcons::glyph_from_theme() {
    QFETCH(QString, glyph);
    QFETCH(bool, mirror);
    QFETCH(bool, plain);
    QFETCH(QStringList, theme);
    QFETCH(QString, expected);
    QFETCH(bool, flipped);
    const QString none;
    reset_icon_font_cache_for_tests(&none);
    const QString fallback = QStringLiteral("목");
    use_no_theme();
    // Drawn while no theme is active, so this is certainly the letter. It has to be made before
    // the fixture is activated.
    const QImage letter = glyph_pixmap(glyph, fallback, mirror, plain).toImage();

    FixtureTheme fixture;
    const QList<QColor> colors = {Qt::red, Qt::blue};
    // There are two colours, so a row can list two icons at most.
    for (qsizetype i = 0; i < theme.size(); ++i)
        fixture.add(theme[i], colors[i]);
    fixture.activate();
    const QImage drawn = glyph_pixmap(glyph, fallback, mirror, plain).toImage();
    QCOMPARE(drawn.size(), QSize(64, 64));
    if (expected == QLatin1String("letter")) {
        QCOMPARE(drawn, letter);
        return;
    }
    QVERIFY(drawn != letter);
    // The centre lies in the filled part whether the picture is flipped or not, so it always shows
    // which icon was taken.
    QCOMPARE(drawn.pixelColor(32, 32), QColor(expected));
    // The empty quarter of the picture lands left, or right when flipped.
    QCOMPARE(qAlpha(drawn.pixel(12, 32)) == 0, !flipped);
    // Columns 12 and 51 mirror each other, since 63 - 12 = 51. Just one of them falls into the
    // empty quarter, which tells the two directions apart.
    QCOMPARE(qAlpha(drawn.pixel(51, 32)) == 0, flipped);
    QCOMPARE(qAlpha(drawn.pixel(32, 3)), 0); // a margin like a font glyph's
}

void TestIcons::every_command_themed_by_installed_theme() {
    const QString none;
    reset_icon_font_cache_for_tests(&none);
    use_no_theme();
    MainWindow lettered;
    QVERIFY(TA::startup_finished(lettered));
    QVERIFY(TA::browser(lettered));
    const QMap<QString, QImage> letters = command_icons(lettered);
    // 28 entries in all. Adding or removing a command with an icon changes this number, and so
    // does giving two commands the same text.
    QCOMPARE(letters.size(), 22 + 1 + 5);

    // What deps.sh installs, found the way a plain X session finds it.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    // hicolor is only the base theme that others build on, so it must not stop the fallback from
    // being applied.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    apply_fallback_icon_theme();
    QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));
    MainWindow themed;
    QVERIFY(TA::startup_finished(themed));
    QVERIFY(TA::browser(themed));
    const QMap<QString, QImage> icons = command_icons(themed);
    QCOMPARE(icons.keys(), letters.keys());
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
        const bool text_icon = it.key() == QStringLiteral("원본크기");
        // The picture may equal the letter only for the actual-size command, which shows text on
        // purpose. Any other match means that the theme has no icon under the names tried for that
        // command.
        QVERIFY2((it.value() == letters[it.key()]) == text_icon, qPrintable(it.key()));
    }
    // Distinct commands keep distinct pictures.
    QCOMPARE(icons[QStringLiteral("-90° 회전")] == icons[QStringLiteral("90° 회전")], false);
    QCOMPARE(icons[QStringLiteral("이름변경")] == icons[QStringLiteral("이전")], false);
}

void TestIcons::glyphs_painted_ahead() {
    const QString none;
    reset_icon_font_cache_for_tests(&none);
    FixtureTheme red_theme;
    red_theme.add(QStringLiteral("document-open"), Qt::red);
    red_theme.activate();
    const GlyphLook open{u(0xE838), QStringLiteral("열")};
    GlyphLook mirrored = open;
    mirrored.mirror = true;
    // Painted before the counter is read, so that this call cannot disturb the numbers below.
    const QImage expected = glyph_pixmap(open.glyph, open.text_fallback).toImage();
    const int taken = glyphs_taken_ahead_for_tests();

    // The mirrored look comes first in the list. A match by glyph alone would hand out the wrong
    // picture and fail the comparison.
    paint_glyphs_ahead({mirrored, open});
    QCOMPARE(glyph_pixmap(open.glyph, open.text_fallback).toImage(), expected);
    QCOMPARE(glyphs_taken_ahead_for_tests(), taken + 1);
    // Each picture serves one call; the next paints its own.
    QCOMPARE(glyph_icon(open).pixmap(64, 64).toImage(), expected);
    QCOMPARE(glyphs_taken_ahead_for_tests(), taken + 1);

    // Painted from a theme that is no longer the desktop's: painted anew.
    paint_glyphs_ahead({open});
    wait_for_icon_theme_indexes();
    FixtureTheme blue_theme(QStringLiteral("Other"));
    blue_theme.add(QStringLiteral("document-open"), Qt::blue);
    blue_theme.activate();
    QCOMPARE(glyph_icon(open).pixmap(64, 64).toImage().pixelColor(32, 32), QColor(Qt::blue));
    // The picture painted from the red theme must be passed over, so the counter stays where it
    // was.
    QCOMPARE(glyphs_taken_ahead_for_tests(), taken + 1);
}

void TestIcons::glyph_cache_rejects_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("count");
    QImage red(64, 64, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // The valid starting point: two pictures stored under "theme A". Each row then spoils one
    // thing, so a rejection can be traced to a single check.
    const QByteArray two = encode_glyph_cache("theme A", {red, red});
    QTest::newRow("another key") << two << QByteArray("theme B") << 2;
    QTest::newRow("another number of glyphs") << two << QByteArray("theme A") << 3;
    QTest::newRow("cut short") << two.left(two.size() - 1) << QByteArray("theme A") << 2;
    // Even one byte too many is refused, which means that the data must end exactly where the last
    // picture does.
    QTest::newRow("trailing bytes") << two + "x" << QByteArray("theme A") << 2;
    QTest::newRow("empty file") << QByteArray() << QByteArray("theme A") << 2;
    QByteArray huge = encode_glyph_cache("theme A", {red});
    // The first picture's width follows the magic number, the key and the count.
    huge[4 + 4 + 7 + 4] = char(0x7f);
    QTest::newRow("absurd size") << huge << QByteArray("theme A") << 1;
    QByteArray runs = encode_glyph_cache("theme A", {red});
    // A fully drawn picture ends with its 64 x 64 x 4 = 16384 bytes of pixels, and the four bytes
    // before them hold the number of drawn pixels. This changes the first of those four.
    runs[runs.size() - 64 * 64 * 4 - 4] = char(0x7f); // more drawn pixels than the picture has
    QTest::newRow("runs past the picture") << runs << QByteArray("theme A") << 1;
}

void TestIcons::glyph_cache_rejects() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, key);
    QFETCH(int, count);
    QVERIFY(!decode_glyph_cache(data, key, count));
    // What was written under the right key comes back pixel for pixel.
    QImage glyph(64, 64, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    // A single half-transparent pixel in an otherwise empty picture needs empty stretches before
    // and after a very short drawn one, and it shows that alpha survives.
    glyph.setPixelColor(3, 5, QColor(10, 20, 30, 128));
    const auto back = decode_glyph_cache(encode_glyph_cache(key, {glyph}), key, 1);
    QVERIFY(back);
    QCOMPARE(back->value(0), glyph);
}

void TestIcons::glyphs_cached_between_launches() {
    const QString none;
    reset_icon_font_cache_for_tests(&none);
    FixtureTheme theme;
    theme.add(QStringLiteral("document-open"), Qt::red);
    theme.add(QStringLiteral("list-add"), Qt::red);
    theme.activate();
    // Other tests may have left a cache behind, and the first window has to start without one.
    QFile::remove(glyph_cache_path());
    // Asks the action for its icon anew on each call, so a picture replaced later is seen.
    auto open_icon = [](MainWindow& w) { return TA::a_open(w)->icon().pixmap(64, 64).toImage(); };
    // The browser's "크게" button, made when list mode is first needed.
    auto larger_icon = [](MainWindow& w) {
        return TA::b_larger(TA::browser(w))->icon().pixmap(64, 64).toImage().pixelColor(32, 32);
    };

    QImage red;
    {
        MainWindow first;
        red = open_icon(first);
        QCOMPARE(red.pixelColor(32, 32), QColor(Qt::red));
    }
    // Checked after the first window is gone. From here on a cache exists for the windows that
    // follow.
    QVERIFY(QFileInfo::exists(glyph_cache_path()));

    // The theme's picture changed since: the cached one shows until the icon
    // thread has painted the new one, and the cache then holds the new one.
    theme.add(QStringLiteral("document-open"), Qt::blue);
    theme.add(QStringLiteral("list-add"), Qt::blue);
    // Clearing the name first makes the activation below a real change of theme. Naming the same
    // theme twice in a row would be ignored.
    QIcon::setThemeName(QString());
    theme.activate(); // Qt reads the changed file anew
    {
        MainWindow second;
        // Still red although the theme is already blue, which proves that the picture came from
        // the cache.
        QCOMPARE(open_icon(second), red);
        // A browser made before the first paint, as a folder's launch makes it.
        QCOMPARE(larger_icon(second), QColor(Qt::red));
        // Waits until the icons have been painted anew. Both the window and the browser made
        // earlier must then have switched to blue.
        QVERIFY(TA::startup_finished(second));
        QCOMPARE(open_icon(second).pixelColor(32, 32), QColor(Qt::blue));
        QCOMPARE(larger_icon(second), QColor(Qt::blue));
    }
    // Read before the window is made, because its constructor already takes the toolbar's glyphs.
    const int taken = glyphs_taken_ahead_for_tests();
    MainWindow third;
    // Every glyph the main toolbar shows: 15 commands and the more button.
    QCOMPARE(glyphs_taken_ahead_for_tests(), taken + 16);
    // Served from the cache: the theme is not asked before the first paint.
    QVERIFY(!icon_theme_thread_busy());
    QCOMPARE(open_icon(third).pixelColor(32, 32), QColor(Qt::blue));
    // The browser's five come from there too.
    QCOMPARE(larger_icon(third), QColor(Qt::blue));
    // The five are counted only after the browser has been asked for its button, which gives 21 in
    // total since the baseline.
    QCOMPARE(glyphs_taken_ahead_for_tests(), taken + 16 + 5);
}

// An empty expected name means that the current setting is to be left alone.
void TestIcons::fallback_theme_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    // breeze is listed first, yet Adwaita wins, so the choice follows a fixed preference and not
    // the order of installation.
    QTest::newRow("none named, both installed")
        << QString() << QStringList{"breeze", "Adwaita"} << "Adwaita";
    QTest::newRow("only the base theme named") << "hicolor" << QStringList{"breeze"} << "breeze";
    // The named theme is kept although it is not among the installed ones; the function does not
    // question a choice that was made.
    QTest::newRow("a named theme is kept") << "breeze" << QStringList{"Adwaita"} << QString();
    QTest::newRow("nothing to fall back on") << QString() << QStringList{"hicolor"} << QString();
}

void TestIcons::fallback_theme() {
    QFETCH(QString, current);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QTemporaryDir empty, themes;
    for (const QString& t : installed) {
        QDir(themes.path()).mkpath(t);
        // An empty index.theme is enough here, since only its presence decides whether the folder
        // counts as a theme.
        QFile index(themes.path() + QLatin1Char('/') + t + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
    }
    // A folder named like a theme but without index.theme is no theme.
    QDir(empty.path()).mkpath(QStringLiteral("Adwaita"));
    // The folder with the false Adwaita is searched first. In the row where only breeze is
    // installed, a check of folder names alone would wrongly answer Adwaita.
    QCOMPARE(fallback_icon_theme(current, {empty.path(), themes.path()}), expected);
}

void TestIcons::style_icons_as_the_style_draws_them_data() {
    QTest::addColumn<QStyle::StandardPixmap>("icon");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QIcon::Mode>("mode");
    const auto overflow = QStyle::SP_ToolBarHorizontalExtensionButton;
    // 8 x 5, 16 x 10 and 32 x 20 are sizes of the arrow itself. The rows with 22 x 14 and 64 x 40
    // make the icon choose or scale one of them.
    QTest::newRow("overflow, smallest")
        << overflow << Qt::LeftToRight << QSize(8, 5) << 1.0 << QIcon::Normal;
    QTest::newRow("overflow, toolbar size")
        << overflow << Qt::LeftToRight << QSize(16, 10) << 1.0 << QIcon::Normal;
    QTest::newRow("overflow, largest")
        << overflow << Qt::LeftToRight << QSize(32, 20) << 1.0 << QIcon::Normal;
    QTest::newRow("overflow, between sizes")
        << overflow << Qt::LeftToRight << QSize(22, 14) << 1.0 << QIcon::Normal;
    QTest::newRow("overflow, above the largest")
        << overflow << Qt::LeftToRight << QSize(64, 40) << 1.0 << QIcon::Normal;
    QTest::newRow("overflow, disabled")
        << overflow << Qt::LeftToRight << QSize(16, 10) << 1.0 << QIcon::Disabled;
    QTest::newRow("overflow, double density")
        << overflow << Qt::LeftToRight << QSize(16, 10) << 2.0 << QIcon::Normal;
    QTest::newRow("overflow, right to left")
        << overflow << Qt::RightToLeft << QSize(16, 10) << 1.0 << QIcon::Normal;
    // Not the overflow arrow, so the wrapper has to pass the request on to the wrapped style
    // unchanged.
    QTest::newRow("another icon") << QStyle::SP_ToolBarVerticalExtensionButton << Qt::LeftToRight
                                  << QSize(10, 16) << 1.0 << QIcon::Normal;
}

// Qt's own styles take the arrow from the files AppStyle reads; another style
// may draw its own, so there AppStyle gives the style's.
void TestIcons::overflow_arrow_only_over_qt_styles() {
    QVERIFY(AppStyle(QStringLiteral("Fusion")).gives_overflow_arrow());
    QVERIFY(AppStyle(QStringLiteral("Windows")).gives_overflow_arrow());
    // A name that Qt's style factory does not know must not be treated like one of Qt's own
    // styles.
    QVERIFY(!AppStyle(QStringLiteral("no-such-style")).gives_overflow_arrow());
}

// The application's style reads the overflow arrow itself; it must be the
// very picture the style it wraps would give, and every other icon that one.
void TestIcons::style_icons_as_the_style_draws_them() {
    QFETCH(QStyle::StandardPixmap, icon);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    QFETCH(QIcon::Mode, mode);
    const QString base = QStringLiteral("fusion");
    AppStyle ours(base);
    // QStyleFactory::create hands ownership to the caller, so the pointer deletes the comparison
    // style at the end of each row.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    QStyleOption option;
    // The arrow points the other way in right-to-left layouts, and the direction reaches the style
    // only through this option.
    option.direction = direction;
    const QIcon got = ours.standardIcon(icon, &option);
    const QIcon want = plain->standardIcon(icon, &option);
    // Compared before the pictures: a missing size could go unnoticed in a row that happens to ask
    // for another one.
    QCOMPARE(got.availableSizes(), want.availableSizes());
    QCOMPARE(got.pixmap(size, dpr, mode).toImage(), want.pixmap(size, dpr, mode).toImage());
}

GLIMRA_TEST_MAIN(TestIcons)
#include "test_icons.moc"

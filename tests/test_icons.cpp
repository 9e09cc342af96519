#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "branding/icons.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace glimra;

class TestIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { reset_icon_font_cache_for_tests(); }
    void logo_transparent_outside_square_data();
    void logo_transparent_outside_square();
    void stroke_width_table_data();
    void stroke_width_table();
    void logo_icon_sizes();
    void glyph_fallback_without_icon_font();
    void glyph_mirror();
    void icon_font_cache_holds();
    void about_box();
};

void TestIcons::logo_transparent_outside_square_data() {
    QTest::addColumn<int>("size");
    for (int s : {16, 44, 96, 256})
        QTest::newRow(qPrintable(QString::number(s))) << s;
}

void TestIcons::logo_transparent_outside_square() {
    QFETCH(int, size);
    const QImage img = make_logo(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(size, size));
    const double m = 0.03 * size, r = 0.22 * size;
    int checked = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre outside the rounded square.
            const double px = x + 0.5, py = y + 0.5;
            const double lo = m, hi = size - m;
            const double cx = std::clamp(px, lo + r, hi - r), cy = std::clamp(py, lo + r, hi - r);
            const double outside = std::hypot(px - cx, py - cy) - r;
            if (outside > 1.0) {
                QVERIFY2(qAlpha(img.pixel(x, y)) == 0,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++checked;
            }
        }
    }
    QVERIFY(checked > 0 || size < 20);
    // Inside: the blue square left of the eye, and the white pupil in the centre.
    QCOMPARE(img.pixelColor(size / 2, int(0.15 * size)), QColor(QString::fromLatin1(BRAND_BLUE)));
    QCOMPARE(img.pixelColor(size / 2, size / 2), QColor(Qt::white));
}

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
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QList<QSize> expected;
    for (int n : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        expected << QSize(n, n);
    QCOMPARE(sizes, expected);
}

void TestIcons::glyph_fallback_without_icon_font() {
    const QString none;
    reset_icon_font_cache_for_tests(&none);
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
    const QImage plain = glyph_pixmap(QString(), QStringLiteral("-9"), false).toImage();
    const QImage mirrored = glyph_pixmap(QString(), QStringLiteral("-9"), true).toImage();
    QVERIFY(plain != mirrored);
    // Hinting may shift a flipped glyph by a pixel, so compare where the ink is
    // and how much of it there is rather than exact pixels.
    auto ink = [](const QImage& img) {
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
    QVERIFY(qAbs(mbox.left() - (63 - pbox.right())) <= 1);
    QVERIFY(qAbs(mbox.right() - (63 - pbox.left())) <= 1);
    QCOMPARE(mbox.top(), pbox.top());
    QVERIFY(qAbs(mtotal - ptotal) < ptotal / 10);
    // The mirrored image is not merely the same picture.
    QVERIFY(ink(plain.mirrored(true, false)).first.left() != pbox.left());
}

void TestIcons::icon_font_cache_holds() {
    const QString forced = QStringLiteral("Segoe Fluent Icons");
    reset_icon_font_cache_for_tests(&forced);
    QCOMPARE(icon_font(), forced);
    reset_icon_font_cache_for_tests();
    const QString found = icon_font();
    QVERIFY(found.isEmpty() || found == QLatin1String("Segoe Fluent Icons") ||
            found == QLatin1String("Segoe MDL2 Assets"));
    QCOMPARE(icon_font(), found);
}

void TestIcons::about_box() {
    MainWindow w;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QSize icon;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text();
                format = box->textFormat();
                icon = box->iconPixmap().size();
                for (QAbstractButton* b : box->buttons())
                    buttons << QString::number(box->standardButton(b));
                box->accept();
            }
    });
    w.show_about();
    QCOMPARE(title, QStringLiteral("Tavrik Glimra 정보"));
    QCOMPARE(text, QStringLiteral("<b style='font-size:15pt'>Tavrik Glimra</b> &nbsp;v%1<br>"
                                  "Tavrik Snapra 패밀리 이미지 뷰어")
                       .arg(QString::fromLatin1(APP_VERSION)));
    QCOMPARE(format, Qt::RichText);
    QCOMPARE(icon, QSize(80, 80));
    QCOMPARE(buttons, QStringList{QString::number(QMessageBox::Ok)});
}

GLIMRA_TEST_MAIN(TestIcons)
#include "test_icons.moc"

/*
 * Builds BrandDialog with various texts and buttons, then inspects its widgets, fonts, key
 * handling and painted pixels. The layout helpers go by position: the first item of the main
 * layout is the header, the last is the button row, and the body part lies between. Functions
 * ending in _data fill the table from which the test of the same name fetches one row per run. The
 * image tests write a red picture to disk, name it in markup and look for red in a grab of the
 * label.
 */
#include "test_support.h"

#include "branding/brand_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace glimra;

namespace {

// A handler copies its label, since the loop variable is gone by the time of a click, but keeps
// only a pointer to `clicks`. The list must therefore outlive the last click on the dialog.
QList<BrandButton> buttons(const QStringList& labels, QStringList* clicks) {
    QList<BrandButton> out;
    for (const QString& l : labels)
        out << BrandButton{l, [clicks, l] { *clicks << l; }};
    return out;
}

// What the main layout holds between the header and the button row: "4", "8"
// for spacings, "body" for the body label.
QStringList middle_items(QDialog& d) {
    QStringList out;
    auto* main = qobject_cast<QVBoxLayout*>(d.layout());
    // Starts after the header and stops before the button row: of five items, 0 to 4, it reads 1,
    // 2 and 3. A main layout without both ends would give wrong results here.
    for (int i = 1; i < main->count() - 1; ++i) {
        QLayoutItem* item = main->itemAt(i);
        if (item->spacerItem())
            out << QString::number(item->spacerItem()->sizeHint().height());
        else if (qobject_cast<QLabel*>(item->widget()))
            out << QStringLiteral("body");
    }
    return out;
}

// The button row read left to right: labels, "|" for the stretch.
QStringList button_row(QDialog& d) {
    QStringList out;
    auto* main = qobject_cast<QVBoxLayout*>(d.layout());
    // The last item has to be a nested layout. For a widget layout() returns null, and the loop
    // below would read through it.
    QLayout* row = main->itemAt(main->count() - 1)->layout();
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (auto* b = qobject_cast<QPushButton*>(item->widget()))
            out << b->text();
        else if (item->spacerItem())
            out << QStringLiteral("|");
    }
    return out;
}

// Looks at one pixel in four, which is enough for a large filled picture but could miss a thin
// line. The match is exact, so blended or scaled edges do not count as red.
bool has_red(const QPixmap& pm) {
    const QImage im = pm.toImage();
    for (int y = 0; y < im.height(); y += 2)
        for (int x = 0; x < im.width(); x += 2)
            if (im.pixelColor(x, y) == QColor(Qt::red))
                return true;
    return false;
}

} // namespace

class TestBrandDialog : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void header();
    void header_is_plain_text_data();
    void header_is_plain_text();
    void keys_and_focus();
    void stays_on_top_and_wide();
    void body_fetches_no_images_data();
    void body_fetches_no_images();
};

// `primary` names the last right-hand button, which should be both the default one and the one
// with the object name "primary"; it is empty when the right side has no buttons. The 4 in
// `middle` belongs to the body and goes with it, while the 8 above the buttons stays.
void TestBrandDialog::layout_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QStringList>("middle");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("primary");

    const QStringList l{QStringLiteral("왼쪽")};
    const QStringList r{QStringLiteral("하나"), QStringLiteral("둘")};
    QTest::newRow("full") << QStringLiteral("<b>본문</b>") << l << r
                          << QStringList{"4", "body", "8"} << QStringList{"왼쪽", "|", "하나", "둘"}
                          << QStringLiteral("둘");
    QTest::newRow("empty body keeps only the 8")
        << QString() << l << r << QStringList{"8"} << QStringList{"왼쪽", "|", "하나", "둘"}
        << QStringLiteral("둘");
    QTest::newRow("empty left: stretch first")
        << QString() << QStringList() << r << QStringList{"8"} << QStringList{"|", "하나", "둘"}
        << QStringLiteral("둘");
    QTest::newRow("one right is primary")
        << QString() << QStringList() << QStringList{"혼자"} << QStringList{"8"}
        << QStringList{"|", "혼자"} << QStringLiteral("혼자");
    QTest::newRow("empty right: no primary") << QString() << l << QStringList() << QStringList{"8"}
                                             << QStringList{"왼쪽", "|"} << QString();
}

void TestBrandDialog::layout() {
    QFETCH(QString, body);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QStringList, middle);
    QFETCH(QStringList, row);
    QFETCH(QString, primary);

    // Declared before the dialog and so destroyed after it: the button handlers hold a pointer to
    // this list.
    QStringList clicks;
    BrandDialog d(QStringLiteral("창"), QStringLiteral("제목"), QStringLiteral("부제"), body,
                  buttons(left, &clicks), buttons(right, &clicks));
    QCOMPARE(middle_items(d), middle);
    QCOMPARE(button_row(d), row);

    const QList<QPushButton*> all = d.findChildren<QPushButton*>();
    // Collected in lists rather than as single values, so that a second default or a second
    // "primary" button fails the comparison too.
    QStringList defaults, primaries;
    for (QPushButton* b : all) {
        if (b->isDefault())
            defaults << b->text();
        if (b->objectName() == QLatin1String("primary"))
            primaries << b->text();
    }
    const QStringList expected = primary.isEmpty() ? QStringList() : QStringList{primary};
    QCOMPARE(defaults, expected);
    QCOMPARE(primaries, expected);

    // Every button runs its own handler and nothing else; none closes the dialog itself.
    d.show();
    for (QPushButton* b : all)
        b->click();
    // The clicks followed the order in which findChildren() returned the buttons, so this
    // comparison also requires the left ones to come before the right ones there.
    QStringList pressed = left + right;
    QCOMPARE(clicks, pressed);
    QVERIFY(d.isVisible());

    if (!body.isEmpty()) {
        QLabel* body_label = nullptr;
        // The label is found by its unchanged text, so this also shows that markup without
        // pictures reaches the label as it was given.
        for (QLabel* lbl : d.findChildren<QLabel*>())
            if (lbl->text() == body)
                body_label = lbl;
        QVERIFY(body_label);
        QCOMPARE(body_label->textFormat(), Qt::RichText);
        QVERIFY(body_label->wordWrap());
    }
}

void TestBrandDialog::header() {
    BrandDialog d(QStringLiteral("창 제목"), QStringLiteral("제목"), QStringLiteral("부제"), {}, {},
                  {});
    QCOMPARE(d.windowTitle(), QStringLiteral("창 제목"));
    auto* title = d.findChild<QLabel*>(QStringLiteral("title"));
    auto* sub = d.findChild<QLabel*>(QStringLiteral("sub"));
    QVERIFY(title && sub);
    QCOMPARE(title->text(), QStringLiteral("제목"));
    QCOMPARE(sub->text(), QStringLiteral("부제"));
    QSize logo;
    // The logo label is searched for by its pixmap, as the only one expected to have one; with
    // several, the last would be measured.
    for (QLabel* l : d.findChildren<QLabel*>())
        if (!l->pixmap().isNull())
            logo = l->pixmap().size();
    QCOMPARE(logo, QSize(44, 44));
    // The style sheet reaches the labels: the heading is larger than the sub line.
    d.ensurePolished();
    // Fonts and colours from a style sheet are applied when a widget is polished, which normally
    // happens on showing. This dialog is not shown, so the labels are polished by hand before
    // their fonts are read.
    title->ensurePolished();
    sub->ensurePolished();
    QCOMPARE(title->font().pixelSize(), 16);
    QCOMPARE(sub->font().pixelSize(), 12);
    QCOMPARE(sub->palette().color(QPalette::WindowText), QColor(QStringLiteral("#6b6f77")));
}

void TestBrandDialog::header_is_plain_text_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("title") << QStringLiteral("title");
    QTest::newRow("sub") << QStringLiteral("sub");
}

// The sub line shows the release date of a version document from the network.
void TestBrandDialog::header_is_plain_text() {
    QTemporaryDir dir;
    const QString big = test::write_image(dir.path(), QStringLiteral("big.png"), QSize(300, 300));
    const QString html =
        QStringLiteral("<b>앞</b><img src=\"%1\">").arg(QUrl::fromLocalFile(big).toString());
    QFETCH(QString, label);
    // Only the label under test gets the markup; the other keeps a plain word, so a failure points
    // at one label.
    const bool in_title = label == QLatin1String("title");
    BrandDialog d(QStringLiteral("창"), in_title ? html : QStringLiteral("제목"),
                  in_title ? QStringLiteral("부제") : html, {}, {}, {});
    d.show();
    auto* l = d.findChild<QLabel*>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), html);
    // As markup the label would read the picture and paint it, and shrink to
    // the word in bold; as text it is as wide as the whole tag.
    l->resize(400, 400);
    // The label was enlarged to 400 x 400 first, so that a 300 x 300 picture would have room to
    // show in the grab.
    QVERIFY(!has_red(l->grab()));
    QVERIFY(l->sizeHint().width() > QFontMetrics(l->font()).horizontalAdvance(html) / 2);
}

void TestBrandDialog::keys_and_focus() {
    QStringList clicks;
    BrandDialog d(QStringLiteral("창"), QStringLiteral("제목"), QString(), QString(),
                  buttons({QStringLiteral("왼쪽")}, &clicks),
                  {{QStringLiteral("나중에"), [&] { clicks << QStringLiteral("나중에"); }},
                   {QStringLiteral("확인"), [&] {
                        clicks << QStringLiteral("확인");
                        d.accept();
                    }}});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // A widget gets keyboard focus only in an active window, and activation reaches the program
    // through the event loop. That is why the focus is polled for below instead of being compared
    // at once.
    d.activateWindow();
    auto* primary = d.findChild<QPushButton*>(QStringLiteral("primary"));
    QTRY_COMPARE(QApplication::focusWidget(), primary);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The list holds one entry only, so Return ran the primary handler once and left the other
    // right-hand button alone.
    QCOMPARE(clicks, QStringList{QStringLiteral("확인")});
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // Escape rejects without running a handler.
    clicks.clear();
    // The same dialog is used again after accept() has hidden it; the result must change from
    // Accepted to Rejected.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(clicks.isEmpty());
}

void TestBrandDialog::stays_on_top_and_wide() {
    // Declared before the dialog so that the dialog goes first. In the other order the owner would
    // delete its child, an object on the stack.
    QWidget owner;
    BrandDialog d(QStringLiteral("창"), QStringLiteral("짧"), QString(), QString(), {},
                  {{QStringLiteral("확인"), [] {}}}, &owner);
    QCOMPARE(d.parentWidget(), &owner);
    QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(d.windowType(), Qt::Dialog);
    d.show();
    // The title is a single character, so the width comes from the minimum and not from the text.
    QVERIFY(d.width() >= 420);
    QCOMPARE(d.minimumWidth(), 420);
}

// The rows are the ways in which Qt's rich text can be told to draw a picture: an img tag, with
// and without a size, the background attribute of a table or a cell, and a CSS background. %1
// becomes the file's URL; the two words around it let the test see that text survives.
void TestBrandDialog::body_fetches_no_images_data() {
    QTest::addColumn<QString>("markup");
    QTest::newRow("img") << QStringLiteral("<b>앞</b><img src=\"%1\">뒤");
    QTest::newRow("sized img") << QStringLiteral(
        "<b>앞</b><img src=\"%1\" width=300 height=300>뒤");
    QTest::newRow("table background") << QStringLiteral(
        "<b>앞</b><table background=\"%1\"><tr><td height=10>뒤</td></tr></table>");
    QTest::newRow("cell background")
        << QStringLiteral("<b>앞</b><table><tr><td background=\"%1\">뒤</td></tr></table>");
    QTest::newRow("style background")
        << QStringLiteral("<p style=\"background-image: url(%1)\"><b>앞</b> 뒤</p>");
}

void TestBrandDialog::body_fetches_no_images() {
    QTemporaryDir dir;
    const QString big = test::write_image(dir.path(), QStringLiteral("big.png"), QSize(300, 300));
    QFETCH(QString, markup);
    const QString html = markup.arg(QUrl::fromLocalFile(big).toString());

    // A plain rich-text label reads the red picture and paints it.
    QLabel plain;
    plain.setTextFormat(Qt::RichText);
    plain.setText(html);
    plain.resize(400, 400);
    // The control for the test: it proves that this markup does load and paint the file. Without
    // it, finding no red in the dialog could just mean that the markup was wrong.
    QVERIFY(has_red(plain.grab()));

    BrandDialog d(QStringLiteral("창"), QStringLiteral("제목"), QString(), html, {}, {});
    QLabel* body = nullptr;
    // The body is told apart from the header labels by its word wrap, since its text may have been
    // rewritten and cannot be searched for.
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->wordWrap())
            body = l;
    QVERIFY(body);
    d.show();
    body->resize(400, 400);
    QVERIFY(!has_red(body->grab()));
    // The words around the picture stay, with their markup.
    QVERIFY(body->text().contains(QStringLiteral("앞")));
    QVERIFY(body->text().contains(QStringLiteral("뒤")));
    // Bold may come back either as the tag it was or as the style Qt writes when it exports a
    // document to HTML, so both forms are accepted.
    QVERIFY(body->text().contains(QLatin1String("font-weight")) ||
            body->text().contains(QLatin1String("<b>")));
}

GLIMRA_TEST_MAIN(TestBrandDialog)
#include "test_brand_dialog.moc"

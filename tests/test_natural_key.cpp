/*
 * Pins how natural_key and sort_natural order file names. A table gives pairs whose first name
 * must come first, and one test compares their keys in both directions. The other tests sort a
 * list holding names with equal keys and compare digit runs too long for an integer.
 */
#include "test_support.h"

#include "viewer/image_list.h"

#include <QRandomGenerator>

using namespace glimra;

class TestNaturalKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void stable_for_equal_keys();
    void long_digit_runs();
};

void TestNaturalKey::order_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("numbers by value") << "img2.png"
                                      << "img10.png";
    // The text before the digit, "a", is a prefix of "a.png", so the numbered name wins. Plain
    // character order would say the opposite, as '.' comes before '1'.
    QTest::newRow("text prefix sorts first") << "a1.png"
                                             << "a.png";
    QTest::newRow("digit start before other starts") << "10.png"
                                                     << "_x.png";
    QTest::newRow("case ignored") << "Apple2.png"
                                  << "apple3.png";
    QTest::newRow("non-ascii after z") << "zebra.png"
                                       << "éclair.png";
    QTest::newRow("hangul after latin") << "zz.png"
                                        << "가.png";
    // 7 against 8 settles it before the "b" is looked at.
    QTest::newRow("leading zeros carry no weight") << "a007b.png"
                                                   << "a8.png";
    // U+FF12 is the fullwidth digit two, so this is 2 against 10.
    QTest::newRow("fullwidth digits are digits") << QString::fromUtf8("p\uFF12.png") << "p10.png";
}

void TestNaturalKey::order() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(natural_key(first) < natural_key(second));
    QVERIFY(!(natural_key(second) < natural_key(first)));
}

void TestNaturalKey::stable_for_equal_keys() {
    // "a07" and "a7" have equal keys, as do "IMG2" and "img2"; each pair must keep the order it
    // has here.
    QStringList names = {"img10.png", "IMG2.png", "a07.png", "img1.png", "img2.png", "a7.png"};
    sort_natural(names);
    const QStringList expected = {"a07.png",  "a7.png",   "img1.png",
                                  "IMG2.png", "img2.png", "img10.png"};
    QCOMPARE(names, expected);
}

void TestNaturalKey::long_digit_runs() {
    // Runs longer than any machine integer still compare by value.
    const QString big = QStringLiteral("n123456789012345678901234567890.png");
    // Only the last of thirty digits differs. A 64-bit integer holds twenty at most, and a double
    // would round both to one value.
    const QString bigger = QStringLiteral("n123456789012345678901234567891.png");
    QVERIFY(natural_key(big) < natural_key(bigger));
    QVERIFY(natural_key(QStringLiteral("n0000000000000000000000009.png")) <
            natural_key(QStringLiteral("n10.png")));
}

GLIMRA_TEST_MAIN(TestNaturalKey)
#include "test_natural_key.moc"

/*
 * Drives EditHistory through short scripts of edits, undos, saves and discards, without a window.
 * Each picture is a single grey level that serves as its number, so a test can tell which image is
 * shown by reading one pixel. After a script the tests compare the shown image, the length of the
 * undo stack and the modified and trimmed flags, which must agree with each other even after old
 * entries were dropped to stay within the byte budget.
 */
#include "test_support.h"

#include "editing/edit_history.h"

using namespace glimra;

namespace {

// A tiny image whose one grey level names it: the loaded image is 0, the
// n-th edit n.
QImage picture(int n) {
    QImage im(4, 4, QImage::Format_Grayscale8);
    // The fill value is stored as one byte, so picture numbers must stay between 0 and 255.
    im.fill(n);
    return im;
}

int name_of(const QImage& im) {
    // A null image gives -1, which no picture has as its number.
    return im.isNull() ? -1 : qGray(im.pixel(0, 0));
}

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sequence_data();
    void sequence();
    void starts_empty();
    void load_drops_the_old_history();
};

void TestEditHistory::sequence_data() {
    // Steps: "e" pushes the next edit, "n" pushes a null result, "u" undoes,
    // "s" saves, "d" discards the edits. The budget counts images.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("trimmed");
    QTest::newRow("three edits") << "eee" << 10 << 3 << 3 << true << false;
    QTest::newRow("three edits, two undos") << "eeeuu" << 10 << 1 << 1 << true << false;
    QTest::newRow("three edits, three undos") << "eeeuuu" << 10 << 0 << 0 << false << false;
    QTest::newRow("undo with nothing to undo") << "u" << 10 << 0 << 0 << false << false;
    QTest::newRow("undo past the start") << "euu" << 10 << 0 << 0 << false << false;
    QTest::newRow("null result pushes nothing") << "n" << 10 << 0 << 0 << false << false;
    QTest::newRow("null result after an edit") << "en" << 10 << 1 << 1 << true << false;
    QTest::newRow("trimmed") << "eee" << 1 << 3 << 1 << true << true;
    // The stack holds the images before the shown one. With room for one, the edits leave only
    // image 2 on it, and the undo shows 2 with nothing left to undo. The loaded image 0 is out of
    // reach, so the state still counts as modified.
    QTest::newRow("trimmed stack stays unsaved") << "eeeu" << 1 << 2 << 0 << true << true;
    QTest::newRow("saved after trimming") << "eees" << 1 << 3 << 0 << false << false;
    // Saving makes image 3 the new clean state and forgets the trimming, so undoing edit 4 ends
    // unmodified.
    QTest::newRow("edit and undo after saving") << "eeeseu" << 1 << 3 << 0 << false << false;
    QTest::newRow("saved, then edited") << "eese" << 10 << 3 << 1 << true << false;
    // Discarding clears the modified flag only; the shown image and both entries stay.
    QTest::newRow("discarded") << "eed" << 10 << 2 << 2 << false << false;
    QTest::newRow("discarded after trimming, then edited")
        << "eeede" << 1 << 4 << 1 << true << true;
}

void TestEditHistory::sequence() {
    QFETCH(QString, steps);
    QFETCH(int, budget);
    EditHistory h;
    h.load(picture(0));
    // A picture takes 4 x 4 = 16 bytes, so a budget of 1 in the table means 16 bytes here.
    h.set_budget(budget * picture(0).sizeInBytes());
    int next = 1;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'e':
            // The number goes up with each push and never back on an undo, so every edit in a
            // script has a number of its own.
            QVERIFY(h.push(picture(next++)));
            break;
        case 'n':
            QVERIFY(!h.push(QImage()));
            break;
        case 'u':
            h.undo();
            break;
        case 's':
            h.saved();
            break;
        case 'd':
            h.discard();
            break;
        default:
            QFAIL("unknown step");
        }
    }
    // QTEST compares with the column of that name in the current row.
    QTEST(name_of(h.image()), "shown");
    QTEST(int(h.undo_stack().size()), "entries");
    QCOMPARE(h.can_undo(), !h.undo_stack().isEmpty());
    QTEST(h.modified(), "modified");
    QTEST(h.trimmed(), "trimmed");
}

void TestEditHistory::starts_empty() {
    EditHistory h;
    QVERIFY(!h.has_image());
    QVERIFY(!h.modified());
    QVERIFY(!h.undo());
    QCOMPARE(h.budget(), UNDO_BUDGET_BYTES);
}

void TestEditHistory::load_drops_the_old_history() {
    EditHistory h;
    // One byte is less than any picture needs, so the pushes below are bound to trim.
    h.set_budget(1);
    h.load(picture(0));
    QVERIFY(h.push(picture(1)));
    QVERIFY(h.push(picture(2)));
    QVERIFY(h.trimmed());
    h.load(picture(7));
    QCOMPARE(name_of(h.image()), 7);
    QVERIFY(!h.modified());
    QVERIFY(!h.trimmed());
    QVERIFY(!h.can_undo());
    // An animation's next frame is no edit.
    h.show_frame(picture(8));
    QCOMPARE(name_of(h.image()), 8);
    QVERIFY(!h.modified());
    QVERIFY(!h.can_undo());
    h.clear();
    QVERIFY(!h.has_image());
}

GLIMRA_TEST_MAIN(TestEditHistory)
#include "test_edit_history.moc"

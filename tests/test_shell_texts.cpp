// The texts of the status bar, the title, the tooltips and the shortcut help.
#include "test_support.h"

#include "app/texts.h"

#include <QDir>

using namespace glimra;

// Each _data slot fills the table for the slot of the same name. Those slots hide the free
// functions they test, which is why the calls are written with glimra:: in front; without it the
// slot's own name would be found first.
class TestShellTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_kb_data();
    void format_kb();
    void format_zoom_data();
    void format_zoom();
    void index_text_data();
    void index_text();
    void window_title_data();
    void window_title();
    void rgb_text_data();
    void rgb_text();
    void action_tooltip_data();
    void action_tooltip();
    void help_lines();
};

// The number is bytes / 1024 with two decimals and commas between groups of three digits. The rows
// concentrate on rounding, where an exact tie goes to the even digit.
void TestShellTexts::format_kb_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty file") << qint64(0) << "0.00KB";
    // 128 / 1024 = 0.125 lies exactly between 0.12 and 0.13 and takes the even 2. The next rows do
    // the same with 0.375, which goes up to 0.38, and 0.625, which goes down to 0.62.
    QTest::newRow("tie goes down to even") << qint64(128) << "0.12KB";
    QTest::newRow("tie goes up to even") << qint64(384) << "0.38KB";
    QTest::newRow("tie 62.5 hundredths") << qint64(640) << "0.62KB";
    QTest::newRow("one and a half") << qint64(1536) << "1.50KB";
    // 1023 / 1024 = 0.99902, which rounds up to a full unit. In the next row 1023999 / 1024 =
    // 999.999 gains a digit, so the comma has to be placed after rounding.
    QTest::newRow("rounding carries into the units") << qint64(1023) << "1.00KB";
    QTest::newRow("rounding carries into a new group") << qint64(1023999) << "1,000.00KB";
    QTest::newRow("photo") << qint64(1234567) << "1,205.63KB";
    QTest::newRow("one megabyte") << qint64(1048576) << "1,024.00KB";
    QTest::newRow("one gigabyte") << qint64(1073741824) << "1,048,576.00KB";
    // The count starts as qint64 so that the product is computed in 64 bits; even the result in
    // KB, 5 x 1024^3, is beyond 32 bits.
    QTest::newRow("five terabytes")
        << qint64(5) * 1024 * 1024 * 1024 * 1024 << "5,368,709,120.00KB";
}

void TestShellTexts::format_kb() {
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(glimra::format_kb(bytes), expected);
}

void TestShellTexts::format_zoom_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fitted") << 0.2333 << "23%";
    QTest::newRow("actual size") << 1.0 << "100%";
    // Ties follow the same rule as the sizes: 12.5 gives 12, 37.5 gives 38 and 62.5 gives 62. The
    // 0.1251 row is 12.51, no longer a tie, and so rounds up to 13.
    QTest::newRow("tie down to even") << 0.125 << "12%";
    QTest::newRow("tie up to even") << 0.375 << "38%";
    QTest::newRow("tie 62.5") << 0.625 << "62%";
    QTest::newRow("just above a half") << 0.1251 << "13%";
    QTest::newRow("lower limit") << 0.02 << "2%";
    QTest::newRow("upper limit") << 32.0 << "3200%";
    QTest::newRow("zoomed in") << 1.25 << "125%";
}

void TestShellTexts::format_zoom() {
    QFETCH(double, factor);
    QFETCH(QString, expected);
    QCOMPARE(glimra::format_zoom(factor), expected);
}

void TestShellTexts::index_text_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The index is zero-based and -1 stands for no current image, so adding one gives the 0
    // without a special case.
    QTest::newRow("empty list") << -1 << 0 << "0 / 0";
    QTest::newRow("first of one") << 0 << 1 << "1 / 1";
    QTest::newRow("third of twelve") << 2 << 12 << "3 / 12";
    // Unlike the sizes, these numbers get no group commas.
    QTest::newRow("last of many") << 1233 << 1234 << "1234 / 1234";
}

void TestShellTexts::index_text() {
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(glimra::index_text(index, count), expected);
}

void TestShellTexts::window_title_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing open") << "" << false << "Tavrik Glimra";
    // Without a path there is no document to mark, so the modified flag must not add a star.
    QTest::newRow("nothing open, stale flag") << "" << true << "Tavrik Glimra";
    // Paths come in the platform's own form; a backslash splits only on Windows.
    const QString pics = QDir::toNativeSeparators(QDir::rootPath() + QStringLiteral("사진/"));
    QTest::newRow("native path") << pics + "여름 바다.jpg" << false
                                 << "Tavrik Glimra - 여름 바다.jpg";
    QTest::newRow("edited") << pics + "a.png" << true << "Tavrik Glimra - a.png *";
    QTest::newRow("slash path") << "/home/u/pics/b.gif" << false << "Tavrik Glimra - b.gif";
}

void TestShellTexts::window_title() {
    QFETCH(QString, path);
    QFETCH(bool, modified);
    QFETCH(QString, expected);
    QCOMPARE(glimra::window_title(path, modified), expected);
}

void TestShellTexts::rgb_text_data() {
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    // Three digits per channel keep the text the same length while the pointer moves over
    // different colours.
    QTest::newRow("leading zeros") << 7 << 128 << 255 << "007, 128, 255";
    QTest::newRow("black") << 0 << 0 << 0 << "000, 000, 000";
    QTest::newRow("two digits") << 10 << 99 << 100 << "010, 099, 100";
}

void TestShellTexts::rgb_text() {
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(QString, expected);
    QCOMPARE(glimra::rgb_text(r, g, b), expected);
}

void TestShellTexts::action_tooltip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("expected");
    QTest::newRow("open") << "열기"
                          << "Ctrl+O"
                          << "열기 (Ctrl+O)";
    // The key name is normalised on the way: the input says Delete, the tooltip shows the short
    // form.
    QTest::newRow("delete key is Del") << "삭제"
                                       << "Delete"
                                       << "삭제 (Del)";
    QTest::newRow("two modifiers") << "캡처하기"
                                   << "Ctrl+Shift+C"
                                   << "캡처하기 (Ctrl+Shift+C)";
    QTest::newRow("arrow") << "-90° 회전"
                           << "Ctrl+Left"
                           << "-90° 회전 (Ctrl+Left)";
    QTest::newRow("function key") << "이름변경"
                                  << "F2"
                                  << "이름변경 (F2)";
    // The result is empty rather than the bare text or an empty pair of brackets; a QAction
    // without a tooltip of its own then shows its text.
    QTest::newRow("no shortcut") << "축소"
                                 << ""
                                 << "";
}

void TestShellTexts::action_tooltip() {
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, expected);
    QCOMPARE(glimra::action_tooltip(text, shortcut), expected);
}

// Compared line by line so that a failure names the differing line. A trailing newline in the help
// text would add an empty tenth entry and fail too.
void TestShellTexts::help_lines() {
    const QStringList lines = help_text().split(QLatin1Char('\n'));
    const QStringList expected = {
        QStringLiteral("←/→, PgUp/PgDn, Space/Backspace, 마우스 휠 : 이전/다음 이미지"),
        QStringLiteral("Home / End : 처음 / 마지막"),
        QStringLiteral("Ctrl+휠, + / - : 확대 / 축소"),
        QStringLiteral("* 또는 0 : 원본 크기     / : 창 맞춤"),
        QStringLiteral("Enter, F11, 더블클릭 : 전체화면     Esc : 나가기"),
        QStringLiteral("F5 : 연속보기     Ctrl+L : 목록보기"),
        QStringLiteral("Ctrl+←/→ : 회전     Ctrl+C : 복사     Del : 삭제     F2 : 이름변경"),
        QStringLiteral("Ctrl+E : 편집     Ctrl+Z : 이전     Ctrl+S : 저장"),
        QStringLiteral("Ctrl+Shift+C : 화면 캡처"),
    };
    QCOMPARE(lines, expected);
}

GLIMRA_TEST_MAIN(TestShellTexts)
#include "test_shell_texts.moc"

/*
 * Feeds hand-written JSON documents to the update notice and checks what the user would see. The
 * first tests build the dialog straight from a document and check its texts, its buttons and the
 * address it opens. The later ones emit the updater's signals on a main window and check whether a
 * dialog, a tray balloon or a message box results. Modal windows are recorded by a watcher that
 * must exist before the signal is emitted, because they come up while it is being handled.
 * Settings are shared by the whole process, so they are cleared before every test.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "update/update_checker.h"
#include "update/update_dialog.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace glimra;
using test::ModalAnswerer;
using test::TA;

namespace {

// Text that is not a JSON object gives an empty map, so a typo in a literal shows up as missing
// fields, not as a parse error.
QVariantMap doc(const char* json) {
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// The title and sub labels are found by object name; the body is recognised by its word wrap. Null
// means that the dialog has no body, which is a valid outcome here.
QLabel* body_label(QWidget* d) {
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->wordWrap())
            return l;
    return nullptr;
}

// Callers use the result at once, so the text must equal the dialog's caption exactly.
QPushButton* button(QWidget* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Catches what the program hands to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Schemes that must be refused are registered too. If the dialog opened one by mistake, it
    // would land in the list and fail the comparison instead of reaching the desktop.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "file", "javascript", "evil"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // URL handlers are process-wide and point at this object, so they have to go with it. The list
    // must name the same schemes as the constructor.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "file", "javascript", "evil"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    // Invoked by name through the meta-object system, so it must remain a slot called "open" that
    // takes a QUrl.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestUpdateNotice : public QObject {
    Q_OBJECT
private slots:
    void init();
    void dialog_content_data();
    void dialog_content();
    void download_page_data();
    void download_page();
    void buttons();
    void announced_while_visible();
    void announced_while_in_tray();
    void manual_check_while_in_tray();
    void checked_message_box();
};

// Runs before every test and every data row. Without it, the skipped version that buttons() stores
// would still be set for whatever runs next.
void TestUpdateNotice::init() {
    app_settings()->clear();
}

// Every row uses version 1.2.0, because dialog_content() compares the title and the balloon
// against that fixed number.
void TestUpdateNotice::dialog_content_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("body"); // empty: no body label

    const QString plain_sub = QStringLiteral("지금 쓰는 버전: 1.0.0");
    // The Korean entry is taken although an English one is present. Each note becomes a bullet,
    // its text and a line break, so two notes give two lines in one string.
    QTest::newRow("ko list, date")
        << QByteArray(
               R"({"version":"1.2.0","date":"2026-12-01","notes":{"ko":["빨라짐","고침"],"en":["x"]}})")
        << QStringLiteral("지금 쓰는 버전: 1.0.0 · 출시일 2026-12-01")
        << QStringLiteral("• 빨라짐<br>• 고침<br>");
    // A single string counts as a list with one entry.
    QTest::newRow("ko string") << QByteArray(R"({"version":"1.2.0","notes":{"ko":"하나"}})")
                               << plain_sub << QStringLiteral("• 하나<br>");
    QTest::newRow("plain list") << QByteArray(R"({"version":"1.2.0","notes":["가","나"]})")
                                << plain_sub << QStringLiteral("• 가<br>• 나<br>");
    // An empty date is treated like a missing one. Tags and entities in a note reach the label
    // unescaped.
    QTest::newRow("plain string, markup kept")
        << QByteArray(R"({"version":"1.2.0","date":"","notes":"<b>굵게</b> &amp; 끝"})")
        << plain_sub << QStringLiteral("• <b>굵게</b> &amp; 끝<br>");
    // English notes are no substitute for missing Korean ones: the body is left out.
    QTest::newRow("other language only")
        << QByteArray(R"({"version":"1.2.0","notes":{"en":["x"]}})") << plain_sub << QString();
    QTest::newRow("no notes, no date")
        << QByteArray(R"({"version":"1.2.0"})") << plain_sub << QString();
    QTest::newRow("notes of another type")
        << QByteArray(R"({"version":"1.2.0","notes":7})") << plain_sub << QString();
    // The number and the null are dropped one by one; the text between them stays.
    QTest::newRow("entries that are not text")
        << QByteArray(R"({"version":"1.2.0","notes":[1,"남음",null]})") << plain_sub
        << QStringLiteral("• 남음<br>");
}

void TestUpdateNotice::dialog_content() {
    QFETCH(QByteArray, json);
    QFETCH(QString, sub);
    QFETCH(QString, body);

    const QVariantMap info = doc(json.constData());
    UpdateDialog d(info);
    QCOMPARE(d.windowTitle(), QStringLiteral("Tavrik Glimra 업데이트"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("title"))->text(),
             QStringLiteral("새 버전 1.2.0이 나왔어요"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("sub"))->text(), sub);
    // A missing label is compared as an empty string, which is what the rows without a body
    // expect.
    QLabel* b = body_label(&d);
    QCOMPARE(b ? b->text() : QString(), body);
    QCOMPARE(TA::version(d).toString(), QStringLiteral("1.2.0"));

    // The star marks the default button, so one comparison covers captions, order and which button
    // Enter presses.
    QStringList labels;
    for (QPushButton* p : d.findChildren<QPushButton*>())
        labels << p->text() + (p->isDefault() ? QStringLiteral("*") : QString());
    QCOMPARE(labels, (QStringList{QStringLiteral("이 버전 건너뛰기"), QStringLiteral("나중에"),
                                  QStringLiteral("다운로드 페이지 열기*")}));
    QCOMPARE(update_balloon_text(info),
             QStringLiteral("새 버전 1.2.0이 나왔어요. 눌러서 확인하세요."));
}

// An address is used if it is text, has the scheme http or https and names a host. Every other row
// falls back to the built-in download page.
void TestUpdateNotice::download_page_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("opened");

    const QString site = QString::fromLatin1(DOWNLOAD_PAGE);
    QTest::newRow("https") << QByteArray(R"({"page":"https://dl.example.org/g?v=2"})")
                           << QStringLiteral("https://dl.example.org/g?v=2");
    QTest::newRow("http") << QByteArray(R"({"page":"http://dl.example.org/g"})")
                          << QStringLiteral("http://dl.example.org/g");
    // QUrl lower-cases the scheme while parsing, hence the lower-case expectation.
    QTest::newRow("upper-case scheme") << QByteArray(R"({"page":"HTTPS://dl.example.org/"})")
                                       << QStringLiteral("https://dl.example.org/");
    QTest::newRow("absent") << QByteArray("{}") << site;
    QTest::newRow("empty") << QByteArray(R"({"page":""})") << site;
    QTest::newRow("null") << QByteArray(R"({"page":null})") << site;
    QTest::newRow("file") << QByteArray(R"({"page":"file:///bin/sh"})") << site;
    QTest::newRow("custom scheme") << QByteArray(R"({"page":"evil://run?x"})") << site;
    QTest::newRow("javascript") << QByteArray(R"({"page":"javascript:open"})") << site;
    QTest::newRow("relative") << QByteArray(R"({"page":"/download/g.exe"})") << site;
    // After JSON unescaping this is C:\Windows\calc.exe, where the drive letter can pass for a URL
    // scheme.
    QTest::newRow("local path") << QByteArray(R"({"page":"C:\\Windows\\calc.exe"})") << site;
    // Three slashes leave the host empty, so the right scheme alone is not enough.
    QTest::newRow("no host") << QByteArray(R"({"page":"https:///etc/passwd"})") << site;
    QTest::newRow("not text") << QByteArray(R"({"page":["https://dl.example.org/"]})") << site;
}

void TestUpdateNotice::download_page() {
    QFETCH(QByteArray, json);
    QFETCH(QString, opened);
    QVariantMap info = doc(json.constData());
    QCOMPARE(glimra::download_page(info).toString(), opened);

    // The button hands exactly that address to the desktop, and nothing else.
    info.insert(QStringLiteral("version"), QStringLiteral("1.2.0"));
    UrlCatcher catcher;
    UpdateDialog d(info);
    d.show();
    button(&d, QStringLiteral("다운로드 페이지 열기"))->click();
    // Comparing the whole list also catches a second open.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(opened)});
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
}

// Both buttons end with Rejected, so the stored setting is what tells them apart. "Later" goes
// first because skipping writes the key whose absence it checks.
void TestUpdateNotice::buttons() {
    const QVariantMap info = doc(R"({"version":"1.2.0"})");
    UrlCatcher catcher;
    {
        UpdateDialog d(info);
        d.show();
        button(&d, QStringLiteral("나중에"))->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QVERIFY(!app_settings()->contains(setting_key(Setting::SkipVersion)));
    }
    {
        UpdateDialog d(info);
        d.show();
        button(&d, QStringLiteral("이 버전 건너뛰기"))->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QCOMPARE(setting_text(Setting::SkipVersion), QStringLiteral("1.2.0"));
    }
    // The catcher outlives both dialogs, so this covers both clicks.
    QVERIFY(catcher.opened.isEmpty());
}

void TestUpdateNotice::announced_while_visible() {
    MainWindow w;
    w.show();
    QStringList balloons;
    // Replaces the window's balloon function, so the test records the text and no real balloon is
    // needed.
    TA::_show_balloon(w) = [&](const QString&, const QString& text, int) { balloons << text; };
    ModalAnswerer watcher;
    // False marks a notice the user did not ask for. With the window visible it still becomes a
    // dialog at once, and no document is kept for later.
    emit TA::updater(w)->available(doc(R"({"version":"1.2.0"})"), false);
    QCOMPARE(watcher.other_titles, QStringList{QStringLiteral("새 버전 1.2.0이 나왔어요")});
    QCOMPARE(watcher.other_parents, QList<QWidget*>{&w});
    QVERIFY(!TA::_update_info(w));
    QVERIFY(balloons.isEmpty());
}

void TestUpdateNotice::announced_while_in_tray() {
    MainWindow w; // never shown: started for the tray
    QStringList balloons;
    // Title, text and duration are joined into one string, so a single comparison checks all
    // three.
    TA::_show_balloon(w) = [&](const QString& title, const QString& text, int ms) {
        balloons << QStringLiteral("%1|%2|%3").arg(title, text).arg(ms);
    };
    ModalAnswerer watcher;
    emit TA::updater(w)->available(doc(R"({"version":"1.2.0"})"), false);
    // The second document replaces the waiting one: two balloons appear, but the click below opens
    // 1.3.0.
    emit TA::updater(w)->available(doc(R"({"version":"1.3.0"})"), false);
    QVERIFY(watcher.other_titles.isEmpty());
    QCOMPARE(
        balloons,
        (QStringList{
            QStringLiteral("Tavrik Glimra|새 버전 1.2.0이 나왔어요. 눌러서 확인하세요.|8000"),
            QStringLiteral("Tavrik Glimra|새 버전 1.3.0이 나왔어요. 눌러서 확인하세요.|8000")}));

    // A click on the balloon shows the later document, without a parent, and
    // leaves the window in the tray; a second click finds nothing.
    emit TA::tray(w)->messageClicked();
    QCOMPARE(watcher.other_titles, QStringList{QStringLiteral("새 버전 1.3.0이 나왔어요")});
    QCOMPARE(watcher.other_parents, QList<QWidget*>{nullptr});
    QVERIFY(!w.isVisible());
    emit TA::tray(w)->messageClicked();
    // The watcher's list is cumulative, so a size of 1 means the second click opened nothing.
    QCOMPARE(watcher.other_titles.size(), 1);
    QCOMPARE(balloons.size(), 2);
}

void TestUpdateNotice::manual_check_while_in_tray() {
    MainWindow w;
    QStringList balloons;
    TA::_show_balloon(w) = [&](const QString&, const QString& text, int) { balloons << text; };
    ModalAnswerer watcher;
    // True marks a check the user asked for. It gets its dialog at once even with the window
    // hidden, where false would give a balloon.
    emit TA::updater(w)->available(doc(R"({"version":"1.2.0"})"), true);
    QCOMPARE(watcher.other_titles, QStringList{QStringLiteral("새 버전 1.2.0이 나왔어요")});
    QCOMPARE(watcher.other_parents, QList<QWidget*>{nullptr});
    QVERIFY(!w.isVisible());
    QVERIFY(!TA::_update_info(w));
    QVERIFY(balloons.isEmpty());
}

void TestUpdateNotice::checked_message_box() {
    MainWindow w;
    ModalAnswerer watcher;
    emit TA::updater(w)->checked(QStringLiteral("지금 쓰는 1.0.0이 최신 버전이에요."));
    QCOMPARE(watcher.box_titles(), QStringList{QStringLiteral("업데이트 확인")});
    QCOMPARE(watcher.box_texts(),
             QStringList{QStringLiteral("지금 쓰는 1.0.0이 최신 버전이에요.")});
    QCOMPARE(watcher.boxes.first().icon, QMessageBox::Information);
    // Unlike the update dialog, this box has the window as its parent even while that is hidden,
    // and does not bring it up.
    QCOMPARE(watcher.boxes.first().parent, &w);
    QVERIFY(!w.isVisible());
}

GLIMRA_TEST_MAIN(TestUpdateNotice)
#include "test_update_notice.moc"

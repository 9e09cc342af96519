/*
 * Drives an UpdateChecker against a small HTTP server on the loopback address and compares what
 * comes out: the two signals, the replies still open and the stored time of the last check. Server
 * and checker share one thread, so nothing is answered until a test runs the event loop; right
 * after check() a request is still pending. Where time matters, clock and timeout are replaced
 * through TA before the check. Settings have to be written before it too, and init() clears them
 * ahead of each data row.
 */
#include "test_support.h"

#include "app/settings.h"
#include "update/network_module.h"
#include "update/update_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace glimra;
using test::TA;

namespace {

// One canned answer per path; "silent" accepts and never answers, "stream"
// sends its body without a length and then closes, "endless" repeats its body
// for as long as the client reads.
struct Answer {
    // Rows fill this by position, so the order of the fields matters: {200, huge, false, true} is
    // a stream.
    int status = 200;
    QByteArray body;
    bool silent = false;
    bool stream = false;
    bool endless = false;
};

class HttpServer : public QObject {
public:
    HttpServer() {
        connect(&_server, &QTcpServer::newConnection, this, &HttpServer::_accept);
        // Port 0 lets the system pick a free port, which url() then asks for, so test programs can
        // run side by side.
        if (!_server.listen(QHostAddress::LocalHost, 0))
            qFatal("test server: %s", qPrintable(_server.errorString()));
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(_server.serverPort()).arg(path);
    }

    QHash<QByteArray, Answer> answers;
    QList<QByteArray> requests; // the raw header block of each request

private:
    void _accept() {
        while (QTcpSocket* s = _server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { _read(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    void _read(QTcpSocket* s) {
        QByteArray& buf = _buffers[s];
        // A request can arrive in pieces; they are gathered per socket until the blank line that
        // ends the header. A GET has no body after it.
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        // Noted before the silent case returns, so a request that gets no answer is counted as
        // well.
        requests << buf;
        // From "GET /v.json HTTP/1.1" the second word is /v.json; without its slash it is the key
        // in answers.
        const QByteArray path = buf.split(' ').value(1).mid(1);
        buf.clear();
        const Answer a = answers.value(path, Answer{404, "missing"});
        if (a.silent)
            return;
        const QByteArray reason = a.status == 200   ? "OK"
                                  : a.status == 404 ? "Not Found"
                                                    : "Internal Server Error";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason + "\r\n" +
                          "Content-Type: application/json\r\nConnection: close\r\n";
        // Without a length only the closing of the connection ends the body, so the client cannot
        // refuse it by its announced size and has to count what arrives.
        if (!a.stream && !a.endless)
            head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        s->write(head + "\r\n" + a.body);
        if (a.endless)
            connect(s, &QTcpSocket::bytesWritten, s, [s, a] {
                // Tops up once less than one body is queued, so the stream does not run dry and
                // the queue stays short. With the socket as context, the refilling ends when the
                // socket is deleted.
                if (s->bytesToWrite() < a.body.size())
                    s->write(a.body);
            });
        else
            s->disconnectFromHost();
    }

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

qsizetype pending_replies(UpdateChecker& c) {
    // The access manager comes with the first check.
    const QObject* network = TA::network(c);
    // Replies are children of their access manager until they are deleted, so 0 after a check
    // means that the reply object is gone, not just finished.
    return network ? network->findChildren<QNetworkReply*>().size() : 0;
}

const double NOW = 1.8e9;

// What Qt itself says when fetching `url` fails: the text the message must carry.
QString qt_error_for(const QString& url, int timeout_ms) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    // The same timeout as the checker's makes a silent server fail here with the same text.
    request.setTransferTimeout(timeout_ms);
    QNetworkReply* reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(10000))
        return {};
    const QString error =
        reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    delete reply;
    return error;
}

} // namespace

// Lets an Answer travel through a test data column; the macro has to stand outside of namespaces.
Q_DECLARE_METATYPE(Answer)

class TestUpdateChecker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void versions_data();
    void versions();
    void maybe_check_data();
    void maybe_check();
    void replies_data();
    void replies();
    void request_headers();
    void address_defaults_to_the_site();
    void check_without_network_module_fails();
};

void TestUpdateChecker::init() {
    app_settings()->clear();
}

void TestUpdateChecker::versions_data() {
    // A QVariant, as the version in a JSON document may be a string, a number or null.
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QList<qint64>>("parsed");
    QTest::addColumn<bool>("newer"); // than the running 1.0.0

    using L = QList<qint64>;
    QTest::newRow("1.0.1") << QVariant("1.0.1") << L{1, 0, 1} << true;
    QTest::newRow("same") << QVariant("1.0.0") << L{1, 0, 0} << false;
    // Compared piece by piece: {1, 0} runs out before {1, 0, 0} and so is lower, though a person
    // would read them as equal.
    QTest::newRow("proper prefix is lower") << QVariant("1.0") << L{1, 0} << false;
    QTest::newRow("longer is higher") << QVariant("1.0.0.0") << L{1, 0, 0, 0} << true;
    QTest::newRow("numbers, not text") << QVariant("1.10") << L{1, 10} << true;
    QTest::newRow("led by v") << QVariant("v1.1") << L{1, 1} << true;
    QTest::newRow("led by two v") << QVariant("vv2") << L{2} << true;
    QTest::newRow("upper V is not stripped") << QVariant("V2") << L{0} << false;
    QTest::newRow("blanks around") << QVariant("  2.0 \t") << L{2, 0} << true;
    QTest::newRow("blanks in a piece") << QVariant("1. 2 .3") << L{1, 2, 3} << true;
    QTest::newRow("signs") << QVariant("+1.-2") << L{1, -2} << false;
    // One bad piece spoils the whole text: it becomes {0}, not {1, 0, 0} or {1, 0}, and {0} is
    // below 1.0.0, so it does not count as newer.
    QTest::newRow("suffix") << QVariant("1.0.0-beta") << L{0} << false;
    QTest::newRow("empty piece") << QVariant("1..2") << L{0} << false;
    QTest::newRow("empty") << QVariant("") << L{0} << false;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << L{0} << false;
    QTest::newRow("number") << QVariant(2) << L{2} << true;
    // Past 9223372036854775807 a piece counts as unreadable instead of wrapping round to some
    // other number.
    QTest::newRow("past 64 bits") << QVariant("99999999999999999999") << L{0} << false;
    QTest::newRow("lower") << QVariant("0.9.9") << L{0, 9, 9} << false;
}

void TestUpdateChecker::versions() {
    QFETCH(QVariant, text);
    QFETCH(QList<qint64>, parsed);
    QFETCH(bool, newer);
    QCOMPARE(parse_version(text), parsed);
    QCOMPARE(is_newer(text), newer);
    // Both versions are given here, so the row plays no part. As text, 1.9 would come after 1.10.
    QCOMPARE(is_newer(QVariant("1.9"), QVariant("1.10")), false);
    QCOMPARE(is_newer(QVariant("1.10"), QVariant("1.9")), true);
}

void TestUpdateChecker::maybe_check_data() {
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QVariant>("last"); // invalid: never checked
    QTest::addColumn<bool>("sent");

    QTest::newRow("never checked") << true << QVariant() << true;
    // The limit is inclusive: 86400 seconds are due, 86399.5 are not.
    QTest::newRow("a day ago") << true << QVariant(NOW - 86400) << true;
    QTest::newRow("just under a day") << true << QVariant(NOW - 86399.5) << false;
    QTest::newRow("notices off") << false << QVariant() << false;
    // A last check in the future gives an age of -100 seconds, which is under a day, so it waits.
    QTest::newRow("clock went back") << true << QVariant(NOW + 100) << false;
}

void TestUpdateChecker::maybe_check() {
    QFETCH(bool, notify);
    QFETCH(QVariant, last);
    QFETCH(bool, sent);

    HttpServer server;
    write_setting(Setting::UpdateNotify, notify);
    if (last.isValid())
        write_setting(Setting::LastUpdateCheck, last);
    UpdateChecker checker(nullptr, server.url(QStringLiteral("v.json")));
    TA::_now(checker) = [] { return NOW; };
    TA::_maybe_check(checker);
    // The event loop has not run since, so a request that was sent is sure to be still open, and
    // what the server would answer does not matter.
    QCOMPARE(pending_replies(checker), sent ? 1 : 0);
}

void TestUpdateChecker::replies_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("announced"); // version of `available`, or empty
    QTest::addColumn<QString>("message");   // text of `checked`; "(…)" for a failed fetch
    QTest::addColumn<bool>("stored");       // whether last_update_check was written

    const QByteArray newer = R"({"version": "1.0.1", "notes": {"ko": ["a"]}})";
    const QByteArray same = R"({"version": "1.0.0"})";
    const QString up_to_date = QStringLiteral("지금 쓰는 1.0.0이 최신 버전이에요.");
    const QString unreadable = QStringLiteral("업데이트 정보를 읽지 못했어요.");
    const QString failed = QStringLiteral("(…)");
    // Valid JSON once read whole: only the bound can refuse it.
    const QByteArray huge = QByteArray(VERSION_DOC_MAX_BYTES + 10, ' ') + same;

    QTest::newRow("newer, automatic")
        << Answer{200, newer} << false << QString() << "1.0.1" << QString() << true;
    QTest::newRow("newer, manual")
        << Answer{200, newer} << true << QString() << "1.0.1" << QString() << true;
    // Only a manual check reports that there is nothing new; the automatic one below stays silent,
    // yet both are stored as checks.
    QTest::newRow("same, manual") << Answer{200, same} << true << QString() << QString()
                                  << up_to_date << true;
    QTest::newRow("same, automatic")
        << Answer{200, same} << false << QString() << QString() << QString() << true;
    // Skipping binds only the automatic check, and only for exactly that version: asked by hand,
    // 1.0.1 is announced all the same, and 1.0.2 is announced even unasked.
    QTest::newRow("skipped, automatic")
        << Answer{200, newer} << false << "1.0.1" << QString() << QString() << true;
    QTest::newRow("skipped, manual") << Answer{200, newer} << true << "1.0.1"
                                     << "1.0.1" << QString() << true;
    QTest::newRow("other than skipped")
        << Answer{200, R"({"version": "1.0.2"})"} << false << "1.0.1"
        << "1.0.2" << QString() << true;
    // The document is sound and only its version is not: 1.2-beta parses to {0}, so it is not
    // newer and the check counts. A document without a version, further down, is refused instead.
    QTest::newRow("unreadable version") << Answer{200, R"({"version": "1.2-beta"})"} << true
                                        << QString() << QString() << up_to_date << true;
    QTest::newRow("byte-order mark") << Answer{200, "\xEF\xBB\xBF" + same} << true << QString()
                                     << QString() << unreadable << false;
    QTest::newRow("array") << Answer{200, R"([{"version": "2.0"}])"} << true << QString()
                           << QString() << unreadable << false;
    QTest::newRow("no version") << Answer{200, R"({"ver": "2.0"})"} << true << QString()
                                << QString() << unreadable << false;
    // The byte 0xFF does not occur in UTF-8. It spoils the whole document, though the version
    // itself is readable.
    QTest::newRow("not UTF-8") << Answer{200, "{\"version\": \"2.0\", \"x\": \"\xff\"}"} << true
                               << QString() << QString() << unreadable << false;
    QTest::newRow("not JSON") << Answer{200, "<html>"} << true << QString() << QString()
                              << unreadable << false;
    QTest::newRow("unreadable, automatic")
        << Answer{200, "<html>"} << false << QString() << QString() << QString() << false;
    QTest::newRow("404") << Answer{404, "no"} << true << QString() << QString() << failed << false;
    // The status decides: the body names a newer version and is still not used.
    QTest::newRow("500") << Answer{500, newer} << true << QString() << QString() << failed << false;
    QTest::newRow("404, automatic")
        << Answer{404, "no"} << false << QString() << QString() << QString() << false;
    QTest::newRow("never answers")
        << Answer{200, {}, true} << true << QString() << QString() << failed << false;
    QTest::newRow("over the bound")
        << Answer{200, huge} << true << QString() << QString() << unreadable << false;
    QTest::newRow("over the bound, no length")
        << Answer{200, huge, false, true} << true << QString() << QString() << unreadable << false;
    // Bytes keep coming, so the transfer timeout, which waits for a pause, does not end this one.
    // The check has to stop reading at the bound.
    QTest::newRow("endless") << Answer{200, QByteArray(64 * 1024, ' '), false, false, true} << true
                             << QString() << QString() << unreadable << false;
    QTest::newRow("no length, within the bound")
        << Answer{200, newer, false, true} << true << QString() << "1.0.1" << QString() << true;
}

void TestUpdateChecker::replies() {
    QFETCH(Answer, answer);
    QFETCH(bool, manual);
    QFETCH(QString, skip);
    QFETCH(QString, announced);
    QFETCH(QString, message);
    QFETCH(bool, stored);

    HttpServer server;
    server.answers.insert("v.json", answer);
    if (!skip.isEmpty())
        write_setting(Setting::SkipVersion, skip);
    UpdateChecker checker(nullptr, server.url(QStringLiteral("v.json")));
    TA::_transfer_timeout_ms(checker) = 300;
    // The quarter second, which a double holds exactly, shows that the stored time keeps its
    // fraction.
    TA::_now(checker) = [] { return NOW + 0.25; };
    QSignalSpy available(&checker, &UpdateChecker::available);
    QSignalSpy checked(&checker, &UpdateChecker::checked);

    checker.check(manual);
    QCOMPARE(pending_replies(checker), 1);
    // Runs the event loop until the reply is gone; after that the signals are counted without
    // further waiting.
    QTRY_COMPARE(pending_replies(checker), 0);
    QCOMPARE(server.requests.size(), 1);

    QCOMPARE(available.size(), announced.isEmpty() ? 0 : 1);
    if (!announced.isEmpty()) {
        const QVariantMap info = available.at(0).at(0).toMap();
        QCOMPARE(info.value(QStringLiteral("version")).toString(), announced);
        QCOMPARE(available.at(0).at(1).toBool(), manual);
        if (answer.body.contains("notes")) // the whole document travels on
            QCOMPARE(info.value(QStringLiteral("notes")).toMap().value(QStringLiteral("ko")),
                     QVariant(QVariantList{QStringLiteral("a")}));
    }

    QCOMPARE(checked.size(), message.isEmpty() ? 0 : 1);
    if (message == QStringLiteral("(…)")) {
        // Fetches the same address once more, which adds a request to the server, so this has to
        // come after the count of requests above.
        const QString error = qt_error_for(server.url(QStringLiteral("v.json")), 300);
        QVERIFY(!error.isEmpty());
        QCOMPARE(checked.at(0).at(0).toString(),
                 QStringLiteral("업데이트 정보를 가져오지 못했어요.\n(%1)").arg(error));
    } else if (!message.isEmpty()) {
        QCOMPARE(checked.at(0).at(0).toString(), message);
    }

    const QVariant last = app_settings()->value(setting_key(Setting::LastUpdateCheck));
    QCOMPARE(last.isValid(), stored);
    if (stored)
        QCOMPARE(last.toDouble(), NOW + 0.25);
}

void TestUpdateChecker::request_headers() {
    HttpServer server;
    server.answers.insert("v.json", Answer{200, R"({"version": "1.0.0"})"});
    UpdateChecker checker(nullptr, server.url(QStringLiteral("v.json")));
    checker.check(true);
    QTRY_COMPARE(pending_replies(checker), 0);
    QCOMPARE(server.requests.size(), 1);
    // Header names may come in any case, so the request is lowered as a whole; the exact spelling
    // is compared through user_agent() below.
    const QByteArray req = server.requests.first().toLower();
    QVERIFY2(req.startsWith("get /v.json http/1.1\r\n"), req.constData());
    QVERIFY2(req.contains("\r\nuser-agent: tavrik glimra/1.0.0 (linux)\r\n"), req.constData());
    QCOMPARE(user_agent(), QStringLiteral("Tavrik Glimra/1.0.0 (Linux)"));
    // Never answered from a cache.
    QVERIFY2(req.contains("\r\ncache-control: no-cache\r\n"), req.constData());
}

void TestUpdateChecker::address_defaults_to_the_site() {
    UpdateChecker checker(nullptr);
    QCOMPARE(TA::url(checker), QString::fromLatin1(UPDATE_URL));
    UpdateChecker empty(nullptr, QString());
    QCOMPARE(TA::url(empty), QString::fromLatin1(UPDATE_URL));
    // The hourly step runs whatever the option says; it is read at each step.
    checker.start();
    QVERIFY(TA::timer(checker)->isActive());
    QCOMPARE(TA::timer(checker)->interval(), UPDATE_TIMER_MS);
    // It has to repeat, as a program left running for days is to check again.
    QVERIFY(!TA::timer(checker)->isSingleShot());
}

// A check that cannot load the module that speaks HTTP has failed: a manual
// one says so in the words of a failed fetch, and nothing counts as checked.
void TestUpdateChecker::check_without_network_module_fails() {
#ifdef Q_OS_WIN
    QSKIP("Windows links Qt Network into the program");
#else
    HttpServer server;
    // A good answer is ready, so the failure can come only from the module.
    server.answers.insert("v.json", Answer{200, R"({"version": "1.0.1"})"});
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.so"));
    use_network_module(missing);
    // The module path outlives the checker, and a failed QVERIFY returns at once; the guard puts
    // the path back on either way out.
    const auto restore =
        qScopeGuard([] { use_network_module(QStringLiteral(GLIMRA_NETWORK_MODULE)); });
    UpdateChecker checker(nullptr, server.url(QStringLiteral("v.json")));
    QSignalSpy available(&checker, &UpdateChecker::available);
    QSignalSpy checked(&checker, &UpdateChecker::checked);

    checker.check(false);
    // Both fail, but only the manual one may speak: a single message is expected from the two
    // calls.
    checker.check(true);
    QTRY_COMPARE(checked.size(), 1);
    const QString text = checked.at(0).at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("업데이트 정보를 가져오지 못했어요.\n(")),
             qPrintable(text));
    QVERIFY2(text.endsWith(u')') && text.contains(missing), qPrintable(text));
    QCOMPARE(available.size(), 0);
    QVERIFY(server.requests.isEmpty());
    // Not stored, so the next automatic check is still due.
    QVERIFY(!app_settings()->contains(setting_key(Setting::LastUpdateCheck)));
#endif
}

GLIMRA_TEST_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"

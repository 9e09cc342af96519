// The single-instance hand-off: the wire format, the server and what the running
// window does with a message.
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "viewer/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

#ifdef Q_OS_UNIX
#include "app/instance_connection.h"
#include "app/instance_server.h"
#include "app/instance_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace glimra;
using glimra::test::TA;

// Registered so that QFETCH can carry an optional list: an empty optional is a dropped message, an
// empty list a valid message without arguments.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void paths_made_absolute();
    void huge_selection_sends_what_counts();
    void server_name();

    void handle_message_data();
    void handle_message();
    void hand_off_resolves_against_the_launching_folder();
    void no_instance_no_hand_off();
    void message_in_two_chunks();
    void bad_messages_change_nothing_data();
    void bad_messages_change_nothing();
    void oversized_message_is_cut_off();
    void socket_is_private();
    void live_instance_keeps_its_socket();
    void stale_socket_is_replaced();
    void listener_of_another_account_is_handed_nothing();
    void launch_of_another_account_is_not_heard();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
    // Null unless a test starts one. A raw pointer, so cleanup() has to delete it, and does so
    // before the window it was started for.
    InstanceServer* server = nullptr;
    QString original_cwd;

    // Sends raw bytes on one connection and waits until the server is done with it.
    void deliver(const QByteArray& bytes);
};

// Qt Test runs this before each data row too, so a row never sees the window, folder or settings
// of the one before. Without the clear, the skip-once flag that the "--set-default" row sets would
// still be on in the rows after it.
void TestSingleInstance::init() {
    app_settings()->clear();
    original_cwd = QDir::currentPath();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    w = std::make_unique<MainWindow>();
}

// Runs after a failed check as well, which is why the working folder is put back here and not at
// the end of the tests that change it. The server goes before its window, and the process leaves
// the temporary folder before that folder is removed.
void TestSingleInstance::cleanup() {
    delete server;
    server = nullptr;
    w.reset();
    QDir::setCurrent(original_cwd);
    dir.reset();
}

// Needs a started server. A check that fails in here returns only from this helper; the calling
// test goes on, already marked as failed.
void TestSingleInstance::deliver(const QByteArray& bytes) {
    QSignalSpy accepted(server, &InstanceServer::newConnection);
    QLocalSocket client;
    client.connectToServer(server->fullServerName());
    QVERIFY(client.waitForConnected(1000));
    // With nothing written, waitForBytesWritten() would return false and fail the check, so the
    // empty message skips both calls.
    if (!bytes.isEmpty()) {
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(1000));
    }
    // The wire format has no length in front, so closing the connection marks the end of the
    // message.
    client.disconnectFromServer();
    // Must come before the wait below: until the server has accepted, it has no connection object,
    // and an empty list would pass for a finished message.
    QTRY_COMPARE(accepted.count(), 1);
    // The connection object goes once its message has been dealt with.
    QTRY_VERIFY(server->findChildren<InstanceConnection*>().isEmpty());
}

// The rows fix the exact bytes, blanks included, and not just any JSON of equal meaning. All
// output is ASCII, as whatever lies beyond it is escaped.
void TestSingleInstance::encode_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("none") << QStringList{} << QByteArray("[]");
    QTest::newRow("blank after each comma")
        << QStringList{"--tray", "/a b/c.png"} << QByteArray(R"(["--tray", "/a b/c.png"])");
    QTest::newRow("Korean as escapes") << QStringList{QStringLiteral("/사진/바다.jpg")}
                                       << QByteArray(R"(["/\uc0ac\uc9c4/\ubc14\ub2e4.jpg"])");
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D, and its lower ten,
    // 0x200, give 0xDE00.
    QTest::newRow("beyond the BMP as a surrogate pair")
        << QStringList{QStringLiteral("😀.png")} << QByteArray(R"(["\ud83d\ude00.png"])");
    QTest::newRow("quotes, backslashes and controls")
        << QStringList{QStringLiteral("C:\\a\"b\n\t\x01\x7f")}
        << QByteArray(R"(["C:\\a\"b\n\t\u0001\u007f"])");
}

// Each row is also read back, so a change to the encoder that the decoder cannot follow fails here
// as well.
void TestSingleInstance::encode() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, wire);
    QCOMPARE(encode_instance_message(args), wire);
    QCOMPARE(decode_instance_message(wire), std::optional<QStringList>(args));
}

// The decoder takes more than the encoder writes: other white space and unescaped UTF-8 are fine.
// Whatever is not an array made up of strings alone is dropped whole.
void TestSingleInstance::decode_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<std::optional<QStringList>>("args");
    const std::optional<QStringList> dropped;
    QTest::newRow("line breaks and no blanks")
        << QByteArray("[\n\"a\",\"b\"\n]\n") << std::optional<QStringList>(QStringList{"a", "b"});
    QTest::newRow("raw UTF-8") << QStringLiteral(R"(["/사진.png"])").toUtf8()
                               << std::optional<QStringList>(
                                      QStringList{QStringLiteral("/사진.png")});
    QTest::newRow("empty array") << QByteArray("[]") << std::optional<QStringList>(QStringList{});
    // No bytes at all are not the same as "[]": the first is no message, the second a message
    // without arguments.
    QTest::newRow("nothing") << QByteArray() << dropped;
    QTest::newRow("not JSON") << QByteArray("open /tmp/a.png") << dropped;
    QTest::newRow("cut short") << QByteArray(R"(["/tmp/a.p)") << dropped;
    // 0xff and 0xfe occur nowhere in valid UTF-8, so the string cannot be decoded.
    QTest::newRow("not UTF-8") << QByteArray("[\"\xff\xfe\"]") << dropped;
    QTest::newRow("object") << QByteArray(R"({"args": ["/tmp/a.png"]})") << dropped;
    QTest::newRow("string") << QByteArray(R"("/tmp/a.png")") << dropped;
    QTest::newRow("numbers") << QByteArray("[1, 2]") << dropped;
    // One element of another type spoils the whole message; the good path next to it is not
    // rescued.
    QTest::newRow("a null among strings") << QByteArray(R"(["/tmp/a.png", null])") << dropped;
}

void TestSingleInstance::decode() {
    QFETCH(QByteArray, wire);
    QFETCH(std::optional<QStringList>, args);
    QCOMPARE(decode_instance_message(wire), args);
}

// Words starting with "--" and the empty string pass through untouched, while a lone "-" counts as
// a file name and gets the folder put in front. Order and number of the arguments stay the same.
void TestSingleInstance::paths_made_absolute() {
    QVERIFY(QDir::setCurrent(dir->path()));
    const QString here = normalize_path(dir->path());
    const QString sep = QDir::separator();
    QCOMPARE(absolute_path_arguments({"--tray", "a.png", "-", "../b/c.png", "", "--set-default"}),
             QStringList({"--tray", here + sep + "a.png", here + sep + "-",
                          normalize_path(dir->path() + "/../b/c.png"), "", "--set-default"}));
    // A path that is already absolute must come back unchanged, or the receiver would look for
    // another file.
    const QString abs = normalize_path(dir->path() + "/x/사진.png");
    QCOMPARE(absolute_path_arguments({abs}), QStringList{abs});
}

// A message over the cap is cut down to its options and the first path. That loses nothing the
// receiver would use, since it opens only the first of several paths.
void TestSingleInstance::huge_selection_sends_what_counts() {
    QStringList args{"--tray"};
    // Each Hangul syllable costs six bytes as an escape. The entry for IMG_0 comes to 68 bytes
    // with its quotes, comma and blank, so 2000 of them make well over 130,000.
    for (int i = 0; i < 2000; ++i)
        args << QStringLiteral("/home/user/사진/2024 여름 휴가/IMG_%1.jpg").arg(i);
    args << "--set-default";
    QVERIFY(encode_instance_message(args).size() > INSTANCE_MESSAGE_MAX_BYTES);
    const QByteArray sent = instance_message_for(args);
    QVERIFY(sent.size() <= INSTANCE_MESSAGE_MAX_BYTES);
    // args[0] is "--tray", so args[1] is the first path. "--set-default" must survive although it
    // stands behind all 2000 of them.
    QCOMPARE(decode_instance_message(sent),
             std::optional<QStringList>(QStringList{"--tray", args[1], "--set-default"}));
    // Below the cap everything goes as it is.
    QCOMPARE(instance_message_for(args.mid(0, 3)), encode_instance_message(args.mid(0, 3)));
}

void TestSingleInstance::server_name() {
#ifdef Q_OS_UNIX
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QCOMPARE(instance_server_name(),
             QString::fromLocal8Bit(saved) + "/" + QString::fromLatin1(SINGLE_INSTANCE_KEY));
    // The fallback is read and the variable put back before anything is compared: a failing
    // QCOMPARE returns at once and would leave the later tests without their runtime folder.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = instance_server_name();
    qputenv("XDG_RUNTIME_DIR", saved);
    // The temporary folder can be shared between accounts, so here the name itself has to tell
    // them apart by user id.
    QCOMPARE(fallback, QDir::tempPath() + "/" + QString::fromLatin1(SINGLE_INSTANCE_KEY) + "-" +
                           QString::number(::getuid()));
#else
    // Pipes are seen by every account: the name carries the user's SID.
    QVERIFY(instance_server_name().startsWith(QString::fromLatin1(SINGLE_INSTANCE_KEY) + "-S-1-"));
#endif
}

void TestSingleInstance::handle_message_data() {
    // Paths are relative to the fixture folder, the working folder here.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("shown");
    // The image expected to be open afterwards, or empty when neither an image nor a folder may
    // have been opened.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("skip_once");
    QTest::newRow("empty: only comes forward") << QStringList{} << true << "" << false;
    // With no path beside it, "--tray" leaves the hidden window hidden; the next row shows that a
    // path overrides this.
    QTest::newRow("only --tray: nothing") << QStringList{"--tray"} << false << "" << false;
    QTest::newRow("--tray with a path")
        << QStringList{"--tray", "a.png"} << true << "a.png" << false;
    // The order does not matter: the option comes last here, yet the path is not opened and the
    // window stays hidden. Only the skip-once setting changes.
    QTest::newRow("--set-default wins over a path")
        << QStringList{"a.png", "--set-default"} << false << "" << true;
    QTest::newRow("several paths: the first")
        << QStringList{"b.png", "a.png"} << true << "b.png" << false;
    QTest::newRow("unknown option is no path")
        << QStringList{"--what", "a.png"} << true << "a.png" << false;
    // Opening a folder ends on an image inside it, hence the c.png that the argument does not
    // name.
    QTest::newRow("a single - is a path (a folder here)")
        << QStringList{"-"} << true << "-/c.png" << false;
    QTest::newRow("Korean path") << QStringList{QStringLiteral("가족 사진/바다.png")} << true
                                 << QStringLiteral("가족 사진/바다.png") << false;
}

void TestSingleInstance::handle_message() {
    QFETCH(QStringList, args);
    QFETCH(bool, shown);
    QFETCH(QString, opened);
    QFETCH(bool, skip_once);
    test::write_image(dir->path(), "a.png");
    test::write_image(dir->path(), "b.png");
    QDir(dir->path()).mkpath("-");
    test::write_image(dir->path() + "/-", "c.png");
    QDir(dir->path()).mkpath(QStringLiteral("가족 사진"));
    test::write_image(dir->path() + QStringLiteral("/가족 사진"), QStringLiteral("바다.png"));
    // The arguments go to the window as they are, without absolute_path_arguments(), so they
    // resolve against this folder. So does the expected path in normalize_path() below.
    QVERIFY(QDir::setCurrent(dir->path()));

    w->handle_message(args);
    QCOMPARE(w->isVisible(), shown);
    // With no image open the folder is compared instead. Rows that expect nothing would therefore
    // also fail if a folder had been opened without an image.
    const QString now = w->current_path().isEmpty() ? TA::folder(*w) : w->current_path();
    QCOMPARE(now, opened.isEmpty() ? QString() : normalize_path(opened));
    QCOMPARE(setting_bool(Setting::DefaultPromptSkipOnce), skip_once);
}

// Both folders hold a file of the same name. Resolving on the receiving side would thus open an
// image too, but the wrong one, and the comparison would show it.
void TestSingleInstance::hand_off_resolves_against_the_launching_folder() {
    server = start_instance_server(w.get());
    QVERIFY(server && server->isListening());
    QDir(dir->path()).mkpath("launch");
    QDir(dir->path()).mkpath("elsewhere");
    const QString photo = test::write_image(dir->path() + "/launch", QStringLiteral("사진.png"));
    test::write_image(dir->path() + "/elsewhere", QStringLiteral("사진.png"));

    QVERIFY(QDir::setCurrent(dir->path() + "/launch"));
    // Sender and server share this thread, so the message waits until QTRY_COMPARE runs the event
    // loop. That leaves time to change the folder in between.
    QVERIFY(send_instance_message({"--tray", QStringLiteral("사진.png")}));
    // The running instance stands in another folder by the time the message arrives.
    QVERIFY(QDir::setCurrent(dir->path() + "/elsewhere"));
    // The path also brings the window forward, although the message carries "--tray".
    QTRY_COMPARE(w->current_path(), normalize_path(photo));
    QVERIFY(w->isVisible());
}

// A window by itself does not listen. Without start_instance_server() the sender finds nobody and
// has to say so by returning false.
void TestSingleInstance::no_instance_no_hand_off() {
    QVERIFY(!send_instance_message({"/tmp/a.png"}));
    QVERIFY(!w->isVisible());
}

void TestSingleInstance::message_in_two_chunks() {
    server = start_instance_server(w.get());
    const QString photo = test::write_image(dir->path(), QStringLiteral("긴 이름의 사진.png"));
    const QByteArray message = encode_instance_message({photo});
    const qsizetype half = message.size() / 2;

    QLocalSocket client;
    client.connectToServer(server->fullServerName());
    QVERIFY(client.waitForConnected(1000));
    // The connection object exists only once the event loop has let the server accept the client.
    QTRY_VERIFY(server->findChild<InstanceConnection*>());
    InstanceConnection* connection = server->findChild<InstanceConnection*>();
    QSignalSpy arrivals(connection, &InstanceConnection::readyRead);
    client.write(message.left(half));
    QVERIFY(client.waitForBytesWritten(1000));
    // The first half has been read on its own before the rest is even sent.
    QTRY_COMPARE(arrivals.count(), 1);
    // Nothing is left in the socket, so the connection has to hold the first half itself until the
    // rest comes.
    QCOMPARE(connection->bytesAvailable(), 0);
    QVERIFY(!w->isVisible());

    client.write(message.mid(half));
    QVERIFY(client.waitForBytesWritten(1000));
    // The message is complete only now; the window acts after the close, not as soon as the bytes
    // would parse.
    client.disconnectFromServer();
    QTRY_COMPARE(w->current_path(), normalize_path(photo));
}

void TestSingleInstance::bad_messages_change_nothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage\xff", 11);
    QTest::newRow("object") << QByteArray(R"({"open": "/tmp"})");
    QTest::newRow("array of numbers") << QByteArray("[3]");
    // The client connects and closes without a byte. This must not be taken for "[]", which would
    // bring the window forward.
    QTest::newRow("nothing at all") << QByteArray();
}

// Each row checks two things: the bad message has no effect on the window, and it does not keep
// the server from serving the next connection.
void TestSingleInstance::bad_messages_change_nothing() {
    QFETCH(QByteArray, bytes);
    server = start_instance_server(w.get());
    deliver(bytes);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->current_path(), QString());
    // The server still takes the next good message.
    deliver(encode_instance_message({}));
    QVERIFY(w->isVisible());
}

void TestSingleInstance::oversized_message_is_cut_off() {
    server = start_instance_server(w.get());
    // Exactly at the cap a message is still taken...
    const QByteArray frame = encode_instance_message({QString()});
    const QString fill(INSTANCE_MESSAGE_MAX_BYTES - frame.size(), QLatin1Char('a'));
    const QByteArray at_cap = encode_instance_message({fill});
    QCOMPARE(at_cap.size(), INSTANCE_MESSAGE_MAX_BYTES);
    deliver(at_cap);
    QVERIFY(w->isVisible());
    // Hidden again, as otherwise the last check could not tell whether the oversized message had
    // shown the window.
    w->hide();

    // ...one byte more and the server hangs up without acting on it.
    const QByteArray over = encode_instance_message({fill + QLatin1Char('a')});
    // deliver() is of no use here because it closes the connection itself. This client stays open,
    // so that only the server can end it.
    QLocalSocket client;
    client.connectToServer(server->fullServerName());
    QVERIFY(client.waitForConnected(1000));
    client.write(over);
    // Blanks after the array are still valid JSON. A receiver that simply read on would accept the
    // message, so the size alone must stop it.
    client.write(QByteArray(1 << 20, ' '));
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QTRY_VERIFY(server->findChildren<InstanceConnection*>().isEmpty());
    QVERIFY(!w->isVisible());
}

// On every platform the server must be listening. On Unix the socket file must also belong to this
// user and have no permission bit set for group or others.
void TestSingleInstance::socket_is_private() {
    server = start_instance_server(w.get());
    QVERIFY(server->isListening());
#ifdef Q_OS_UNIX
    const QFileInfo socket(server->fullServerName());
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), uint(::getuid()));
    QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
#endif
}

// A plain QLocalServer plays the instance that already runs. Starting a second one must yield null
// and leave the first one's socket in place, which the message sent afterwards proves.
void TestSingleInstance::live_instance_keeps_its_socket() {
    QLocalServer running;
    QVERIFY(running.listen(instance_server_name()));
    QSignalSpy reached(&running, &QLocalServer::newConnection);

    QCOMPARE(start_instance_server(w.get()), nullptr);
    QVERIFY(send_instance_message({}));
    // At least one, not exactly one: how often start_instance_server() itself connects to look for
    // a live instance is left open.
    QTRY_VERIFY(reached.count() >= 1);
}

void TestSingleInstance::stale_socket_is_replaced() {
#ifdef Q_OS_UNIX
    // What a crashed instance leaves behind: a socket file nobody listens on.
    const QByteArray path = QFile::encodeName(instance_server_name());
    sockaddr_un addr;
    QVERIFY(instance_socket_address(QFile::decodeName(path), addr));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // is never called, connecting to it is refused.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
    // The file alone must not count as a running instance, or the launch would hand its paths to
    // nobody.
    QVERIFY(!send_instance_message({}));
#endif
    server = start_instance_server(w.get());
    QVERIFY(server && server->isListening());
    QVERIFY(send_instance_message({}));
    QTRY_VERIFY(w->isVisible());
}

void TestSingleInstance::listener_of_another_account_is_handed_nothing() {
#ifdef Q_OS_LINUX
    // Only root can change its effective user id to a foreign one and back again.
    if (!test::running_as_root())
        QSKIP("needs root to listen as another account");
    // The socket file is ours, as the check before connecting wants it, but the
    // process listening on it runs for another account: what takes a name in
    // the moment between that check and the connection.
    const QByteArray path = QFile::encodeName(instance_server_name());
    ::unlink(path.constData());
    sockaddr_un addr;
    QVERIFY(instance_socket_address(QFile::decodeName(path), addr));
    // Non-blocking, because the sender may give up before it connects; accept() below would then
    // wait forever.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    QVERIFY(fd >= 0);
    // Runs on every way out, a failed check included, so later tests do not find this socket under
    // the server's name.
    const auto closed = qScopeGuard([&] {
        ::close(fd);
        ::unlink(path.constData());
    });
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // A peer's credentials are those it listened with.
    QCOMPARE(::seteuid(65534), 0);
    // The result is kept and checked only after the switch back to root. A QCOMPARE failing in
    // between would return and leave the rest of the run under the other account.
    const int listened = ::listen(fd, 4);
    QCOMPARE(::seteuid(0), 0);
    QCOMPARE(listened, 0);

    QVERIFY(!send_instance_message({QStringLiteral("/home/me/private.png")}));
    QByteArray received;
    // The sender may or may not have got as far as connecting. Both are fine, and -1 simply means
    // there is nothing to read.
    const int connection = ::accept(fd, nullptr, nullptr);
    if (connection >= 0) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::recv(connection, buffer, sizeof(buffer), 0)) > 0)
            received.append(buffer, n);
        ::close(connection);
    }
    // The false from the sender is not enough: the path must not have gone over the connection
    // before the sender backed out.
    QCOMPARE(received, QByteArray());
#else
    QSKIP("needs a second account's process");
#endif
}

void TestSingleInstance::launch_of_another_account_is_not_heard() {
#ifdef Q_OS_LINUX
    if (!test::running_as_root())
        QSKIP("needs root to connect as another account");
    server = start_instance_server(w.get());
    QVERIFY(server && server->isListening());
    // Two different images, so the path shown at the end tells whose message was acted on.
    const QString theirs = test::write_image(dir->path(), QStringLiteral("theirs.png"));
    const QString ours = test::write_image(dir->path(), QStringLiteral("ours.png"));
    // The modes of the socket and its folder keep other accounts out; opened,
    // the server's own look at who connected is all that is left.
    const QByteArray path = QFile::encodeName(server->fullServerName());
    const QByteArray folder = QFile::encodeName(QFileInfo(server->fullServerName()).path());
    struct stat folder_mode {};
    QCOMPARE(::stat(folder.constData(), &folder_mode), 0);
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    // The runtime folder serves the other tests too, so its old mode comes back even when a check
    // below fails or skips.
    const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), folder_mode.st_mode); });
    // Connecting to a Unix socket needs write permission on its file.
    QCOMPARE(::chmod(path.constData(), 0666), 0);

    sockaddr_un addr;
    QVERIFY(instance_socket_address(QFile::decodeName(path), addr));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // A peer's credentials are those it connected with.
    QCOMPARE(::seteuid(65534), 0);
    const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    // Saved at once, since the seteuid() that follows may overwrite errno.
    const int error = errno;
    QCOMPARE(::seteuid(0), 0);
    if (connected != 0 && error == EACCES) {
        ::close(fd);
        QSKIP("a folder above the socket is closed to other accounts");
    }
    QCOMPARE(connected, 0);
    const QByteArray message = encode_instance_message({theirs});
    // The kernel buffers the message, as the server cannot accept before the event loop runs.
    // MSG_NOSIGNAL turns a peer that has hung up into an error return instead of a SIGPIPE that
    // would end the test.
    QCOMPARE(::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL),
             ssize_t(message.size()));
    ::close(fd);

    // Ours came later, so once it is dealt with theirs has been too.
    QSignalSpy accepted(server, &InstanceServer::newConnection);
    QVERIFY(send_instance_message({ours}));
    QTRY_COMPARE(w->current_path(), normalize_path(ours));
    // Two clients connected but only ours was announced, so the foreign one was turned away before
    // newConnection.
    QCOMPARE(accepted.count(), 1);
#else
    QSKIP("needs a second account's process");
#endif
}

GLIMRA_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"

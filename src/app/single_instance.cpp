#include "app/single_instance.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "integration/default_viewer.h"
#include "viewer/paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <QLocalServer>
#include <QLocalSocket>
#else
#include "app/instance_connection.h"
#include "app/instance_server.h"
#include "app/instance_socket.h"
#endif

#ifdef Q_OS_WIN
#include <vector>
#include <windows.h>
// Needs what windows.h declares.
#include <sddl.h>
#endif

namespace glimra {

namespace {

constexpr int CONNECT_TIMEOUT_MS = 300;
constexpr int WRITE_TIMEOUT_MS = 1000;

bool is_path_argument(const QString& arg) {
    return !arg.startsWith(QLatin1String("--"));
}

// A socket of the name made by another account is never ours to talk to: it
// could swallow every launch. Only the fallback name in the shared temporary
// folder can meet one.
bool owned_by_someone_else(const QString& name) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && st.st_uid != ::getuid();
#else
    Q_UNUSED(name);
    return false;
#endif
}

#ifdef Q_OS_WIN
// The TOKEN_USER of a process, in a buffer of its own; empty when unreadable.
std::vector<BYTE> token_user(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok =
        size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE;
    ::CloseHandle(token);
    return ok ? buffer : std::vector<BYTE>();
}

PSID sid_in(std::vector<BYTE>& user) {
    return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}
#endif

// Whether the process listening at the other end runs for this user. The name
// alone proves nothing: another account may have taken it first, and it would
// then read every launch's paths (on Windows it could even act as us).
#ifdef Q_OS_WIN
bool peer_is_this_user(const QLocalSocket& socket) {
    ULONG pid = 0;
    if (!::GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socket.socketDescriptor()), &pid))
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    std::vector<BYTE> peer = token_user(process);
    ::CloseHandle(process);
    std::vector<BYTE> own = token_user(::GetCurrentProcess());
    return !peer.empty() && !own.empty() && ::EqualSid(sid_in(peer), sid_in(own)) != FALSE;
}

bool instance_answers(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool live = probe.waitForConnected(CONNECT_TIMEOUT_MS);
    probe.abort();
    return live;
}

bool send_to_instance(const QString& name, const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return false;
    if (!peer_is_this_user(socket)) {
        socket.abort();
        return false;
    }
    socket.write(message);
    socket.flush();
    // One wait writes only what the socket takes at once; a long message needs several.
    const QDeadlineTimer deadline(WRITE_TIMEOUT_MS);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(qMax<qint64>(0, deadline.remainingTime())));
    return true;
}
#else
// Waits for `events` on `fd` until `deadline`; false once it has passed.
bool wait_for(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

// A socket connected to the instance listening at `name`, or -1.
int connect_to_instance(const QString& name) {
    sockaddr_un addr;
    if (!instance_socket_address(name, addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const QDeadlineTimer deadline(CONNECT_TIMEOUT_MS);
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        // A full backlog: the instance is busy, not gone, so try again shortly.
        // A socket file nobody listens on is refused at once.
        if (errno != EAGAIN || deadline.hasExpired())
            break;
        ::poll(nullptr, 0, int(qMin<qint64>(5, deadline.remainingTime())));
    }
    ::close(fd);
    return -1;
}

bool instance_answers(const QString& name) {
    const int fd = connect_to_instance(name);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

bool send_to_instance(const QString& name, const QByteArray& message) {
    const int fd = connect_to_instance(name);
    if (fd < 0)
        return false;
    if (!peer_is_this_user(fd)) {
        ::close(fd);
        return false;
    }
    // The socket takes a long message in several writes. Closing then is the
    // end of the message to the instance.
    const QDeadlineTimer deadline(WRITE_TIMEOUT_MS);
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n =
            ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n >= 0)
            sent += n;
        else if (errno != EINTR &&
                 ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(fd, POLLOUT, deadline)))
            break;
    }
    ::close(fd);
    return true;
}
#endif

void append_json_string(QByteArray& out, const QString& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20 || u > 0x7e) {
                // UTF-16 code units, so a character beyond the BMP becomes its
                // surrogate pair of escapes.
                out += "\\u";
                out += hex[(u >> 12) & 0xf];
                out += hex[(u >> 8) & 0xf];
                out += hex[(u >> 4) & 0xf];
                out += hex[u & 0xf];
            } else {
                out += char(u);
            }
        }
    }
    out += '"';
}

} // namespace

QString instance_server_name() {
    const QString key = QString::fromLatin1(SINGLE_INSTANCE_KEY);
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(key);
    return QDir(QDir::tempPath()).filePath(key + QLatin1Char('-') + QString::number(::getuid()));
#else
    // Named pipes are seen by every account of the machine: the user's SID in
    // the name keeps each account's instance apart. The user-only access list
    // comes with the server's socket options.
    std::vector<BYTE> user = token_user(::GetCurrentProcess());
    wchar_t* sid = nullptr;
    if (user.empty() || !::ConvertSidToStringSidW(sid_in(user), &sid))
        return key;
    const QString name = key + QLatin1Char('-') + QString::fromWCharArray(sid);
    ::LocalFree(sid);
    return name;
#endif
}

QStringList absolute_path_arguments(const QStringList& args) {
    QStringList out;
    out.reserve(args.size());
    for (const QString& a : args)
        out << (is_path_argument(a) && !a.isEmpty() ? normalize_path(a) : a);
    return out;
}

QByteArray encode_instance_message(const QStringList& args) {
    QByteArray out("[");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i > 0)
            out += ", ";
        append_json_string(out, args[i]);
    }
    out += ']';
    return out;
}

std::optional<QStringList> decode_instance_message(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList args;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        args << v.toString();
    }
    return args;
}

QByteArray instance_message_for(const QStringList& args) {
    const QStringList absolute = absolute_path_arguments(args);
    QByteArray message = encode_instance_message(absolute);
    if (message.size() <= INSTANCE_MESSAGE_MAX_BYTES)
        return message;
    QStringList kept;
    bool have_path = false;
    for (const QString& a : absolute) {
        const bool path = is_path_argument(a);
        if (!path || !have_path)
            kept << a;
        have_path = have_path || path;
    }
    return encode_instance_message(kept);
}

bool send_instance_message(const QStringList& args) {
    const QString name = instance_server_name();
    return !owned_by_someone_else(name) && send_to_instance(name, instance_message_for(args));
}

InstanceServer* start_instance_server(MainWindow* window) {
    const QString name = instance_server_name();
    // Removing the name of a live instance would cut it off from every later launch.
    if (!owned_by_someone_else(name) && instance_answers(name))
        return nullptr;
    InstanceServer::removeServer(name);
    auto* server = new InstanceServer(QCoreApplication::instance());
#ifdef Q_OS_WIN
    server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    server->listen(name);
    QObject::connect(server, &InstanceServer::newConnection, window,
                     [server, window] { on_connection(server, window); });
    return server;
}

void on_connection(InstanceServer* server, MainWindow* window) {
    InstanceConnection* socket = server->nextPendingConnection();
    if (!socket)
        return;
    struct Gathered {
        QByteArray bytes;
        bool too_big = false;
    };
    auto gathered = std::make_shared<Gathered>();
    // The socket's own buffer stops at the cap too, so a flood stays in the kernel.
    socket->setReadBufferSize(INSTANCE_MESSAGE_MAX_BYTES + 1);
    QObject::connect(socket, &InstanceConnection::readyRead, window, [socket, gathered] {
        if (!gathered->too_big && !read(socket, gathered->bytes)) {
            gathered->too_big = true;
            socket->abort();
        }
    });
    QObject::connect(socket, &InstanceConnection::disconnected, window, [socket, gathered, window] {
        socket->deleteLater();
        if (gathered->too_big || !read(socket, gathered->bytes))
            return;
        if (const auto args = decode_instance_message(gathered->bytes))
            window->handle_message(*args);
    });
}

bool read(InstanceConnection* socket, QByteArray& gathered) {
    // Read no more than one byte past the cap, so a flood never lands in memory.
    const qint64 room = INSTANCE_MESSAGE_MAX_BYTES + 1 - gathered.size();
    if (room > 0)
        gathered += socket->read(room);
    return gathered.size() <= INSTANCE_MESSAGE_MAX_BYTES;
}

void MainWindow::handle_message(const QStringList& args) {
    const QStringList paths = path_arguments(args);
    if (args.contains(QLatin1String("--set-default"))) {
        write_setting(Setting::DefaultPromptSkipOnce, true);
        open_default_apps_settings();
        return;
    }
    if (args.contains(QLatin1String("--tray")) && paths.isEmpty())
        return;
    bring_to_front();
    if (!paths.isEmpty())
        open_path(paths.first());
}

} // namespace glimra

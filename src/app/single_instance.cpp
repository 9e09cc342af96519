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
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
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

bool instance_answers(const QString& name) {
    if (owned_by_someone_else(name))
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool live = probe.waitForConnected(CONNECT_TIMEOUT_MS);
    probe.abort();
    return live;
}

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
    // A named pipe; the user-only access list comes with the server's socket options.
    return key;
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
    if (owned_by_someone_else(name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return false;
    socket.write(instance_message_for(args));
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

QLocalServer* start_instance_server(MainWindow* window) {
    const QString name = instance_server_name();
    // Removing the name of a live instance would cut it off from every later launch.
    if (instance_answers(name))
        return nullptr;
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->listen(name);
    QObject::connect(server, &QLocalServer::newConnection, window,
                     [server, window] { on_connection(server, window); });
    return server;
}

void on_connection(QLocalServer* server, MainWindow* window) {
    QLocalSocket* socket = server->nextPendingConnection();
    if (!socket)
        return;
    struct Gathered {
        QByteArray bytes;
        bool too_big = false;
    };
    auto gathered = std::make_shared<Gathered>();
    // The socket's own buffer stops at the cap too, so a flood stays in the kernel.
    socket->setReadBufferSize(INSTANCE_MESSAGE_MAX_BYTES + 1);
    QObject::connect(socket, &QLocalSocket::readyRead, window, [socket, gathered] {
        if (!gathered->too_big && !read(socket, gathered->bytes)) {
            gathered->too_big = true;
            socket->abort();
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, window, [socket, gathered, window] {
        socket->deleteLater();
        if (gathered->too_big || !read(socket, gathered->bytes))
            return;
        if (const auto args = decode_instance_message(gathered->bytes))
            window->handle_message(*args);
    });
}

bool read(QLocalSocket* socket, QByteArray& gathered) {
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

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#ifdef Q_OS_WIN
class QLocalServer;
class QLocalSocket;
#endif

namespace glimra {

class MainWindow;

#ifdef Q_OS_WIN
using InstanceServer = QLocalServer;
using InstanceConnection = QLocalSocket;
#else
// A Unix socket spoken to directly: Qt's local sockets would bring Qt Network
// and the libraries under it into every start.
class InstanceServer;
class InstanceConnection;
#endif

// More than any real launch sends; a client that goes beyond it is cut off.
inline constexpr qsizetype INSTANCE_MESSAGE_MAX_BYTES = 64 * 1024;

// Where the instance server listens. On Unix a socket in the user's runtime folder
// (or a name carrying the user id), on Windows a pipe whose name carries the
// user's SID, so other accounts never share it.
QString instance_server_name();

// The arguments with every path made absolute against this process's working
// folder, since the running instance has a working folder of its own.
QStringList absolute_path_arguments(const QStringList& args);

// The instance message: a JSON array of strings, ASCII only, ", " between elements.
QByteArray encode_instance_message(const QStringList& args);

// Any JSON text in UTF-8 that is an array of strings; nothing for everything else.
std::optional<QStringList> decode_instance_message(const QByteArray& data);

// What a launch sends: its arguments with paths made absolute. Should they pass
// the cap (a selection of thousands of files), only the options and the first
// path go, which is all the running instance uses.
QByteArray instance_message_for(const QStringList& args);

// Hands the arguments to a running instance; true when one took them. An
// instance of another account is never handed anything.
bool send_instance_message(const QStringList& args);

// Listens for later launches and passes their arguments to the window. The server
// belongs to the application object; null when another instance already answers.
InstanceServer* start_instance_server(MainWindow* window);

// Takes the next connection and hands its message to the window once the peer
// has disconnected.
void on_connection(InstanceServer* server, MainWindow* window);

// Appends what has arrived on `socket` to `gathered`; false once it exceeds
// INSTANCE_MESSAGE_MAX_BYTES.
bool read(InstanceConnection* socket, QByteArray& gathered);

} // namespace glimra

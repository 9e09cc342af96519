/*
 * Receives later launches over a Unix socket file. listen() binds the file and limits its mode,
 * then a notifier calls _accept() whenever connections wait in the kernel. _accept() queues each
 * one that passes the user check and emits newConnection(), and the receiver collects it with
 * nextPendingConnection(). bind() fails while a file is at the path, so a leftover must go through
 * removeServer() first.
 */
#include "app/instance_server.h"

#include "app/instance_connection.h"
#include "app/instance_socket.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimra {

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() {
    // A server that never came to listen leaves the file alone: it may belong to a running
    // instance.
    if (fd < 0)
        return;
    ::close(fd);
    removeServer(path);
}

bool InstanceServer::listen(const QString& name) {
    if (fd >= 0)
        return false;
    sockaddr_un addr;
    if (!instance_socket_address(name, addr))
        return false;
    const QByteArray file = QFile::encodeName(name);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    // Nobody can connect before listen(), so the file's mode is set by then.
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(s);
        return false;
    }
    if (::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(s, SOMAXCONN) != 0) {
        ::close(s);
        ::unlink(file.constData());
        return false;
    }
    // Set after every call has succeeded, so isListening() never reports a half-made socket.
    fd = s;
    path = name;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InstanceServer::_accept);
    return true;
}

InstanceConnection* InstanceServer::nextPendingConnection() {
    return pending.isEmpty() ? nullptr : pending.takeFirst();
}

bool InstanceServer::removeServer(const QString& name) {
    const QByteArray file = QFile::encodeName(name);
    return ::unlink(file.constData()) == 0 || errno == ENOENT;
}

void InstanceServer::_accept() {
    // One activation may stand for several waiting connections; the loop takes them until
    // accept4() fails, normally with EAGAIN.
    for (;;) {
        const int connection = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // A connection from another account is dropped unread. The socket
        // file's mode keeps them out already; this holds should that file
        // ever be reachable.
        if (!peer_is_this_user(connection)) {
            ::close(connection);
            continue;
        }
        pending << new InstanceConnection(connection, this);
        emit newConnection();
    }
}

} // namespace glimra

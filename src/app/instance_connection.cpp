#include "app/instance_connection.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace glimra {

InstanceConnection::InstanceConnection(int socket, QObject* parent)
    : QObject(parent)
    , fd(socket)
    , notifier(new QSocketNotifier(socket, QSocketNotifier::Read, this)) {
    connect(notifier, &QSocketNotifier::activated, this, &InstanceConnection::_read_ahead);
}

InstanceConnection::~InstanceConnection() {
    if (fd >= 0)
        ::close(fd);
}

void InstanceConnection::setReadBufferSize(qint64 size) {
    buffer_size = size;
}

QByteArray InstanceConnection::read(qint64 max) {
    const QByteArray out = buffer.left(max);
    buffer.remove(0, out.size());
    // A full buffer stopped the reading ahead; there is room again.
    if (fd >= 0 && !out.isEmpty())
        notifier->setEnabled(true);
    return out;
}

void InstanceConnection::abort() {
    if (fd < 0)
        return;
    _close();
    emit disconnected();
}

void InstanceConnection::_read_ahead() {
    bool ended = false;
    const qsizetype before = buffer.size();
    char chunk[16 * 1024];
    while (buffer_size == 0 || buffer.size() < buffer_size) {
        const qint64 room = buffer_size == 0 ? qint64(sizeof(chunk)) : buffer_size - buffer.size();
        const ssize_t n = ::recv(fd, chunk, size_t(std::min<qint64>(room, sizeof(chunk))), 0);
        if (n > 0) {
            buffer.append(chunk, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A reset counts as the end too: nothing more can come.
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    // The rest waits in the kernel until read() makes room, so a flood never
    // lands in memory.
    if (!ended && buffer_size > 0 && buffer.size() >= buffer_size)
        notifier->setEnabled(false);
    if (buffer.size() > before)
        emit readyRead();
    // readyRead() may have aborted already.
    if (ended && fd >= 0) {
        _close();
        emit disconnected();
    }
}

void InstanceConnection::_close() {
    notifier->setEnabled(false);
    ::close(fd);
    fd = -1;
}

} // namespace glimra

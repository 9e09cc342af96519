#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace glimra {

// One later launch's connection to the instance server, over a Unix socket the
// server accepted. It reads ahead into a buffer of its own, as Qt's local sockets
// do, and bears the names of QLocalSocket's members, so that the hand-off reads
// the same as on Windows.
class InstanceConnection : public QObject {
    Q_OBJECT
public:
    // Takes `fd`, a connected non-blocking socket, and closes it when done.
    InstanceConnection(int fd, QObject* parent);
    ~InstanceConnection() override;

    // Reads ahead no further than `size` bytes; 0 means no bound.
    void setReadBufferSize(qint64 size);
    qint64 bytesAvailable() const { return buffer.size(); }
    QByteArray read(qint64 max);
    // Closes at once; disconnected() follows, as it does after the peer closes.
    void abort();

signals:
    void readyRead();
    void disconnected();

private:
    void _read_ahead();
    void _close();

    int fd;
    QSocketNotifier* notifier;
    QByteArray buffer;
    qint64 buffer_size = 0;
};

} // namespace glimra

#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace glimra {

class InstanceConnection;

// Listens on a Unix socket for later launches, for this user alone. It bears
// the names of QLocalServer's members, so that the hand-off reads the same as
// on Windows, where the server is one.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent);
    // Stops listening and removes the socket file, as QLocalServer does.
    ~InstanceServer() override;

    // Listens at the socket file `path`, which only this user may reach.
    bool listen(const QString& path);
    bool isListening() const { return fd >= 0; }
    QString fullServerName() const { return path; }
    // The next connection, a child of the server; null when none waits.
    InstanceConnection* nextPendingConnection();

    // Removes what a crashed instance left at `path`.
    static bool removeServer(const QString& path);

signals:
    void newConnection();

private:
    void _accept();

    int fd = -1;
    QString path;
    QSocketNotifier* notifier = nullptr;
    QList<InstanceConnection*> pending;
};

} // namespace glimra

/*
 * Turns a file path into a socket address and compares the user behind a connected socket with
 * this process's own.
 */
#include "app/instance_socket.h"

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace glimra {

bool instance_socket_address(const QString& path, sockaddr_un& addr) {
    const QByteArray file = QFile::encodeName(path);
    addr = {};
    addr.sun_family = AF_UNIX;
    // The path must leave room for the closing zero that the clearing above put there: a sun_path
    // of 108 bytes takes 107.
    if (file.isEmpty() || size_t(file.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, file.constData(), size_t(file.size()));
    return true;
}

bool peer_is_this_user(int fd) {
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

} // namespace glimra

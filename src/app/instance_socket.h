#pragma once

#include <QString>

#include <sys/un.h>

namespace glimra {

// Fills `addr` for the Unix socket file at `path`; false when the path is
// empty or too long for one.
bool instance_socket_address(const QString& path, sockaddr_un& addr);

// Whether the process at the other end of the connected socket `fd` runs for
// this user. A socket file's name alone proves nothing: another account may
// have taken it first.
bool peer_is_this_user(int fd);

} // namespace glimra

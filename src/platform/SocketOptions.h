// platform/SocketOptions.h
// The few socket calls the DICOM receiver makes on sockets that DCMTK opened: switching Nagle's
// algorithm off, reading the port a listening socket was bound to, counting what a connection
// received, and shutting a socket down so that a thread blocked on it wakes up. Implemented: all
// of the below (POSIX; the count is Linux's). Any thread; the
// caller keeps the socket open for the length of the call.
#pragma once

#include <cstdint>

namespace platform {

// Sends small writes at once (TCP_NODELAY); false when the option cannot be set.
bool DisableNagle(int socket);
// The local port of a bound socket; -1 when it cannot be read.
int32_t LocalPortOf(int socket);
// The bytes the connection has received in all (read or not); -1 when the system cannot tell.
int64_t BytesReceived(int socket);
// Ends both directions: blocked reads, accepts and selects on the socket return. Leaves the
// descriptor open for its owner to close.
void ShutdownSocket(int socket);

}  // namespace platform

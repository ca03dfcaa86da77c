/*
 * Wraps socket calls on descriptors the caller owns, turning failures into false or -1, except for
 * the shutdown, whose result is dropped.
 */
#include "platform/SocketOptions.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace platform {

bool DisableNagle(int socket) {
  const int on = 1;
  return ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

int32_t LocalPortOf(int socket) {
  // Large enough for an IPv4 or IPv6 address; the family filled in picks the cast below.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  // Ports are stored in network byte order: bytes 0x01 0xBB become 443 through ntohs.
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return -1;
}

int64_t BytesReceived(int socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  // The kernel sets length to the bytes it filled in, which the next check relies on.
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  // Kernels before 4.1 fill a shorter record without the count.
  if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return -1;
  return static_cast<int64_t>(info.tcpi_bytes_received);
}

void ShutdownSocket(int socket) { ::shutdown(socket, SHUT_RDWR); }

}  // namespace platform

/*
 * Socket helpers for a loop driven by poll: WaitForActivity tells which sockets have input or have
 * hung up, and the accept, peek, read and send calls then deal with them. Reads and sends ask not
 * to block per call, but accepting has no such flag, so the listener needs SetNonBlocking first.
 * No state is kept here; the caller owns the descriptors.
 */
#include "platform/WaitingConnections.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

bool SetNonBlocking(int socket) {
  const int flags = ::fcntl(socket, F_GETFL, 0);
  return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

int AcceptWaiting(int listener, std::string& peer_address, bool& too_many_files) {
  sockaddr_storage from{};
  socklen_t length = sizeof from;
  int accepted;
  do {
    accepted = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
  } while (accepted < 0 && errno == EINTR);
  // Tells the descriptor limit of the process or system apart from other failures; the connection
  // then stays queued and the listener stays readable.
  too_many_files = accepted < 0 && (errno == EMFILE || errno == ENFILE);
  if (accepted < 0) return -1;
  const int on = 1;
  ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  char text[INET6_ADDRSTRLEN] = {};
  const void* address = nullptr;
  if (from.ss_family == AF_INET) address = &reinterpret_cast<sockaddr_in*>(&from)->sin_addr;
  if (from.ss_family == AF_INET6) address = &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr;
  peer_address = address != nullptr && ::inet_ntop(from.ss_family, address, text, sizeof text) ? text : "";
  return accepted;
}

// Returns all that is unread, not what was copied: with 300 bytes waiting and room for 100, it
// copies 100 and returns 300. Nothing is consumed.
long PeekWaiting(int socket, char* bytes, std::size_t size) {
  int unread = 0;
  if (::ioctl(socket, FIONREAD, &unread) != 0) return -1;
  if (unread > 0 && size > 0) {
    const ssize_t copied = ::recv(socket, bytes, size, MSG_PEEK | MSG_DONTWAIT);
    if (copied < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
  }
  return unread;
}

long ReadWaiting(int socket, char* bytes, std::size_t size) {
  ssize_t count;
  do {
    count = ::recv(socket, bytes, size, MSG_DONTWAIT);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  // recv's 0 means the peer closed and becomes -1, leaving 0 to mean nothing has arrived yet.
  return count == 0 && size > 0 ? -1 : static_cast<long>(count);
}

// False also covers a partial send, after which some bytes are already on their way.
bool SendWithoutWaiting(int socket, const std::string& bytes) {
  return ::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// On Linux, poll then holds back readability until this many bytes wait or the stream ends.
bool SetReadThreshold(int socket, int bytes) {
  return ::setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
}

std::vector<SocketActivity> WaitForActivity(const std::vector<int>& sockets, int timeout_ms) {
  std::vector<pollfd> polled;
  polled.reserve(sockets.size());
  for (const int socket : sockets) polled.push_back({socket, POLLIN | POLLRDHUP, 0});
  std::vector<SocketActivity> active;
  // A time-out and a failed poll both give an empty list.
  if (::poll(polled.data(), polled.size(), timeout_ms) <= 0) return active;
  for (const pollfd& entry : polled)
    if (entry.revents != 0)
      active.push_back({entry.fd, (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0});
  return active;
}

void CloseConnection(int socket) { ::close(socket); }

// Occupies one descriptor slot; closing it frees that slot when the limit is reached.
int ReserveDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace platform

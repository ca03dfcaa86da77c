/*
 * Turns POSIX socket calls into ones that report failures as Winsock numbers. A failing call hands
 * its errno to Fail, or to FailTransfer for sends and receives, which translates it and keeps it
 * in a per-thread slot; name look-up stores its own codes there directly. A client runs from
 * ResolveHostIPv4 and OpenTcpSocket through SetSocketTimeouts and ConnectTcp to SendSome and
 * ReceiveSome; a server runs from ListenLoopback to AcceptConnection. Addresses stay in network
 * order throughout, while ports are in host order at the interface.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

thread_local int32_t t_last_error = 0;

// Records the error of the failed call and returns it.
int32_t Fail(int posix_errno) {
  t_last_error = WindowsSocketErrorOf(posix_errno);
  return t_last_error;
}

// A blocking socket with a time-out reports the time-out as "would block"; Winsock says timed out.
int32_t FailTransfer(int posix_errno) {
  // Left as EAGAIN, a timed-out recv would come out of the table as 10035; swapped for ETIMEDOUT
  // it becomes 10060.
  return Fail(posix_errno == EAGAIN ? ETIMEDOUT : posix_errno);
}

// Lets small writes go out at once instead of waiting for earlier data to be acknowledged. The
// result is ignored because the socket still works without the option.
void SwitchNagleOff(SocketHandle socket) {
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

int32_t WindowsSocketErrorOf(int posix_errno) {
  switch (posix_errno) {
    case EINTR: return 10004;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    // On Linux EAGAIN has the same value, so a label of its own would be a duplicate case.
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case EBADF:  // a handle that is not an open socket
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case EPIPE:  // sending on a connection the peer has reset
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    default: return posix_errno;
  }
}

int32_t LastSocketError() { return t_last_error; }
void SetLastSocketError(int32_t code) { t_last_error = code; }

int32_t ResolveHostIPv4(const std::string& host, uint32_t& address) {
  addrinfo hints{};
  // Restricting the look-up to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  int32_t code = 0;
  // These results are getaddrinfo's own numbering, not errno values, so they cannot go through
  // Fail.
  switch (result) {
    case 0: break;
    case EAI_AGAIN: code = 11002; break;
    case EAI_FAIL: code = 11003; break;
#ifdef EAI_NODATA
    case EAI_NODATA: code = 11004; break;
#endif
    case EAI_ADDRFAMILY: code = 11004; break;
    default: code = 11001; break;  // EAI_NONAME and every other refusal of the name
  }
  if (code == 0 && (found == nullptr || found->ai_addr == nullptr)) code = 11004;
  if (code == 0) {
    // Copied out before the list is freed; on failure the caller's address stays untouched.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  } else {
    t_last_error = code;
  }
  if (found != nullptr) freeaddrinfo(found);
  return code;
}

SocketHandle OpenTcpSocket() {
  // Close-on-exec is set in the same call, so a program started by another thread at that moment
  // cannot inherit the socket.
  const SocketHandle socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (socket < 0) {
    Fail(errno);
    return kNoSocket;
  }
  SwitchNagleOff(socket);
  return socket;
}

bool SetSocketTimeouts(SocketHandle socket, uint32_t milliseconds) {
  timeval limit{};
  // 2500 ms becomes 2 s and 500000 µs; the microsecond part must stay below one million.
  limit.tv_sec = milliseconds / 1000;
  limit.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
  // If only the second call fails, the receive time-out is already in force.
  if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
      setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
    Fail(errno);
    return false;
  }
  return true;
}

int32_t ConnectTcp(SocketHandle socket, uint32_t address, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = address;
  int result;
  do {
    result = connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  // The send time-out ran out while the connection was being made.
  return Fail(errno == EINPROGRESS ? ETIMEDOUT : errno);
}

// May take fewer bytes than asked, so the caller has to go on from the returned count.
long SendSome(SocketHandle socket, const void* data, std::size_t length) {
  ssize_t sent;
  do {
    // With MSG_NOSIGNAL a broken connection gives EPIPE, reported as 10054, instead of a signal
    // that would end the process.
    sent = send(socket, data, length, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) FailTransfer(errno);
  return static_cast<long>(sent);
}

long ReceiveSome(SocketHandle socket, void* data, std::size_t length) {
  ssize_t received;
  // Each retry after a signal starts the full time-out afresh, so a call can last longer than the
  // limit set.
  do {
    received = recv(socket, data, length, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) FailTransfer(errno);
  return static_cast<long>(received);
}

// The peer reads end of stream after the data already queued; this side can still receive.
int32_t ShutdownSend(SocketHandle socket) {
  return shutdown(socket, SHUT_WR) == 0 ? 0 : Fail(errno);
}
int32_t ShutdownReceive(SocketHandle socket) {
  return shutdown(socket, SHUT_RD) == 0 ? 0 : Fail(errno);
}

// Leaves the descriptor open, so its number cannot be reused while the blocked thread still holds
// it; closing remains a separate step.
void WakeSocket(SocketHandle socket) {
  if (socket != kNoSocket) shutdown(socket, SHUT_RDWR);
}

int32_t CloseSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return 0;
  const int result = close(socket);
  socket = kNoSocket;  // closed even when close reports an error: the descriptor is gone
  return result == 0 ? 0 : Fail(errno);
}

bool PeerIPv4Text(SocketHandle socket, std::string& text) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
    Fail(errno);
    return false;
  }
  char dotted[INET_ADDRSTRLEN] = {};
  // A peer of another family still counts as success, with empty text.
  text = peer.sin_family == AF_INET && inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted)
             ? dotted
             : "";
  return true;
}

SocketHandle ListenLoopback(uint16_t port, uint16_t& bound_port) {
  SocketHandle listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (listener < 0) {
    Fail(errno);
    return kNoSocket;
  }
  const int on = 1;
  // Lets the port be bound again while old connections on it linger in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  // getsockname overwrites local, so a requested port 0 is replaced by the port the system picked
  // at bind.
  if (bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    // Recorded before the close, which may change errno.
    Fail(errno);
    CloseSocket(listener);
    return kNoSocket;
  }
  bound_port = ntohs(local.sin_port);
  return listener;
}

SocketHandle AcceptConnection(SocketHandle listener) {
  SocketHandle accepted;
  do {
    accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  } while (accepted < 0 && errno == EINTR);
  if (accepted < 0) {
    Fail(errno);
    return kNoSocket;
  }
  SwitchNagleOff(accepted);
  return accepted;
}

int32_t OpenFileCount() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int32_t count = 0;
  while (const dirent* entry = readdir(folder)) {
    // Skips "." and "..". With three files open the listing shows four entries, its own included,
    // and the result is 3.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count - 1;  // the listing's own descriptor
}

}  // namespace platform

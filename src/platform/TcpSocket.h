// platform/TcpSocket.h
// Blocking IPv4 TCP sockets over POSIX for the server link and the demo server's tests: make,
// resolve, connect, send and receive a piece, shut down, close, listen and accept. Failures are
// reported as the Windows socket error numbers that the link's log lines name (WSAECONNREFUSED is
// 10061, a time-out 10060, an unknown host 11001), kept per thread like WSAGetLastError: a failed
// call sets the calling thread's last error, a call that succeeds leaves it as it was.
// Sockets never raise SIGPIPE. Implemented: all of the below. Any thread; one socket per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// The Windows socket error number of an errno value; 0 and values without a Winsock match pass
// through unchanged.
int32_t WindowsSocketErrorOf(int posix_errno);
// The calling thread's last socket error (0 before the first failure).
int32_t LastSocketError();
void SetLastSocketError(int32_t code);

// Looks a host name or dotted address up, giving its first IPv4 address (network order in
// memory); 0 on success, else the Windows look-up error (11001 host not found, 11002 try again,
// 11003 no recovery, 11004 no address). The default uses getaddrinfo, which is thread-safe.
using HostResolver = std::function<int32_t(const std::string& host, uint32_t& address)>;
int32_t ResolveHostIPv4(const std::string& host, uint32_t& address);

// A new TCP socket with Nagle's algorithm off; kNoSocket (and the last error) on failure.
SocketHandle OpenTcpSocket();
// Send and receive time-outs of the socket (0 waits for ever); also bounds Connect. False on
// failure.
bool SetSocketTimeouts(SocketHandle socket, uint32_t milliseconds);
// Connects to the address (network order in memory) and port; 0 or the Windows error.
int32_t ConnectTcp(SocketHandle socket, uint32_t address, uint16_t port);

// One send or receive call: the number of bytes taken or received (0 from ReceiveSome: the peer
// closed), or -1 with the last error set (10060 when the time-out ran out).
long SendSome(SocketHandle socket, const void* data, std::size_t length);
long ReceiveSome(SocketHandle socket, void* data, std::size_t length);

// 0 or the Windows error.
int32_t ShutdownSend(SocketHandle socket);
int32_t ShutdownReceive(SocketHandle socket);
// From another thread: shuts both directions down so that a call blocked on the socket (connect
// included) returns; leaves the last error alone. Nothing for kNoSocket.
void WakeSocket(SocketHandle socket);
// Closes the handle and sets it to kNoSocket; nothing for kNoSocket. 0 or the Windows error.
int32_t CloseSocket(SocketHandle& socket);

// The connected peer's IPv4 address as dotted text; false when the socket cannot report it.
bool PeerIPv4Text(SocketHandle socket, std::string& text);

// A socket listening on 127.0.0.1 at the port (0: any free port), with the port it got; kNoSocket
// on failure. AcceptConnection waits for one connection: its socket (Nagle off) or kNoSocket.
SocketHandle ListenLoopback(uint16_t port, uint16_t& bound_port);
SocketHandle AcceptConnection(SocketHandle listener);

// The number of file descriptors the process has open; -1 when it cannot be read.
int32_t OpenFileCount();

}  // namespace platform

/*
 * Checks the table from errno values to Windows socket error numbers, then drives real loopback
 * sockets into a time-out, a close and a refusal and expects those same numbers. The second test
 * is one sequence: its later steps depend on which sockets the earlier ones have closed.
 */
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

TEST(TcpSocket, ErrnoValuesBecomeWindowsSocketErrors) {
  const struct {
    int posix;
    int32_t windows;
  } cases[] = {{0, 0},
               {EINTR, 10004},
               {EBADF, 10038},
               {ENOTSOCK, 10038},
               {EAGAIN, 10035},
               {EINPROGRESS, 10036},
               {ECONNABORTED, 10053},
               {ECONNRESET, 10054},
               {EPIPE, 10054},
               {ENOBUFS, 10055},
               {EISCONN, 10056},
               {ENOTCONN, 10057},
               {ETIMEDOUT, 10060},
               {ECONNREFUSED, 10061},
               {EHOSTUNREACH, 10065},
               {ENOMEM, ENOMEM}};
  // Several errno values may share a result (EBADF and ENOTSOCK both give 10038); ENOMEM, the last
  // row, comes back unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(platform::WindowsSocketErrorOf(c.posix), c.windows) << c.posix;
}

TEST(TcpSocket, LoopbackFailuresSetTheThreadsLastError) {
  uint16_t port = 0;
  // The port listened on comes back in `port`; both connects below use it.
  platform::SocketHandle listener = platform::ListenLoopback(0, port);
  ASSERT_NE(listener, platform::kNoSocket);

  // Accepted but never answered: the receive time-out reports 10060.
  platform::SocketHandle client = platform::OpenTcpSocket();
  uint32_t address = 0;
  ASSERT_EQ(platform::ResolveHostIPv4("127.0.0.1", address), 0);
  ASSERT_EQ(platform::ConnectTcp(client, address, port), 0);
  platform::SocketHandle accepted = platform::AcceptConnection(listener);
  // Without a limit the receive below would block, as the accepted side sends nothing.
  ASSERT_TRUE(platform::SetSocketTimeouts(client, 50));
  char byte = 0;
  EXPECT_EQ(platform::ReceiveSome(client, &byte, 1), -1);
  EXPECT_EQ(platform::LastSocketError(), 10060);

  // The peer gone: receive sees the close; the closed handle is no socket any more.
  platform::CloseSocket(accepted);
  EXPECT_EQ(platform::ReceiveSome(client, &byte, 1), 0);
  platform::CloseSocket(client);
  // Closing also resets the caller's handle, so the shutdown below is given no socket.
  EXPECT_EQ(client, platform::kNoSocket);
  EXPECT_EQ(platform::ShutdownSend(client), 10038);

  // Nobody listening any more: refused; the error stays the thread's own.
  platform::CloseSocket(listener);
  platform::SocketHandle refused = platform::OpenTcpSocket();
  EXPECT_EQ(platform::ConnectTcp(refused, address, port), 10061);
  EXPECT_EQ(platform::LastSocketError(), 10061);
  // A new thread reads 0 while this one still holds 10061.
  std::thread([] { EXPECT_EQ(platform::LastSocketError(), 0); }).join();
  platform::CloseSocket(refused);
  EXPECT_EQ(platform::ResolveHostIPv4("", address), 11001);
}

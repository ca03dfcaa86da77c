// Test helper: a client of the demo link server written with plain sockets, which sends and reads
// the link's framed packets byte for byte (or any bytes at all), with a generous receive time-out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace raw_link {

// The payload behind its 4-byte little-endian length.
inline std::string Framed(const std::string& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 24)} +
         payload;
}

// A blocking TCP client on 127.0.0.1; each receive gives up after 20 s.
class Client {
 public:
  explicit Client(uint16_t port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{20, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  }
  ~Client() { close(socket_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Connected() const { return connected_; }

  void SendBytes(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0) << "send failed: " << errno;
      sent += static_cast<std::size_t>(n);
    }
  }
  void SendPacket(const std::string& payload) { SendBytes(Framed(payload)); }
  // Sends what it can; false once the server has closed the connection (no test failure).
  bool TrySend(const std::string& bytes) {
    return send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // Everything up to the server's close (or `limit` bytes).
  std::string ReceiveUntilClosed(std::size_t limit = 1 << 20) {
    std::string all;
    char piece[4096];
    while (all.size() < limit) {
      const ssize_t got = recv(socket_, piece, std::min(sizeof piece, limit - all.size()), 0);
      if (got <= 0) break;
      all.append(piece, static_cast<std::size_t>(got));
    }
    return all;
  }
  // One framed answer's payload; "<none>" when the connection ended first.
  std::string ReceivePacket() {
    const std::string field = ReceiveUntilClosed(4);
    if (field.size() < 4) return "<none>";
    const uint32_t n = static_cast<uint8_t>(field[0]) | static_cast<uint8_t>(field[1]) << 8 |
                       static_cast<uint8_t>(field[2]) << 16 |
                       uint32_t{static_cast<uint8_t>(field[3])} << 24;
    const std::string payload = ReceiveUntilClosed(n);
    return payload.size() == n ? payload : "<none>";
  }
  // Whether the server ends the connection, with nothing more sent, before the receive gives up.
  bool ClosedByServer() {
    char byte = 0;
    const ssize_t got = recv(socket_, &byte, 1, 0);
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  int socket_ = -1;
  bool connected_ = false;
};

}  // namespace raw_link

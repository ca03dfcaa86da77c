#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

LoopbackSocket::LoopbackSocket(int port, const char* source) {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  // The source port stays 0, so the system picks a free one. On failure Close sets socket_ to -1,
  // which also skips the connect below.
  if (socket_ >= 0 && (inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
                       ::bind(socket_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0))
    Close();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket_ >= 0 &&
      ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Close();
}

LoopbackSocket::~LoopbackSocket() { Close(); }

bool LoopbackSocket::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (socket_ >= 0 && sent < bytes.size()) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection the
    // peer has closed into an error return instead of a SIGPIPE that would end the process.
    const ssize_t count = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return socket_ >= 0;
}

void LoopbackSocket::FinishSending() {
  if (socket_ >= 0) ::shutdown(socket_, SHUT_WR);
}

std::string LoopbackSocket::ReadUntilClosed() {
  const std::atomic<bool> never{false};
  return ReadUntilClosedOr(never, 30000);
}

std::string LoopbackSocket::ReadUntilClosedOr(const std::atomic<bool>& stop) {
  return ReadUntilClosedOr(stop, -1);
}

std::string LoopbackSocket::ReadUntilClosedOr(const std::atomic<bool>& stop, int most_ms) {
  std::string received;
  char buffer[4096];
  pollfd waiting{socket_, POLLIN, 0};
  constexpr int kTurnMs = 100;
  for (int waited = 0; socket_ >= 0 && !stop && (most_ms < 0 || waited < most_ms);
       waited += kTurnMs) {
    const int ready = ::poll(&waiting, 1, kTurnMs);
    if (ready < 0) break;
    if (ready == 0) continue;
    // The loop's increment also runs next and brings this to 0. The bound is thus on silence, not
    // on total time: 30000 ms means 300 quiet turns in a row.
    waited = -kTurnMs;  // the silence starts again
    const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
    // 0 is the peer's orderly end and -1 an error such as a reset; both count as closed by the
    // peer.
    if (count <= 0) {
      closed_by_peer_ = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(count));
  }
  return received;
}

std::string LoopbackSocket::ReadSome(const std::atomic<bool>& stop) {
  char buffer[4096];
  pollfd waiting{socket_, POLLIN, 0};
  while (socket_ >= 0 && !stop) {
    const int ready = ::poll(&waiting, 1, 100);
    if (ready < 0) break;
    if (ready == 0) continue;
    const ssize_t count = ::recv(socket_, buffer, sizeof buffer, 0);
    if (count <= 0) {
      closed_by_peer_ = true;
      break;
    }
    // Returns after one recv, so at most 4096 bytes, and a PDU may arrive split over several
    // calls.
    return std::string(buffer, static_cast<std::size_t>(count));
  }
  return "";
}

void LoopbackSocket::Close() {
  if (socket_ >= 0) ::close(socket_);
  // Makes a second Close, such as the destructor's, do nothing instead of closing a reused
  // descriptor number.
  socket_ = -1;
}

int OpenDescriptorCount() {
  int count = 0;
  // The count includes the descriptor opened to read this directory, so compare two counts rather
  // than rely on one.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

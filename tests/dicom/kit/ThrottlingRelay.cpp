/*
 * Accepts loopback connections on one thread and gives each a thread of its own, which opens a
 * connection to the target port and copies bytes both ways. Only the client's direction is paced,
 * by a schedule of 100 ms turns. When either side closes or fails, both sockets of that pair are
 * closed; stop_ ends the loops.
 */
#include "ThrottlingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {
constexpr int kTurnMs = 100;

int ConnectTo(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket >= 0 &&
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE that would end the test process.
bool SendAll(int socket, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}
}  // namespace

ThrottlingRelay::ThrottlingRelay(int target_port, int bytes_per_second)
    : target_port_(target_port), bytes_per_second_(bytes_per_second) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system choose, and getsockname tells which port it was. If a step
  // fails, port_ stays -1 and no thread starts.
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

ThrottlingRelay::~ThrottlingRelay() {
  stop_ = true;
  // The acceptor must be joined first: it is the one that adds to relays_, which may be walked
  // only once it has ended.
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& relay : relays_) relay.join();
  if (listener_ >= 0) ::close(listener_);
}

void ThrottlingRelay::Accept() {
  pollfd waiting{listener_, POLLIN, 0};
  while (!stop_) {
    // The timeout lets the loop see stop_ within about 100 ms when nobody connects.
    if (::poll(&waiting, 1, kTurnMs) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client >= 0) relays_.emplace_back([this, client] { Relay(client); });
  }
}

void ThrottlingRelay::Relay(int client) {
  const int target = ConnectTo(target_port_);
  // 50,000 bytes a second make 5,000 a turn. Below 10 a second the division gives 0, so 1 byte a
  // turn is the least.
  const std::size_t per_turn =
      static_cast<std::size_t>(std::max(1, bytes_per_second_ * kTurnMs / 1000));
  std::vector<char> buffer(std::max<std::size_t>(per_turn, 64 * 1024));
  auto next_turn = std::chrono::steady_clock::now();
  bool open = target >= 0;
  while (open && !stop_) {
    pollfd sockets[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
    if (::poll(sockets, 2, kTurnMs) <= 0) continue;
    if (sockets[1].revents != 0) {  // the receiver's answers pass at once
      const ssize_t count = ::recv(target, buffer.data(), buffer.size(), 0);
      open = count > 0 && SendAll(client, buffer.data(), static_cast<std::size_t>(count));
    }
    if (open && sockets[0].revents != 0 && std::chrono::steady_clock::now() >= next_turn) {
      const ssize_t count = ::recv(client, buffer.data(), per_turn, 0);
      open = count > 0 && SendAll(target, buffer.data(), static_cast<std::size_t>(count));
      // Advancing from the schedule, not from now, makes up for a late turn. The limit below
      // bounds that credit: after a long idle time two more turns may follow at once, then the
      // pace holds.
      next_turn += std::chrono::milliseconds(kTurnMs);
      next_turn = std::max(next_turn,
                           std::chrono::steady_clock::now() - std::chrono::milliseconds(kTurnMs));
    } else if (open && sockets[0].revents != 0) {
      // Unread client bytes make poll return at once, so without this sleep the loop would spin
      // until the next turn. The 10 ms cap keeps the receiver's answers from waiting long.
      std::this_thread::sleep_until(
          std::min(next_turn, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
    }
  }
  if (target >= 0) ::close(target);
  ::close(client);
}

/*
 * Waits on a socket with poll and puts length-prefixed packets together from whatever pieces recv
 * returns. ReadLength starts a packet and ReadBytes takes its body, both through ReceiveSome,
 * which keeps the time bounds. They share inPacket_ and due_: the first bytes received set the
 * deadline, which holds until the body is complete, so ReadBytes has to follow ReadLength.
 */
#include "linkserver/RequestReader.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace linkserver {
namespace {
constexpr std::size_t kReceivePiece = 1 << 16;

std::string Seconds(std::chrono::milliseconds time) {
  const long long ms = time.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}
}  // namespace

RequestReader::End RequestReader::ReceiveSome(char* data, std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    std::chrono::milliseconds wait = idle_;
    bool lateFirst = false;
    if (inPacket_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now);
      if (left <= std::chrono::milliseconds::zero()) return End::kLate;
      lateFirst = left < wait;
      // The cast to milliseconds drops the fraction, so one is added back: with 2.7 ms left, left
      // is 2 and the poll may wait 3, not waking just before due_.
      wait = std::min(wait, left + std::chrono::milliseconds(1));
    }
    pollfd ready{socket_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(wait.count(), 1 << 30)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return End::kClosed;
    // The shorter bound names the time-out: with 120 s of idle time and 5 s left for the packet,
    // it is kLate.
    if (polled == 0) return lateFirst ? End::kLate : End::kIdle;
    const ssize_t received = recv(socket_, data, size, MSG_DONTWAIT);
    if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (received <= 0) return End::kClosed;
    // Only a packet's first bytes set the deadline; later pieces must not extend it.
    if (!inPacket_) {
      inPacket_ = true;
      due_ = std::chrono::steady_clock::now() + deadline_;
    }
    got = static_cast<std::size_t>(received);
    return End::kWhole;
  }
}

RequestReader::End RequestReader::ReadLength(uint32_t& n) {
  unsigned char field[4];
  std::size_t have = 0;
  inPacket_ = false;
  while (have < sizeof field) {
    std::size_t got = 0;
    const End end = ReceiveSome(reinterpret_cast<char*>(field) + have, sizeof field - have, got);
    if (end != End::kWhole) return end;
    have += got;
  }
  // The top byte is widened first, since 128 or more shifted by 24 does not fit a signed int.
  n = field[0] | (field[1] << 8) | (field[2] << 16) | (uint32_t{field[3]} << 24);
  return End::kWhole;
}

RequestReader::End RequestReader::ReadBytes(std::string* payload, uint32_t n) {
  if (payload != nullptr) payload->clear();
  char piece[kReceivePiece];
  for (uint32_t have = 0; have < n;) {
    std::size_t got = 0;
    const End end = ReceiveSome(piece, std::min<std::size_t>(sizeof piece, n - have), got);
    if (end != End::kWhole) return end;
    have += static_cast<uint32_t>(got);
    if (payload == nullptr) continue;
    const std::size_t needed = payload->size() + got;
    // Capacity doubles up to n: for n = 100000, a first piece of 65536 reserves 65536, and the
    // next 34464 reserve 100000, not 131072.
    if (needed > payload->capacity())
      payload->reserve(std::min<std::size_t>(n, std::max(needed, 2 * payload->capacity())));
    payload->append(piece, got);
  }
  inPacket_ = false;
  return End::kWhole;
}

RequestReader::End RequestReader::ReadPacket(std::string& payload, uint32_t largest) {
  uint32_t n = 0;
  const End end = ReadLength(n);
  if (end != End::kWhole) return end;
  // The body stays unread here, so the next bytes on the socket are not a length.
  if (n > largest) return End::kTooLong;
  return ReadBytes(&payload, n);
}

std::string RequestReader::Why(End end, uint32_t largest) const {
  switch (end) {
    case End::kIdle: return "it sent nothing for " + Seconds(idle_);
    case End::kLate: return "its request did not arrive whole within " + Seconds(deadline_);
    case End::kTooLong: return "it announced a request longer than " + std::to_string(largest) + " bytes";
    default: return "";
  }
}

}  // namespace linkserver

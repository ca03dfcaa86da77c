// linkserver/RequestReader.h
// Reads a client's framed packets (a 4-byte little-endian length, then the bytes) for the link
// server, bounded in time as in space: between packets the client may stay silent for the idle
// time-out; once a packet's first byte has come, the whole packet must arrive within the request
// deadline, however its bytes are spread, so that a client sending a byte now and then cannot hold
// a connection for ever. A packet's buffer grows with the bytes that arrive, so a length announced
// and never sent costs nothing. A shut-down socket ends any wait. One connection's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace linkserver {

class RequestReader {
 public:
  enum class End { kWhole, kClosed, kIdle, kLate, kTooLong };

  RequestReader(int socket, std::chrono::milliseconds idle, std::chrono::milliseconds deadline)
      : socket_(socket), idle_(idle), deadline_(deadline) {}

  // One packet of at most `largest` bytes into payload.
  End ReadPacket(std::string& payload, uint32_t largest);
  // A packet's length field; its first byte starts the packet's deadline.
  End ReadLength(uint32_t& n);
  // The n bytes that follow a length read by ReadLength, within the same deadline: into payload,
  // or dropped when payload is nullptr.
  End ReadBytes(std::string* payload, uint32_t n);

  // Why a read ended, for the server's line about the connection; "" for kWhole and kClosed.
  std::string Why(End end, uint32_t largest) const;

 private:
  // Receives up to `size` bytes once the socket has some, waiting no longer than the idle time-out
  // or what is left of the packet's deadline; kWhole with got > 0 when bytes came.
  End ReceiveSome(char* data, std::size_t size, std::size_t& got);

  const int socket_;
  const std::chrono::milliseconds idle_;
  const std::chrono::milliseconds deadline_;
  bool inPacket_ = false;  // a packet's first byte has come and its last not yet
  std::chrono::steady_clock::time_point due_;  // while inPacket_: when the packet must be whole
};

}  // namespace linkserver

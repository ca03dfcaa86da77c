// network/WinsockFile.h
// Link packets: a 4-byte little-endian length N, then N payload bytes, nothing else. Write sends
// one packet in pieces of at most 32 768 bytes (the length field leaves with the first payload
// bytes); Read receives one into the caller's buffer, reading the length field exactly even when
// it arrives split, and refusing a length above the caller's bound before allocating anything.
// Failures are logged as error lines ("WRITE ERROR 1 ", "READ ERROR " + the socket error's name);
// neither closes the socket. A failed Read leaves the stream at an unknown place: the caller must
// not read that connection again. Runs on the thread that owns the socket; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/TcpSocket.h"

class WinsockFile {
 public:
  static constexpr std::size_t kLengthFieldBytes = 4;
  static constexpr std::size_t kPieceBytes = 32768;

  // One send or receive call, as SendSome and ReceiveSome make it: bytes moved, 0 (receive: the
  // peer closed) or -1 with platform::LastSocketError set.
  using SendPiece = std::function<long(const uint8_t* data, std::size_t length)>;
  using ReceivePiece = std::function<long(uint8_t* data, std::size_t length)>;

  // True when all length + 4 bytes were handed to the socket.
  static bool Write(const void* data, uint32_t length, platform::SocketHandle socket);
  static bool Write(const void* data, uint32_t length, const SendPiece& send);
  // True when a whole packet arrived; the buffer then holds exactly its payload. A packet longer
  // than max_length is refused (false) without growing the buffer.
  static bool Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer,
                   uint32_t max_length);
  static bool Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer, uint32_t max_length);
};

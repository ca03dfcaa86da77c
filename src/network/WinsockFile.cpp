#include "network/WinsockFile.h"

#include <algorithm>
#include <new>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/SocketErrorName.h"

namespace {

constexpr int32_t kNoBuffers = 10055;  // WSAENOBUFS: the same call is made again at once

void LogReadError(const std::string& detail) {
  LOG_FAILURE("WinsockFile::Read", "READ ERROR " + detail);
}
void LogLastReadError() { LogReadError(SocketErrorName(platform::LastSocketError())); }

// Receives exactly length bytes; false when the peer closed first or a call failed.
// A failed call is logged; a close is not (the caller decides).
bool ReceiveExactly(const WinsockFile::ReceivePiece& receive, uint8_t* data, std::size_t length,
                    bool& closed) {
  closed = false;
  std::size_t received = 0;
  while (received < length) {
    const long got = receive(data + received, length - received);
    if (got < 0) {
      if (platform::LastSocketError() == kNoBuffers) continue;
      LogLastReadError();
      return false;
    }
    if (got == 0) {
      closed = true;
      return false;
    }
    received += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool WinsockFile::Write(const void* data, uint32_t length, platform::SocketHandle socket) {
  return Write(data, length, [socket](const uint8_t* piece, std::size_t size) {
    return platform::SendSome(socket, piece, size);
  });
}

bool WinsockFile::Write(const void* data, uint32_t length, const SendPiece& send) {
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  return WriteStreamed(
      length,
      [&payload](uint8_t* piece, std::size_t size) {
        std::copy_n(payload, size, piece);
        payload += size;
        return true;
      },
      send);
}

bool WinsockFile::WriteStreamed(uint32_t length, const FillPiece& fill, const SendPiece& send) {
  // The framed bytes pass through a window: window[begin, end) holds those drawn but not yet
  // taken by the socket. It is refilled whenever it holds less than the next piece, so that each
  // send is offered a full piece from the first byte not taken.
  const std::size_t total = std::size_t{length} + kLengthFieldBytes;
  std::vector<uint8_t> window(std::min(total, kWindowBytes));
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) window[i] = static_cast<uint8_t>(length >> (8 * i));
  std::size_t begin = 0, end = kLengthFieldBytes;
  std::size_t drawn = kLengthFieldBytes, sent = 0;

  while (sent < total) {
    const std::size_t count = std::min(total - sent, kPieceBytes);
    if (end - begin < count) {
      std::copy(window.begin() + static_cast<long>(begin), window.begin() + static_cast<long>(end), window.begin());
      end -= begin;
      begin = 0;
      const std::size_t more = std::min(window.size() - end, total - drawn);
      if (!fill(window.data() + end, more)) return false;
      end += more;
      drawn += more;
    }
    const long taken = send(window.data() + begin, count);
    if (taken < 0) {
      if (platform::LastSocketError() == kNoBuffers) continue;
      LOG_FAILURE("WinsockFile::Write",
                  "WRITE ERROR 1 " + SocketErrorName(platform::LastSocketError()));
      return false;
    }
    begin += static_cast<std::size_t>(taken);
    sent += static_cast<std::size_t>(taken);
  }
  return true;
}

bool WinsockFile::Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer,
                       uint32_t max_length) {
  uint32_t length = 0;
  return Read(socket, buffer, max_length, length);
}

bool WinsockFile::Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer,
                       uint32_t max_length, uint32_t& length) {
  return Read([socket](uint8_t* piece,
                       std::size_t size) { return platform::ReceiveSome(socket, piece, size); },
              buffer, max_length, length);
}

bool WinsockFile::ReadLength(const ReceivePiece& receive, uint32_t max_length, uint32_t& length) {
  length = 0;
  uint8_t field[kLengthFieldBytes] = {};
  bool closed = false;
  if (!ReceiveExactly(receive, field, kLengthFieldBytes, closed)) {
    if (closed) LogLastReadError();  // a close inside the length field is a failed length read
    return false;
  }
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) length |= uint32_t{field[i]} << (8 * i);
  if (length > max_length) {
    LogReadError("length " + UIntToString(length) + " above the limit of " +
                 UIntToString(max_length));
    return false;
  }
  return true;
}

bool WinsockFile::Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer,
                       uint32_t max_length) {
  uint32_t length = 0;
  return Read(receive, buffer, max_length, length);
}

bool WinsockFile::Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer,
                       uint32_t max_length, uint32_t& length) {
  if (!ReadLength(receive, max_length, length)) return false;
  // The announced length is only a claim: the buffer grows with the bytes that arrive (at most
  // doubling what is already there), so a peer that announces much and sends little costs
  // little.
  buffer.clear();
  bool closed = false;
  try {
    while (buffer.size() < length) {
      const std::size_t have = buffer.size();
      const std::size_t grow = std::min<std::size_t>(length - have, std::max(have, kGrowthStartBytes));
      buffer.resize(have + grow);
      if (!ReceiveExactly(receive, buffer.data() + have, grow, closed)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WinsockFile::ReadStreamed(const ReceivePiece& receive, uint32_t max_length, const TakePiece& take,
                               uint32_t& length) {
  if (!ReadLength(receive, max_length, length)) return false;
  std::vector<uint8_t> piece(std::min<std::size_t>(length, kWindowBytes));
  bool closed = false;
  for (std::size_t left = length; left > 0;) {
    const std::size_t count = std::min(left, piece.size());
    if (!ReceiveExactly(receive, piece.data(), count, closed)) return false;
    take(piece.data(), count);
    left -= count;
  }
  return true;
}

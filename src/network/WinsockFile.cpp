#include "network/WinsockFile.h"

#include <algorithm>
#include <new>
#include <thread>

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
    if (received < length) std::this_thread::yield();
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
  // The payload is sent from where it lies: a copy of a whole file would double its memory. Only
  // a piece that holds length-field bytes is put together in a small buffer of its own.
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  const std::size_t total = std::size_t{length} + kLengthFieldBytes;
  uint8_t field[kLengthFieldBytes];
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) field[i] = static_cast<uint8_t>(length >> (8 * i));
  std::vector<uint8_t> staging;

  std::size_t sent = 0;
  while (sent < total) {
    const std::size_t count = std::min(total - sent, kPieceBytes);
    const uint8_t* piece = payload + (sent - std::min(sent, kLengthFieldBytes));
    if (sent < kLengthFieldBytes) {
      staging.assign(field + sent, field + kLengthFieldBytes);
      staging.insert(staging.end(), payload, payload + (count - staging.size()));
      piece = staging.data();
    }
    const long taken = send(piece, count);
    if (taken < 0) {
      if (platform::LastSocketError() == kNoBuffers) continue;
      LOG_FAILURE("WinsockFile::Write",
                  "WRITE ERROR 1 " + SocketErrorName(platform::LastSocketError()));
      return false;
    }
    sent += static_cast<std::size_t>(taken);
    if (sent < total) std::this_thread::yield();
  }
  return true;
}

bool WinsockFile::Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer,
                       uint32_t max_length) {
  return Read([socket](uint8_t* piece,
                       std::size_t size) { return platform::ReceiveSome(socket, piece, size); },
              buffer, max_length);
}

bool WinsockFile::Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer,
                       uint32_t max_length) {
  uint8_t field[kLengthFieldBytes] = {};
  bool closed = false;
  if (!ReceiveExactly(receive, field, kLengthFieldBytes, closed)) {
    if (closed) LogLastReadError();  // a close inside the length field is a failed length read
    return false;
  }
  uint32_t length = 0;
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) length |= uint32_t{field[i]} << (8 * i);
  if (length > max_length) {
    LogReadError("length " + UIntToString(length) + " above the limit of " +
                 UIntToString(max_length));
    return false;
  }
  try {
    buffer.resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return length == 0 || ReceiveExactly(receive, buffer.data(), length, closed);
}

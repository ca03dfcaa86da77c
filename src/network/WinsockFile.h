// network/WinsockFile.h
// Link packets: a 4-byte little-endian length N, then N payload bytes, nothing else. Write sends
// one packet in pieces of at most 32 768 bytes (the length field leaves with the first payload
// bytes); Read receives one into the caller's buffer, reading the length field exactly even when
// it arrives split, and refusing a length above the caller's bound before allocating anything.
// Failures are logged as error lines ("WRITE ERROR 1 ", "READ ERROR " + the socket error's name);
// neither closes the socket. A failed Read leaves the stream at an unknown place: the caller must
// not read that connection again. Runs on the thread that owns the socket; no lock.
//
// One file travels as a fixed exchange of such packets (S sender, R receiver), never scrambled:
//   S name (or "MAJOR PROBLEM FILE COULDN'T LOAD", which ends it), S size as decimal text,
//   [fold on: S the 64-byte fold, R "No" (it holds that very file: the end) or "Yes"],
//   S the content as one packet, R "Got It In <seconds> Seconds" or, when it could not keep the
//   file, "SAVE FILE FAILED".
// The content streams from the sender's file to the receiver's: neither side holds the file. A
// file that shrinks while it is sent cannot finish its packet: the sender then shuts its side of
// the connection down, so that the receiver fails at once instead of waiting for bytes.
// Both sides must agree on the fold; nothing announces it. The receiver checks the name it is
// given (network/ReceivedName.h), takes no content longer or shorter than announced, and writes
// to a temporary name in the target's folder that is renamed into place only when complete, so
// a failed exchange leaves no partial file (network/PartFile.h). A WinsockFile may serve several
// files in turn; one thread at a time. Its data buffer serves the callers that hold a file in
// memory (LoadFrom, SaveTo); the exchange does not use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/FileOffer.h"
#include "network/Fold64.h"
#include "platform/TcpSocket.h"

// The name under which the peer is to store a local file: given the local path and the caller's
// two texts.
using RemoteNameFunction = std::string (*)(const std::string& path, const std::string& a,
                                           const std::string& b);

class WinsockFile {
 public:
  static constexpr std::size_t kLengthFieldBytes = 4;
  static constexpr std::size_t kPieceBytes = 32768;
  static constexpr std::size_t kWindowBytes = 1 << 20;
  // Read's buffer first grows by this much, then by what it already holds.
  static constexpr std::size_t kGrowthStartBytes = 65536;
  static constexpr const char* kLoadFailedName = "MAJOR PROBLEM FILE COULDN'T LOAD";
  static constexpr const char* kSaveFailedAnswer = "SAVE FILE FAILED";

  virtual ~WinsockFile() = default;

  // Sends the file at path under naming(path, a, b). True when the exchange completed (the
  // receiver kept the file) or ended at "No"; false on any failure, a file that cannot be loaded
  // included (the receiver is told so in place of the name).
  bool Send(platform::SocketHandle socket, bool fold, RemoteNameFunction naming,
            const std::string& path, const std::string& a, const std::string& b);
  // Receives one file and stores it under the base folder. True when it was stored (or is held
  // already, fold on); false on any failure, a refused name or a failed save included. With an
  // expected name, a file sent under any other name is refused before anything is written. With
  // a judge, each file is taken, declined (true, nothing written; a decline needs the fold) or
  // refused as it says, before its folders are made.
  bool Recv(platform::SocketHandle socket, bool fold, const std::string& base_folder,
            const std::string& expected_name = "", const FileOfferJudge& judge = nullptr);

  // Reads exactly size bytes of the file into data and sets name to the path. False when size is
  // below 1, the file cannot be opened, or it holds fewer bytes by now (never sent as padding).
  bool LoadFrom(const std::string& path, int64_t size);
  // Writes data to a temporary file beside path and renames it into place.
  bool SaveTo(const std::string& path) const;

  std::string name;
  std::vector<uint8_t> data;
  std::vector<uint8_t> packet;

  // One send or receive call, as SendSome and ReceiveSome make it: bytes moved, 0 (receive: the
  // peer closed) or -1 with platform::LastSocketError set.
  using SendPiece = std::function<long(const uint8_t* data, std::size_t length)>;
  using ReceivePiece = std::function<long(uint8_t* data, std::size_t length)>;
  // The streamed payload: Fill puts exactly the next length bytes into data (false: it cannot,
  // having logged why); Take is handed the received bytes in order.
  using FillPiece = std::function<bool(uint8_t* data, std::size_t length)>;
  using TakePiece = std::function<void(const uint8_t* data, std::size_t length)>;

  // True when all length + 4 bytes were handed to the socket.
  static bool Write(const void* data, uint32_t length, platform::SocketHandle socket);
  static bool Write(const void* data, uint32_t length, const SendPiece& send);
  // As Write, the payload drawn from fill as it is sent; false also when fill fails (the packet
  // is then unfinished: the caller must not write on that connection again).
  static bool WriteStreamed(uint32_t length, const FillPiece& fill, const SendPiece& send);
  // True when a whole packet arrived; the buffer then holds exactly its payload. A packet longer
  // than max_length is refused (false) without growing the buffer; below it, the buffer grows with
  // the bytes that arrive, never to an announced length that does not come.
  static bool Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer,
                   uint32_t max_length);
  static bool Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer, uint32_t max_length);
  // As Read; length is the packet's length field once it is read (0 before), so that a caller
  // can tell a packet refused for its length (length > max_length) from any other failure.
  static bool Read(platform::SocketHandle socket, std::vector<uint8_t>& buffer, uint32_t max_length,
                   uint32_t& length);
  static bool Read(const ReceivePiece& receive, std::vector<uint8_t>& buffer, uint32_t max_length,
                   uint32_t& length);
  // As Read, the payload handed to take as it arrives; length is the packet's length field,
  // set as soon as it is read.
  static bool ReadStreamed(const ReceivePiece& receive, uint32_t max_length, const TakePiece& take,
                           uint32_t& length);

 private:
  static bool ReadLength(const ReceivePiece& receive, uint32_t max_length, uint32_t& length);
};

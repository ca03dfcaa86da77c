// The file exchange of WinsockFile: Send, Recv and the buffer's load and save.
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <new>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/PacketText.h"
#include "network/PartFile.h"
#include "network/ReceivedName.h"
#include "network/SizedFileReader.h"
#include "network/SocketErrorName.h"
#include "network/WinsockFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {
constexpr std::size_t kFoldBytes = Fold64::kBytes;
constexpr uint32_t kMaxExchangeNameBytes = 4096;
constexpr uint32_t kMaxSizeTextBytes = 64;
constexpr uint32_t kMaxExchangeAnswerBytes = 256;
// The limit is 2147483647 bytes, so each accepted size fits the packet's 32-bit length field and
// the casts to uint32_t below lose nothing.
constexpr int64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

std::string ExchangeSocketFailure() { return SocketErrorName(platform::LastSocketError()); }

std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The part after the last separator of either kind.
std::string ShortName(const std::string& path) {
  // Either separator counts, whatever the platform: "a\b/c.sav" gives "c.sav". The result is used
  // in log lines only, never to open a file.
  const std::string::size_type last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

// Never returns less than 0.01, because RateText divides by the result and a small file can finish
// within one clock tick.
double SecondsSince(int64_t start_ms) {
  const double seconds = static_cast<double>(platform::MonotonicMilliseconds() - start_ms) / 1000.0;
  return seconds < 0.01 ? 0.01 : seconds;
}

// For 1048576 bytes in 2 seconds the figures are 1024 KB and 512 KB/S. The seconds must not be
// zero.
std::string RateText(std::size_t bytes, double seconds) {
  const double kb = static_cast<double>(bytes) / 1024.0;
  return DoubleToString(kb) + " KB in " + DoubleToString(seconds) + " S at " +
         DoubleToString(kb / seconds) + " KB/S";
}

// The whole text is one decimal number from 0 to the largest file; leading digits are enough
// (as "%lld" reads them) when something else follows.
bool ReadAnnouncedSize(const std::string& text, int64_t& size) {
  // "120 B" is read as 120; "abc", "-1" and "2147483648" are refused, and size is then left
  // untouched.
  long long value = 0;
  if (std::sscanf(text.c_str(), "%lld", &value) != 1 || value < 0 || value > kMaxFileBytes) return false;
  size = value;
  return true;
}
}  // namespace

// The name is set even when loading fails. The size is checked against the limit before the buffer
// is allocated, so an oversized request costs no memory.
bool WinsockFile::LoadFrom(const std::string& path, int64_t size) {
  name = path;
  if (size < 1) return false;
  const std::string block = "Buffering File: " + path + " " + Int64ToString(size) + " B";
  if (size > kMaxFileBytes) {
    LOG_FAILURE("WinsockFile::LoadFrom", "2 GiB or more cannot travel as one packet");
    return false;
  }
  LogBegin(block);
  try {
    data.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    LOG_FAILURE("WinsockFile::LoadFrom", "out of memory");
    LogEnd(block);
    return false;
  }
  SizedFileReader reader(path, size);
  if (!reader.IsOpen()) {
    LOG_FAILURE("WinsockFile::LoadFrom", "");
    LogEnd(block + " (File Doesn't Exist)");
    return false;
  }
  // The file holds fewer bytes than the caller measured. Clearing the buffer keeps a half-filled
  // one from being used, and SaveTo refuses an empty buffer.
  if (!reader.Read(data.data(), data.size())) {
    data.clear();
    LogEnd(block + " (File Changed)");
    return false;
  }
  LogEnd(block);
  return true;
}

// An empty buffer is refused before any file is opened, so a failed load cannot replace an
// existing file with nothing. Commit is reached only when Open and Write have both succeeded.
bool WinsockFile::SaveTo(const std::string& path) const {
  if (data.empty()) {
    LOG_FAILURE("WinsockFile::SaveTo", "File Buffer is empty, Why are we in here?");
    return false;
  }
  PartFile part;
  return part.Open(path) && part.Write(data.data(), data.size()) && part.Commit();
}

// The size measured at the start is used for the announcement, the reader and the content packet
// alike, so the three agree even if the file changes meanwhile. The packet member holds outgoing
// text and incoming answers in turn: each answer must be examined before the next send overwrites
// it.
bool WinsockFile::Send(platform::SocketHandle socket, bool fold, RemoteNameFunction naming,
                       const std::string& path, const std::string& a, const std::string& b) {
  name = path;
  const int64_t bytes = static_cast<int64_t>(FileSizeOf(path));
  SizedFileReader reader(path, bytes);
  // The fold is taken before anything is sent, so that a file that cannot be read through is
  // reported in place of its name.
  const std::string hash = fold && bytes > 0 && reader.IsOpen() ? reader.Fold() : "";
  // An empty file is treated like one that cannot be read, so this side never announces a size of
  // 0. The failure text takes the place of the name, and the receiver stops there without waiting
  // for a size.
  if (bytes < 1 || bytes > kMaxFileBytes || !reader.IsOpen() || (fold && hash.empty())) {
    if (bytes > kMaxFileBytes) LOG_FAILURE("WinsockFile::Send", "2 GiB or more cannot travel as one packet");
    LOG_FAILURE("WinsockFile::Send", std::string(kLoadFailedName) + ": " + path);
    SendPacketText(socket, kLoadFailedName, packet);
    return false;
  }
  Log("Send: " + path);
  if (!SendPacketText(socket, naming(name, a, b), packet)) {
    LOG_FAILURE("WinsockFile::Send", ExchangeSocketFailure());
    return false;
  }
  const std::string size = Int64ToString(bytes);
  if (!SendPacketText(socket, size, packet)) {
    LOG_FAILURE("WinsockFile::Send", ExchangeSocketFailure());
    return false;
  }
  if (fold) {
    if (!SendPacketText(socket, hash, packet) || !Read(socket, packet, kMaxExchangeAnswerBytes)) {
      LOG_FAILURE("WinsockFile::Send", ExchangeSocketFailure());
      return false;
    }
    // Only the exact text "No" ends the exchange here, and it counts as success; after any other
    // answer the content follows.
    if (TextOf(packet) == "No") {
      Log(path + " " + size + " B has");
      return true;
    }
    Log(path + " " + size + " B needs");
  }
  const std::string file = ShortName(name);
  const std::string block = file + ", " + size + "B";
  LogBegin(block);
  const int64_t start = platform::MonotonicMilliseconds();
  // Tells the two causes of a failed WriteStreamed apart: it turns false only when the file could
  // not deliver its bytes. Without it, a file error would be logged under an unrelated socket
  // error.
  bool read_through = true;
  const bool written = WriteStreamed(
      static_cast<uint32_t>(bytes),
      [&](uint8_t* piece, std::size_t length) { return read_through = reader.Read(piece, length); },
      [socket](const uint8_t* piece, std::size_t length) { return platform::SendSome(socket, piece, length); });
  if (!written) {
    if (read_through) {
      LOG_FAILURE("WinsockFile::Send", ExchangeSocketFailure());
    } else {
      // The packet cannot be finished honestly: hang up our side so that the receiver fails now.
      platform::ShutdownSend(socket);
    }
    LogEnd("Unable to write file");
    return false;
  }
  Log(RateText(static_cast<std::size_t>(bytes), SecondsSince(start)));
  LogEnd(block);
  if (!Read(socket, packet, kMaxExchangeAnswerBytes)) {
    LOG_FAILURE("WinsockFile::Send", ExchangeSocketFailure());
    return false;
  }
  // The receiver says whether it kept the file; anything but its receipt is a failure.
  const std::string answer = TextOf(packet);
  // The 10 characters compared are the whole prefix, its last blank included. A shorter answer or
  // "SAVE FILE FAILED" does not match, so the file counts as not delivered although all its bytes
  // went out.
  if (answer.compare(0, 10, "Got It In ") != 0) {
    LOG_FAILURE("WinsockFile::Send", "the receiver did not keep " + file + ": " + answer);
    return false;
  }
  Log("Send: " + file);
  return true;
}

// Checks run from cheap to costly: name, size, judge, target path, fold, and only then the
// content. Most refusals return without an answer and with the sender's remaining packets unread,
// so after false the connection is not in step for another file.
bool WinsockFile::Recv(platform::SocketHandle socket, bool fold, const std::string& base_folder,
                       const std::string& expected_name, const FileOfferJudge& judge) {
  if (!Read(socket, packet, kMaxExchangeNameBytes)) {
    LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
    return false;
  }
  name = TextOf(packet);
  Log("Receive Name: " + base_folder + "/" + name);
  // Searches for the text anywhere in the name rather than comparing the whole. The sender sends
  // nothing more after it, so reading on for a size would wait in vain.
  if (name.find(kLoadFailedName) != std::string::npos) {
    LOG_FAILURE("WinsockFile::Recv", kLoadFailedName);
    Log("Receiving File ");
    return false;
  }
  // Compares the name exactly as it was sent, before CheckReceivedName has worked on it, so a
  // different spelling of the same path is refused too.
  if (!expected_name.empty() && name != expected_name) {
    LOG_FAILURE("WinsockFile::Recv", "Refused name '" + name + "': not the file asked for (" + expected_name + ")");
    return false;
  }
  const CheckedName checked = CheckReceivedName(name);
  if (!checked.accepted) {
    LOG_FAILURE("WinsockFile::Recv", "Refused name '" + name + "': " + checked.refusal);
    return false;
  }
  if (!Read(socket, packet, kMaxSizeTextBytes)) {
    LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
    Log("Unable to read file size");
    return false;
  }
  int64_t size = 0;
  if (!ReadAnnouncedSize(TextOf(packet), size)) {
    LOG_FAILURE("WinsockFile::Recv", "FILE SIZE ERROR = '" + TextOf(packet) + "'");
    Log("Unable to interpret file size");
    return false;
  }
  Log("Receive Size: " + Int64ToString(size));
  // The judge sees the checked relative name and the announced size, before a target path is
  // worked out. A decline without the fold becomes a refusal, because the sender would then go
  // straight on to the content with no answer in between to stop it.
  const FileOfferDecision decision = judge ? judge(checked.relative, size) : FileOfferDecision{};
  if (decision.answer == FileOfferAnswer::kRefuse || (decision.answer == FileOfferAnswer::kDecline && !fold)) {
    LOG_FAILURE("WinsockFile::Recv", "Refused '" + checked.relative + "' (" + Int64ToString(size) + " B): " +
                                         decision.reason);
    return false;
  }
  // The fold is taken off the stream although its value is not used; left there, it would be read
  // as the name of the next file.
  if (decision.answer == FileOfferAnswer::kDecline) {
    // "No" is the one answer after which the sender sends no content.
    if (!Read(socket, packet, kFoldBytes)) {
      LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
      return false;
    }
    Log("Not taken: " + checked.relative + " (" + Int64ToString(size) + " B): " + decision.reason);
    SendPacketText(socket, "No", packet);
    return true;
  }
  std::string refusal;
  // Comes after the judge's decision, so that a declined or refused file never gets as far as a
  // place under the base folder.
  const std::string target = PlaceReceivedName(base_folder, checked, false, &refusal);
  if (target.empty()) {
    LOG_FAILURE("WinsockFile::Recv", "Refused name '" + name + "': " + refusal);
    return false;
  }
  if (fold) {
    // A link that leads out of the base folder is not ours to compare with.
    const std::string resolved = platform::ResolvedPath(target);
    const std::string resolved_base = platform::ResolvedPath(base_folder);
    // The "/" added to the base keeps a sibling with the same beginning out: with base "/data/in",
    // the path "/data/in/x" matches but "/data/input/x" does not. An empty resolved path never
    // matches.
    const bool ours = !resolved.empty() && resolved.compare(0, resolved_base.size() + 1, resolved_base + "/") == 0;
    if (!Read(socket, packet, kFoldBytes)) {
      LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
      return false;
    }
    // The size is compared first, so that the local file is read through for its fold only when it
    // could be the same. If any test fails the answer is "Yes" and the content is received in
    // full.
    if (ours && size > 0 && static_cast<int64_t>(FileSizeOf(target)) == size &&
        SizedFileReader(target, size).Fold() == TextOf(packet)) {
      Log(checked.relative + " have");
      SendPacketText(socket, "No", packet);
      return true;
    }
    Log(checked.relative + " need");
    SendPacketText(socket, "Yes", packet);
  }
  const std::string file = ShortName(checked.relative);
  const std::string block = file + " " + Int64ToString(size) + " B";
  LogBegin(block);
  const int64_t start = platform::MonotonicMilliseconds();
  // The content goes straight to a temporary file; a file that cannot be written is still read
  // to its end, so that the answer follows it on the connection.
  PartFile part;
  // With a size of 0 no temporary file is opened, and the commit below is skipped as well, since
  // length is then 0.
  const bool opened = size == 0 || part.Open(target);
  uint32_t length = 0;
  // The announced size bounds the content: a longer packet is refused before any of it is read.
  if (!ReadStreamed([socket](uint8_t* piece, std::size_t count) { return platform::ReceiveSome(socket, piece, count); },
                    static_cast<uint32_t>(size), [&part](const uint8_t* piece, std::size_t count) { part.Write(piece, count); },
                    length)) {
    // No answer is sent here: the stream has stopped at an unknown place. The temporary file is
    // not committed, so the target keeps its former content.
    LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
    LogEnd("Unable to read get file");
    return false;
  }
  const double seconds = SecondsSince(start);
  Log(RateText(length, seconds));
  LogEnd(file + " " + Int64ToString(length) + " B");

  bool kept = true;
  // Only a shorter packet can get here, as a longer one was refused above. If 1000 bytes were
  // announced and 900 came as a whole packet, the stream is still in step, so the sender gets the
  // failure answer, but nothing is renamed into place.
  if (static_cast<int64_t>(length) != size) {
    LOG_FAILURE("WinsockFile::Recv", "received " + Int64ToString(length) + " B of the " + Int64ToString(size) +
                                         " B announced: " + name);
    kept = false;
  } else if (length > 0 && !(opened && part.Commit())) {
    LOG_FAILURE("WinsockFile::Recv", "SAVE FILE FAILED: " + name);
    kept = false;
  }
  // The receipt must begin with exactly the prefix that Send compares; changing the wording on one
  // side only would make each delivery look failed.
  const std::string answer = kept ? "Got It In " + DoubleToString(seconds) + " Seconds" : kSaveFailedAnswer;
  // The file may already be in place by now, so false here can also mean that it was stored but
  // the sender could not be told.
  if (!SendPacketText(socket, answer, packet)) {
    LOG_FAILURE("WinsockFile::Recv", ExchangeSocketFailure());
    Log("Unable to write response");
    return false;
  }
  return kept;
}

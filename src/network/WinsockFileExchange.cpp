// The file exchange of WinsockFile: Send, Recv and the buffer's load and save.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <new>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/PacketText.h"
#include "network/ReceivedName.h"
#include "network/SocketErrorName.h"
#include "network/WinsockFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {
constexpr std::size_t kFoldBytes = 64;
constexpr uint32_t kMaxNameBytes = 4096;
constexpr uint32_t kMaxSizeTextBytes = 64;
constexpr uint32_t kMaxAnswerBytes = 256;
constexpr int64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

std::string SocketFailure() { return SocketErrorName(platform::LastSocketError()); }

std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The part after the last separator of either kind.
std::string ShortName(const std::string& path) {
  const std::string::size_type last = path.find_last_of("/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

double SecondsSince(int64_t start_ms) {
  const double seconds = static_cast<double>(platform::MonotonicMilliseconds() - start_ms) / 1000.0;
  return seconds < 0.01 ? 0.01 : seconds;
}

std::string RateText(std::size_t bytes, double seconds) {
  const double kb = static_cast<double>(bytes) / 1024.0;
  return DoubleToString(kb) + " KB in " + DoubleToString(seconds) + " S at " +
         DoubleToString(kb / seconds) + " KB/S";
}

// The whole text is one decimal number from 0 to the largest file; leading digits are enough
// (as "%lld" reads them) when something else follows.
bool ReadAnnouncedSize(const std::string& text, int64_t& size) {
  long long value = 0;
  if (std::sscanf(text.c_str(), "%lld", &value) != 1 || value < 0 || value > kMaxFileBytes) return false;
  size = value;
  return true;
}
}  // namespace

std::string FoldBytes64(const uint8_t* bytes, std::size_t length) {
  std::string fold(kFoldBytes, '\0');
  for (std::size_t i = 0; i < length; ++i) fold[i % kFoldBytes] = static_cast<char>(fold[i % kFoldBytes] ^ bytes[i]);
  return fold;
}

std::string WinsockFile::Hash() const {
  if (data.empty()) {
    LOG_FAILURE("WinsockFile::Hash", "File Buffer is empty, Why Hash an empty file?");
    return "";
  }
  return FoldBytes64(data.data(), data.size());
}

bool WinsockFile::Load(WinsockFile& file, const std::string& path) {
  return file.LoadFrom(path, static_cast<int64_t>(FileSizeOf(path)));
}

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
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) {
    LOG_FAILURE("WinsockFile::LoadFrom", "");
    LogEnd(block + " (File Doesn't Exist)");
    return false;
  }
  const std::size_t got = std::fread(data.data(), 1, data.size(), stream);
  std::fclose(stream);
  if (got != data.size()) {
    // The file shrank since its size was taken: sending zeros in place of its end would hand
    // the peer a damaged copy.
    LOG_FAILURE("WinsockFile::LoadFrom", "file shorter than its size: " + path);
    data.clear();
    LogEnd(block + " (File Changed)");
    return false;
  }
  LogEnd(block);
  return true;
}

bool WinsockFile::SaveTo(const std::string& path) const {
  if (data.empty()) {
    LOG_FAILURE("WinsockFile::SaveTo", "File Buffer is empty, Why are we in here?");
    return false;
  }
  // A fresh temporary name in the target's folder ("x" refuses one that exists), so that a
  // second receiver of the same name, or a crash, never leaves a half-written file in place.
  static std::atomic<uint64_t> counter{0};
  std::string temporary;
  std::FILE* stream = nullptr;
  for (int attempt = 0; attempt < 100 && stream == nullptr; ++attempt) {
    temporary = path + ".part" + UIntToString(static_cast<uint32_t>(platform::MonotonicMilliseconds())) + "-" +
                UIntToString(static_cast<uint32_t>(counter++));
    stream = std::fopen(temporary.c_str(), "wbx");
  }
  if (stream == nullptr) {
    LOG_FAILURE("WinsockFile::SaveTo", "Unable to Open Destination File");
    return false;
  }
  const bool written = std::fwrite(data.data(), 1, data.size(), stream) == data.size();
  const bool closed = std::fclose(stream) == 0;
  if (!written || !closed || !platform::RenameFile(temporary, path)) {
    platform::RemoveFile(temporary);
    LOG_FAILURE("WinsockFile::SaveTo", "Unable to write the file: " + path);
    return false;
  }
  return true;
}

bool WinsockFile::Send(platform::SocketHandle socket, bool fold, RemoteNameFunction naming,
                       const std::string& path, const std::string& a, const std::string& b) {
  name = path;
  if (!Load(*this, path)) {
    LOG_FAILURE("WinsockFile::Send", std::string(kLoadFailedName) + ": " + path);
    SendPacketText(socket, kLoadFailedName, packet);
    return false;
  }
  Log("Send: " + path);
  if (!SendPacketText(socket, naming(name, a, b), packet)) {
    LOG_FAILURE("WinsockFile::Send", SocketFailure());
    return false;
  }
  const std::string size = Int64ToString(static_cast<int64_t>(data.size()));
  if (!SendPacketText(socket, size, packet)) {
    LOG_FAILURE("WinsockFile::Send", SocketFailure());
    return false;
  }
  if (fold) {
    if (!SendPacketText(socket, Hash(), packet) || !Read(socket, packet, kMaxAnswerBytes)) {
      LOG_FAILURE("WinsockFile::Send", SocketFailure());
      return false;
    }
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
  if (!WinsockFile::Write(data.data(), static_cast<uint32_t>(data.size()), socket)) {
    LOG_FAILURE("WinsockFile::Send", SocketFailure());
    LogEnd("Unable to write file");
    return false;
  }
  Log(RateText(data.size(), SecondsSince(start)));
  LogEnd(block);
  if (!Read(socket, packet, kMaxAnswerBytes)) {
    LOG_FAILURE("WinsockFile::Send", SocketFailure());
    return false;
  }
  // The receiver says whether it kept the file; anything but its receipt is a failure.
  const std::string answer = TextOf(packet);
  if (answer.compare(0, 10, "Got It In ") != 0) {
    LOG_FAILURE("WinsockFile::Send", "the receiver did not keep " + file + ": " + answer);
    return false;
  }
  Log("Send: " + file);
  return true;
}

bool WinsockFile::Recv(platform::SocketHandle socket, bool fold, const std::string& base_folder,
                       const std::string& expected_name) {
  if (!Read(socket, packet, kMaxNameBytes)) {
    LOG_FAILURE("WinsockFile::Recv", SocketFailure());
    return false;
  }
  name = TextOf(packet);
  Log("Receive Name: " + base_folder + "/" + name);
  if (name.find(kLoadFailedName) != std::string::npos) {
    LOG_FAILURE("WinsockFile::Recv", kLoadFailedName);
    Log("Receiving File ");
    return false;
  }
  if (!expected_name.empty() && name != expected_name) {
    LOG_FAILURE("WinsockFile::Recv", "Refused name '" + name + "': not the file asked for (" + expected_name + ")");
    return false;
  }
  const CheckedName checked = CheckReceivedName(name);
  std::string refusal;
  const std::string target = PlaceReceivedName(base_folder, checked, false, &refusal);
  if (target.empty()) {
    LOG_FAILURE("WinsockFile::Recv", "Refused name '" + name + "': " + refusal);
    return false;
  }
  if (!Read(socket, packet, kMaxSizeTextBytes)) {
    LOG_FAILURE("WinsockFile::Recv", SocketFailure());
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
  if (fold) {
    WinsockFile local;
    // A link that leads out of the base folder is not ours to compare with.
    const std::string resolved = platform::ResolvedPath(target);
    const std::string resolved_base = platform::ResolvedPath(base_folder);
    const bool ours = !resolved.empty() && resolved.compare(0, resolved_base.size() + 1, resolved_base + "/") == 0;
    const bool loaded = ours && Load(local, target);
    if (!Read(socket, packet, kFoldBytes)) {
      LOG_FAILURE("WinsockFile::Recv", SocketFailure());
      return false;
    }
    if (loaded && static_cast<int64_t>(local.data.size()) == size && local.Hash() == TextOf(packet)) {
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
  // The announced size bounds the content: a longer packet is refused before it is allocated.
  if (!Read(socket, packet, static_cast<uint32_t>(size))) {
    LOG_FAILURE("WinsockFile::Recv", SocketFailure());
    LogEnd("Unable to read get file");
    return false;
  }
  const double seconds = SecondsSince(start);
  data.swap(packet);
  Log(RateText(data.size(), seconds));
  LogEnd(file + " " + Int64ToString(static_cast<int64_t>(data.size())) + " B");

  bool kept = true;
  if (static_cast<int64_t>(data.size()) != size) {
    LOG_FAILURE("WinsockFile::Recv", "received " + Int64ToString(static_cast<int64_t>(data.size())) +
                                         " B of the " + Int64ToString(size) + " B announced: " + name);
    kept = false;
  } else if (!data.empty() && !SaveTo(target)) {
    LOG_FAILURE("WinsockFile::Recv", "SAVE FILE FAILED: " + name);
    kept = false;
  }
  const std::string answer = kept ? "Got It In " + DoubleToString(seconds) + " Seconds" : kSaveFailedAnswer;
  if (!SendPacketText(socket, answer, packet)) {
    LOG_FAILURE("WinsockFile::Recv", SocketFailure());
    Log("Unable to write response");
    return false;
  }
  return kept;
}

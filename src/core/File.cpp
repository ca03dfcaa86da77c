/*
 * Holds a whole file in memory as a byte vector with one position that reads and writes share and
 * move on. Load replaces the content and starts at 0, while Save writes all of it wherever the
 * position stands. DecryptRemaining works from the position to the end with the process-wide
 * keystream, so that keystream must already stand at the matching byte of the stream.
 */
#include "core/File.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/Encryptor.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "platform/FileSystem.h"

const char* BufferResultName(BufferResult result) {
  switch (result) {
    case BufferResult::Success: return "";
    case BufferResult::OutOfMemory: return "BufferOutOfMemory";
    case BufferResult::EndOfBuffer: return "BufferEndOfBuffer";
    case BufferResult::NoData: return "BufferNoData";
    case BufferResult::CopyFailed: return "BufferCopyFailed";
    case BufferResult::FileOpenFailed: return "BufferFileOpenFailed";
  }
  return "";
}

namespace {
// Grows (or cuts) the vector to exactly size bytes; false when the memory cannot be had.
bool TryResize(std::vector<uint8_t>& buffer, uint64_t size) {
  if (size > UINT32_MAX) return false;  // positions are 32-bit
  try {
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Built byte by byte, so neither the machine's byte order nor the alignment of the pointer
// matters: 10 00 00 00 in hex gives 16.
uint32_t FileLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
}  // namespace

File::~File() = default;

void File::Clear() {
  buffer_.clear();
  position_ = 0;
}

BufferResult File::Get(uint32_t n, void* destination) {
  if (buffer_.empty()) {
    LOG_FAILURE("File::Get", BufferResultName(BufferResult::NoData));
    return BufferResult::NoData;
  }
  // Compared by subtraction because position_ + n could wrap in 32 bits. This relies on position_
  // not lying beyond the end.
  if (n > Size() - position_) {
    LOG_FAILURE("File::Get", BufferResultName(BufferResult::EndOfBuffer));
    return BufferResult::EndOfBuffer;
  }
  if (n > 0) std::memcpy(destination, buffer_.data() + position_, n);
  position_ += n;
  return BufferResult::Success;
}

// Overwrites in place and grows the vector only for what reaches past its end: with 10 bytes held
// and position 8, writing 4 replaces two, adds two and leaves the position at 12. If the memory
// cannot be had, content and position stay as they were.
BufferResult File::Put(const void* source, uint32_t n) {
  const uint64_t end = static_cast<uint64_t>(position_) + n;
  if (end > buffer_.size() && !TryResize(buffer_, end)) {
    LOG_FAILURE("File::Put", BufferResultName(BufferResult::OutOfMemory));
    return BufferResult::OutOfMemory;
  }
  if (n > 0) std::memcpy(buffer_.data() + position_, source, n);
  position_ += n;
  return BufferResult::Success;
}

BufferResult File::GetString(std::string& text) {
  // The end of the data is reported here without a log line, unlike in Get.
  if (position_ >= Size()) return BufferResult::EndOfBuffer;
  const uint32_t start = position_;
  uint8_t fields[8];
  BufferResult result = Get(sizeof fields, fields);
  if (result != BufferResult::Success) return result;
  const uint32_t block_size = FileLittleEndian32(fields);
  const uint32_t text_length = FileLittleEndian32(fields + 4);
  if (block_size > kMaxLengthPrefixedBlock) return BufferResult::CopyFailed;
  if (block_size > Size() - position_) {
    // A record cut short is no record: report it and leave everything as it was.
    LOG_FAILURE("File::Get", BufferResultName(BufferResult::EndOfBuffer));
    position_ = start;
    return BufferResult::EndOfBuffer;
  }
  const uint8_t* block = buffer_.data() + position_;
  // The text is cut to the block, but the position passes the whole block: with block size 16 and
  // text length 5, the text gets 5 bytes and the position moves 8 + 16 = 24.
  text.assign(reinterpret_cast<const char*>(block), text_length < block_size ? text_length : block_size);
  position_ += block_size;
  return BufferResult::Success;
}

BufferResult File::Load(const std::string& path) {
  // Cleared before anything can fail, so a failed load leaves an empty buffer and not the previous
  // file's bytes.
  Clear();
  const uint64_t size = FileSizeOf(path);
  if (size == 0) {
    Log(BufferResultName(BufferResult::NoData));
    return BufferResult::NoData;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    Log(BufferResultName(BufferResult::FileOpenFailed));
    return BufferResult::FileOpenFailed;
  }
  if (!TryResize(buffer_, size)) {
    std::fclose(in);
    Log(BufferResultName(BufferResult::OutOfMemory));
    return BufferResult::OutOfMemory;
  }
  // The file may have shrunk since its size was read: keep what is there.
  buffer_.resize(std::fread(buffer_.data(), 1, buffer_.size(), in));
  std::fclose(in);
  if (buffer_.empty()) {
    Log(BufferResultName(BufferResult::NoData));
    return BufferResult::NoData;
  }
  return BufferResult::Success;
}

BufferResult File::Save(const std::string& path, std::string* problem) const {
  FileReplacement out(path);
  out.Write(buffer_.data(), buffer_.size());
  const std::string reason = out.Commit();
  // Also set on success, to the empty reason, so the caller's string holds no older message.
  if (problem != nullptr) *problem = reason;
  if (reason.empty()) return BufferResult::Success;
  // Tells a missing folder from other failures: the first returns FileOpenFailed without logging,
  // the rest are logged with their reason. A path without a slash counts as having its folder.
  const bool folder_there = path.find('/') == std::string::npos ||
                           platform::ExaminePath(DirectoryOf(path)).kind == platform::PathKind::kFolder;
  if (!folder_there) return BufferResult::FileOpenFailed;
  LOG_FAILURE("File::Save",
              std::string(BufferResultName(BufferResult::CopyFailed)) + ": " + path + ": " + reason);
  return BufferResult::CopyFailed;
}

// The position stays where it is while the keystream moves on by the bytes covered, so a second
// call would XOR with later keystream bytes and not undo the first.
void File::DecryptRemaining() {
  if (position_ >= Size()) {
    Log("Decrypt: Position beyond stream");
    return;
  }
  // Decrypt takes a signed count; files above 2 GiB do not occur, but go in pieces to be exact.
  for (uint32_t at = position_; at < Size();) {
    const uint32_t piece = Size() - at < 0x40000000u ? Size() - at : 0x40000000u;
    Encryptor::Decrypt(buffer_.data() + at, static_cast<int32_t>(piece));
    at += piece;
  }
}

/*
 * Buffers stream output in a 64 KiB block and passes it to a FileReplacement when the block is
 * full, on a flush and at Commit, which drains the last bytes before the file is put in place.
 */
#include "core/ReplacementStream.h"

namespace {
// Large enough that the writes of a big file cost no more than an ofstream's.
constexpr std::size_t kBufferBytes = 1 << 16;
}  // namespace

ReplacementStream::Buffer::Buffer(FileReplacement& out) : out_(out), space_(kBufferBytes) {
  setp(space_.data(), space_.data() + space_.size());
}

bool ReplacementStream::Buffer::Drain() {
  const std::size_t held = static_cast<std::size_t>(pptr() - pbase());
  // The write position returns to the start even if the write fails; the bytes themselves stay in
  // space_ for the call below.
  setp(space_.data(), space_.data() + space_.size());
  return out_.Write(space_.data(), held);
}

ReplacementStream::Buffer::int_type ReplacementStream::Buffer::overflow(int_type byte) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

std::streamsize ReplacementStream::Buffer::xsputn(const char* bytes, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    traits_type::copy(pptr(), bytes, size);
    pbump(static_cast<int>(count));
    return count;
  }
  // A large piece goes straight through rather than in buffer-sized steps.
  if (!Drain() || !out_.Write(bytes, size)) return 0;
  return count;
}

// The base starts without a buffer because buffer_ is not constructed yet; rdbuf then attaches it
// and clears the error state the null buffer set.
ReplacementStream::ReplacementStream(const std::string& path)
    : std::ostream(nullptr), replacement_(path), buffer_(replacement_) {
  rdbuf(&buffer_);
}

std::string ReplacementStream::Commit() {
  if (!buffer_.Drain()) setstate(std::ios::badbit);
  return replacement_.Commit();
}

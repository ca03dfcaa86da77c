/*
 * Reads a file while counting position_ against the size given at construction. Read and Fold
 * share that one position: Fold rewinds, goes through Read to the end and rewinds again, so a call
 * between two reads makes the next one start over.
 */
#include "network/SizedFileReader.h"

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "network/Fold64.h"

namespace {
constexpr std::size_t kFoldPieceBytes = 1 << 20;
}  // namespace

SizedFileReader::SizedFileReader(const std::string& path, int64_t size)
    : path_(path), size_(size), stream_(std::fopen(path.c_str(), "rb")) {}

SizedFileReader::~SizedFileReader() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool SizedFileReader::Read(uint8_t* data, std::size_t length) {
  // Refused before anything is read: with size 100 and position 90, a length of 20 fails and the
  // position stays at 90.
  if (stream_ == nullptr || static_cast<int64_t>(length) > size_ - position_) return false;
  const std::size_t got = std::fread(data, 1, length, stream_);
  position_ += static_cast<int64_t>(got);
  if (got != length) {
    // The file shrank since its size was taken: zeros in place of its end would hand the peer
    // a damaged copy.
    LOG_FAILURE("SizedFileReader::Read", "file shorter than its size: " + path_);
    return false;
  }
  return true;
}

std::string SizedFileReader::Fold() {
  if (stream_ == nullptr || std::fseek(stream_, 0, SEEK_SET) != 0) return "";
  position_ = 0;
  Fold64 fold;
  // With size 0 the buffer is empty and the loop is skipped, giving the fold of no bytes.
  std::vector<uint8_t> piece(static_cast<std::size_t>(std::min<int64_t>(size_, kFoldPieceBytes)));
  while (position_ < size_) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<int64_t>(size_ - position_, kFoldPieceBytes));
    if (!Read(piece.data(), count)) return "";
    fold.Add(piece.data(), count);
  }
  if (std::fseek(stream_, 0, SEEK_SET) != 0) return "";
  position_ = 0;
  return fold.Text();
}

// network/Fold64.h
// The fold of a file's bytes: byte i is folded by exclusive or into byte i mod 64 of the result
// (64 bytes, zeros included). A damage and identity check between two copies of a file, not a
// digest. Built piece by piece, so that a file is folded while it streams; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Fold64 {
 public:
  static constexpr std::size_t kBytes = 64;

  // Folds the next bytes in, continuing where the previous call ended.
  void Add(const uint8_t* bytes, std::size_t length);
  // The 64-byte fold of everything added so far.
  std::string Text() const;

 private:
  uint8_t fold_[kBytes] = {};
  std::size_t position_ = 0;  // index of the next byte modulo 64
};

// The fold of bytes taken whole.
std::string FoldBytes64(const uint8_t* bytes, std::size_t length);

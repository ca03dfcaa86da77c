// core/ReplacementStream.h
// A std::ostream over a FileReplacement (core/ReplaceFile.h), for writers of kept files that speak
// to streams (the scan cache): the bytes go to the replacement's temporary through a buffer of
// its own, and Commit puts the whole file in place. A stream that was not committed leaves the
// target as it was. One owner, one thread.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/ReplaceFile.h"

class ReplacementStream : public std::ostream {
 public:
  explicit ReplacementStream(const std::string& path);

  // Writes what the buffer holds, then FileReplacement::Commit: "" when the target now holds
  // every byte written, else why not (also when a write failed before).
  std::string Commit();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(FileReplacement& out);
    bool Drain();

   protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override { return Drain() ? 0 : -1; }

   private:
    FileReplacement& out_;
    std::vector<char> space_;
  };

  FileReplacement replacement_;
  Buffer buffer_;
};

// network/PartFile.h
// A file being received: written under a fresh temporary name in its target's folder and renamed
// into place only when complete, so that a failed exchange, a second receiver of the same name or
// a crash never leaves a half-written file under the target's name. Abandoned (not committed),
// its temporary is removed. Owns the open file; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the temporary beside target; false (logged) when it cannot.
  bool Open(const std::string& target);
  // Appends bytes; after a failed write every later call fails too and Commit refuses.
  bool Write(const uint8_t* data, std::size_t length);
  // Closes the temporary and renames it to the target; false (logged, temporary removed) when
  // it was not opened, a write failed, or the rename fails.
  bool Commit();

 private:
  void Abandon();

  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool failed_ = false;
};

// support/ScopedBaseFolder.h
// Makes a folder the working directory and the program's base folder (GetWorkingDirectory) while
// it lives; the previous working directory and base folder come back afterwards. One thread.
#pragma once

#include <filesystem>
#include <string>

#include "core/FileHelpers.h"

class ScopedBaseFolder {
 public:
  explicit ScopedBaseFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
    GetWorkingDirectory();
  }
  ~ScopedBaseFolder() {
    std::filesystem::current_path(before_);
    GetWorkingDirectory();
  }
  ScopedBaseFolder(const ScopedBaseFolder&) = delete;
  ScopedBaseFolder& operator=(const ScopedBaseFolder&) = delete;

 private:
  std::filesystem::path before_;
};

// support/TempFolder.h
// A fresh, empty folder under the system's temporary folder for one test, removed with all it
// holds when the object goes. Paths use "/"; Path() has no trailing "/". One thread at a time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      const std::filesystem::path candidate = base / ("vexa-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate.string();
        return;
      }
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The absolute path of a name inside the folder.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (and the folders it needs) holding the given bytes.
  void WriteFile(const std::string& relative, const std::string& content = "") const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << file;
  }
  void MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(path_) / relative);
  }

 private:
  std::string path_;
};

// The whole content of a file, "" when it cannot be read. Copied in one piece, not a character at
// a time: the program tests read the program's growing log this way every few milliseconds.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every path under the folder (files and folders, recursively), relative to it.
inline std::set<std::string> RelativePathsUnder(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    paths.insert(std::filesystem::relative(entry.path(), folder).string());
  return paths;
}

// support/SmallFileSystem.h
// A file system of a few kilobytes of its own (a tmpfs mounted on a fresh temporary folder), for
// tests of what happens when the disk is full: Fill() takes every free byte. Mounting needs root,
// which the tests' machines have; elsewhere the test that makes one is skipped with the reason.
// Unmounted, with all it holds, when the object goes. One thread at a time.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      why_not_ = std::string("cannot mount a small file system: ") + std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_not_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string operator/(const std::string& relative) const { return folder_ / relative; }
  void WriteFile(const std::string& relative, const std::string& content = "") const {
    folder_.WriteFile(relative, content);
  }
  void MakeFolder(const std::string& relative) const { folder_.MakeFolder(relative); }

  // Writes a filler file until the file system has no byte left.
  void Fill() const {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    filler.clear();
    for (char byte = 'f'; filler.put(byte) && filler.flush();) {
    }
  }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string why_not_;
};

// Skips the test where no small file system can be made.
#define VEXA_SKIP_UNLESS_MOUNTED(file_system) \
  if (!(file_system).Mounted()) GTEST_SKIP() << (file_system).WhyNot()

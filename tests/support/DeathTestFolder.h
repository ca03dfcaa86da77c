// support/DeathTestFolder.h
// A temporary folder shared by a test and the death-test child that gtest starts for it. With the
// "threadsafe" death-test style the child re-runs the test from its start in a new process; it finds
// the parent's folder in the environment instead of making one of its own, so files the child
// writes before it dies are there for the parent to check. One per test; main thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/TempFolder.h"

class DeathTestFolder {
 public:
  DeathTestFolder() {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    if (const char* inherited = std::getenv(kVariable)) {
      path_ = inherited;
    } else {
      folder_ = std::make_unique<TempFolder>();
      path_ = folder_->Path();
      setenv(kVariable, path_.c_str(), 1);
    }
  }
  ~DeathTestFolder() {
    if (folder_) unsetenv(kVariable);
  }
  DeathTestFolder(const DeathTestFolder&) = delete;
  DeathTestFolder& operator=(const DeathTestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  static constexpr const char* kVariable = "VEXA_DEATH_TEST_FOLDER";
  std::unique_ptr<TempFolder> folder_;
  std::string path_;
};

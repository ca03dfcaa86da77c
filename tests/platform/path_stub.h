// Helper programs for the tests: a folder put in front of PATH for the life of the object, into
// which tests write stub scripts standing in for xdg-open or zenity.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/TempFolder.h"

class PathStubs {
 public:
  // only_stubs: PATH holds the stub folder alone, so no real helper program is found.
  explicit PathStubs(bool only_stubs = false) {
    const char* path = std::getenv("PATH");
    saved_ = path != nullptr ? path : "";
    const std::string value = only_stubs ? folder_.Path() : folder_.Path() + ":" + saved_;
    setenv("PATH", value.c_str(), 1);
  }
  ~PathStubs() { setenv("PATH", saved_.c_str(), 1); }
  PathStubs(const PathStubs&) = delete;
  PathStubs& operator=(const PathStubs&) = delete;

  // Writes an executable shell script of that name.
  void AddScript(const std::string& name, const std::string& body) const {
    folder_.WriteFile(name, "#!/bin/sh\n" + body);
    ::chmod((folder_ / name).c_str(), 0755);
  }
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string saved_;
};

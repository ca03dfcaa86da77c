/*
 * Points the standard error descriptor at a temporary file and keeps a duplicate of the old one to
 * put back; Text reads the file by its path.
 */
#include "StandardErrorCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

StandardErrorCapture::StandardErrorCapture() {
  char path[] = "/tmp/vexa-stderr-XXXXXX";
  const int file = ::mkstemp(path);
  if (file < 0) return;
  path_ = path;
  // Text buffered before the capture still goes to the old target.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
}

StandardErrorCapture::~StandardErrorCapture() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  std::remove(path_.c_str());
}

std::string StandardErrorCapture::Text() const {
  std::fflush(stderr);
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// dicom/kit/StandardErrorCapture.h
// Sends what the process writes to standard error into a temporary file while it lives, so that a
// test can count what the receiver wrote there; the console gets standard error back after.
// One at a time per process.
#pragma once

#include <cstddef>
#include <string>

class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();  // restores standard error
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // What was written so far.
  std::string Text() const;

 private:
  std::string path_;
  int saved_ = -1;
};

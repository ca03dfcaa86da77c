// gui/FolderBrowseRequest.h
// A folder dialog that a form keeps for the whole run; the form runs it on a detached thread of
// its own. When the user picks a folder, the request stores it and calls the form back on that
// thread. The chooser is the platform's (platform/FileChooser.h), with its own title.
// Ownership: the form owns the request (for the whole run). Threads: one run at a time (callers
// test Busy first); Busy and Chosen may be read from any thread; the result is written by the run
// before the callback and read afterwards.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class FolderBrowseRequest {
 public:
  using Callback = std::function<void(std::string folder)>;
  explicit FolderBrowseRequest(Callback callback = nullptr);
  FolderBrowseRequest(const FolderBrowseRequest&) = delete;
  FolderBrowseRequest& operator=(const FolderBrowseRequest&) = delete;

  // Runs the chooser on the calling thread and returns 0.
  int Run();

  bool Busy() const { return busy_.load(); }
  bool Chosen() const { return chosen_.load(); }
  // The folder chosen last; "" until then.
  const std::string& Result() const { return result_; }

 private:
  Callback callback_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> chosen_{false};
  std::string result_;
};

// gui/FileDialogRequest.h
// An open or save dialog that a form keeps for the whole run and runs on a detached worker thread,
// so the GL thread never waits on a chooser. When the user picks a path, the request stores it and
// calls the form back on that worker. The chooser is the platform's (platform/FileChooser.h).
// Ownership: the form owns the request; workers use it by reference, so it must outlive them (it
// lives as long as its form, that is the whole run).
// Threads: the setters and TakeResult take the request's lock, which a run holds from before the
// chooser opens until after the callback: a setter called meanwhile waits. Busy and Chosen may be
// read without the lock. The callback runs on the worker; it takes the locks of whatever it changes
// and hands GL work to the shared context it runs in or to the GL task queue.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/LazyLock.h"
#include "platform/FileChooser.h"

class FileDialogRequest {
 public:
  using Callback = std::function<void(std::string path)>;
  // A request without a callback only stores the chosen path.
  explicit FileDialogRequest(Callback callback = nullptr);
  FileDialogRequest(const FileDialogRequest&) = delete;
  FileDialogRequest& operator=(const FileDialogRequest&) = delete;
  ~FileDialogRequest();

  // "" (the default) lets the chooser show its own title.
  void SetTitle(const std::string& title);
  // Pairs of description and patterns, each ended by a zero character, the list ended by one more
  // ("All Files (*.*)\0*.*\0\0" by default); pass the text with its length so the zeros stay.
  void SetFilter(const std::string& filter);
  // The folder the chooser starts in while no path has been chosen; "/" by default.
  void SetInitialDirectory(const std::string& folder);

  // Run the chooser on the calling thread (a worker) and return 0.
  int RunOpen();
  int RunSave();

  // The path chosen last; "" until then.
  std::string TakeResult();
  bool Busy() const { return busy_.load(); }
  bool Chosen() const { return chosen_.load(); }

  static constexpr std::size_t kMaxPathLength = 2600;

 private:
  int Run(platform::ChooserKind kind);

  LazyLock lock_;
  std::string file_name_;  // the last chosen path; shown again by the next dialog
  std::string title_;
  std::string filter_;
  std::string initial_directory_;
  std::string result_;
  Callback callback_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> chosen_{false};
};

// Start a detached worker that runs the request's open or save dialog, and return at once. When
// the calling thread has a current GL context, the worker runs in a second context of the main
// window that shares lists and textures with it; the worker flushes and finishes GL before it
// deletes that context, so what the callback made is complete for the main context.
void RunOpenDialogAsync(FileDialogRequest& request);
void RunSaveDialogAsync(FileDialogRequest& request);

// The (description, patterns) pairs of a filter text in the format SetFilter takes.
std::vector<std::pair<std::string, std::string>> ParseDialogFilter(const std::string& filter);

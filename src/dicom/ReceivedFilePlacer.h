// dicom/ReceivedFilePlacer.h
// Gives complete, checked received objects their names (group commit): the receiving threads hand
// over temporary files and go on at once; one placer thread takes every file waiting at that
// moment, writes them through to the disk together (one sync of the file system for several, a
// sync of the file for one), renames each into place, syncs the folder, which holds the names,
// and reports them. A reader never sees half a file, a name is never given to a file a crash
// could leave short, and a name reported survives a power cut.
//
// Owned by the DICOM receiver. Start and Stop on the owner's thread; Add from any thread between
// them; the report runs on the placer's thread, one file at a time. A report may drop the last
// reference to the owner, whose destructor then stops the placer from the placer's own thread:
// that thread is let go and ends as soon as the report returns, reporting nothing more.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"

class ReceivedFilePlacer {
 public:
  // Arguments: the file's name in place, and whether it has it (false: it could not be written
  // and its temporary file is gone).
  using Report = std::function<void(const std::string& path, bool placed)>;
  // What Stop does with the files still waiting.
  enum class Waiting { kPlace, kDiscard };

  // The disk calls the placer makes, each true when it worked; a test may watch them.
  struct Disk {
    std::function<bool(const std::string& path)> sync_file = platform::SyncFile;  // or a folder
    std::function<bool(const std::string& path)> sync_file_system = platform::SyncFileSystem;
    std::function<bool(const std::string& from, const std::string& to)> rename = platform::RenameFile;
  };

  explicit ReceivedFilePlacer(Report report);
  ReceivedFilePlacer(Report report, Disk disk);
  ~ReceivedFilePlacer();  // Stop(Waiting::kDiscard)
  ReceivedFilePlacer(const ReceivedFilePlacer&) = delete;
  ReceivedFilePlacer& operator=(const ReceivedFilePlacer&) = delete;

  // Starts the placer's thread for files of the folder (it syncs the folder's file system).
  // Idle when running.
  void Start(const std::string& folder);
  // Takes over the temporary file, which is to be named path (both in the folder); the last of
  // several files for one name wins. Only while running.
  void Add(const std::string& temporary_path, const std::string& path);
  // The file holding the latest content handed over for path: the temporary file of the last one
  // still waiting for that name, else path itself (which the placer may give it any moment).
  std::string Latest(const std::string& path);
  // Places (or deletes, without a report) the files waiting, then joins the thread. No temporary
  // file handed over is left. Idle when not running.
  void Stop(Waiting waiting);

 private:
  struct Pending {
    std::string temporary_path;
    std::string path;
  };
  // What the thread works on: kept alive by the thread too, so that a thread let go by a Stop
  // from its own report can still finish.
  struct State {
    Report report;
    Disk disk;
    std::string folder;
    std::mutex mutex;  // guards the members below
    std::condition_variable wake;
    std::vector<Pending> waiting;
    bool stopping = false;
    bool discard = false;
  };

  static void Run(const std::shared_ptr<State>& state);
  static void Place(State& state, const std::vector<Pending>& batch);

  const Report report_;
  const Disk disk_;
  std::shared_ptr<State> state_;  // set while running
  std::thread thread_;
};

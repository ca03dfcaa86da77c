// dicom/ReceivedFilePlacer.h
// Gives complete, checked received objects their names (group commit): the receiving threads hand
// over temporary files and go on at once; one placer thread takes every file waiting at that
// moment, writes them through to the disk together (one sync of the file system for several, a
// sync of the file for one), then renames each into place and reports it. A reader never sees
// half a file, and a name is never given to a file a crash could leave short.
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

class ReceivedFilePlacer {
 public:
  // Arguments: the file's name in place, and whether it has it (false: it could not be written
  // and its temporary file is gone).
  using Report = std::function<void(const std::string& path, bool placed)>;
  // What Stop does with the files still waiting.
  enum class Waiting { kPlace, kDiscard };

  explicit ReceivedFilePlacer(Report report);
  ~ReceivedFilePlacer();  // Stop(Waiting::kDiscard)
  ReceivedFilePlacer(const ReceivedFilePlacer&) = delete;
  ReceivedFilePlacer& operator=(const ReceivedFilePlacer&) = delete;

  // Starts the placer's thread for files of the folder (it syncs the folder's file system).
  // Idle when running.
  void Start(const std::string& folder);
  // Takes over the temporary file, which is to be named path (both in the folder); the last of
  // several files for one name wins. Only while running.
  void Add(const std::string& temporary_path, const std::string& path);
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
  std::shared_ptr<State> state_;  // set while running
  std::thread thread_;
};

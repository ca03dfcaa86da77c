// What the placer asks of the disk, in order: a received object's name is reported only once the
// folder that holds it is written through.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "dicom/ReceivedFilePlacer.h"

namespace {
// Records each disk call and report as one line, and does nothing to the disk.
class DiskJournal {
 public:
  ReceivedFilePlacer::Disk Disk() {
    ReceivedFilePlacer::Disk disk;
    disk.sync_file = [this](const std::string& path) { return Note("sync " + path); };
    disk.sync_file_system = [this](const std::string& path) { return Note("syncfs " + path); };
    disk.rename = [this](const std::string& from, const std::string& to) {
      return Note("rename " + from + " " + to);
    };
    return disk;
  }
  ReceivedFilePlacer::Report Report() {
    return [this](const std::string& path, bool placed) {
      Note(std::string(placed ? "placed " : "lost ") + path);
    };
  }
  // Waits at most 10 s for the lines to number count.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    noted_.wait_for(hold, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
    return lines_;
  }

 private:
  bool Note(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back(line);
    noted_.notify_all();
    return true;
  }
  std::mutex mutex_;
  std::condition_variable noted_;
  std::vector<std::string> lines_;
};
}  // namespace

// The folder was not synced after the rename: a power cut could lose the name of an object whose
// sender had been answered. Now the folder is synced after the renames and before the report.
TEST(ReceivedFilePlacer, SyncsTheFolderAfterTheRenameAndBeforeTheReport) {
  DiskJournal journal;
  ReceivedFilePlacer placer(journal.Report(), journal.Disk());
  placer.Start("/scratch");
  placer.Add("/scratch/incoming.1.part", "/scratch/A.dcm");
  const std::vector<std::string> expected = {"sync /scratch/incoming.1.part",
                                             "rename /scratch/incoming.1.part /scratch/A.dcm",
                                             "sync /scratch", "placed /scratch/A.dcm"};
  EXPECT_EQ(journal.WaitFor(expected.size()), expected);
  placer.Stop(ReceivedFilePlacer::Waiting::kPlace);
}

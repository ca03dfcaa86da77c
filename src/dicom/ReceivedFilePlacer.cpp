#include "dicom/ReceivedFilePlacer.h"

#include <utility>

#include "platform/FileSystem.h"

ReceivedFilePlacer::ReceivedFilePlacer(Report report) : report_(std::move(report)) {}

ReceivedFilePlacer::~ReceivedFilePlacer() { Stop(Waiting::kDiscard); }

void ReceivedFilePlacer::Start(const std::string& folder) {
  if (thread_.joinable()) return;
  folder_ = folder;
  stopping_ = false;
  discard_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ReceivedFilePlacer::Add(const std::string& temporary_path, const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    waiting_.push_back({temporary_path, path});
  }
  wake_.notify_one();
}

void ReceivedFilePlacer::Stop(Waiting waiting) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    discard_ = waiting == Waiting::kDiscard;
  }
  wake_.notify_one();
  thread_.join();
}

void ReceivedFilePlacer::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    if (discard_) {
      for (const Pending& pending : waiting_) platform::RemoveFile(pending.temporary_path);
      waiting_.clear();
    }
    if (waiting_.empty()) {
      if (stopping_) return;
      continue;
    }
    std::vector<Pending> batch;
    batch.swap(waiting_);
    hold.unlock();
    Place(batch);
    hold.lock();
  }
}

void ReceivedFilePlacer::Place(const std::vector<Pending>& batch) {
  // One sync of the file system costs about what one sync of a file does, so several files share
  // it; a single file is synced alone, which does not wait for other programs' writes.
  const bool all_synced = batch.size() > 1 && platform::SyncFileSystem(folder_);
  for (const Pending& pending : batch) {
    const bool placed = (all_synced || platform::SyncFile(pending.temporary_path)) &&
                        platform::RenameFile(pending.temporary_path, pending.path);
    if (!placed) platform::RemoveFile(pending.temporary_path);
    report_(pending.path, placed);
  }
}

/*
 * Moves batches of finished temporary files to their final names on a background thread. Add
 * appends to a queue under the mutex and signals; Run swaps the whole queue out and hands it to
 * Place with the mutex released, so files that arrive during a slow sync gather into the next
 * batch. Start creates the state that the callers and the thread share, and Stop sets its flags,
 * wakes the thread and lets go of it.
 */
#include "dicom/ReceivedFilePlacer.h"

#include <charconv>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/Log.h"
#include "platform/FileSystem.h"

ReceivedFilePlacer::ReceivedFilePlacer(Report report) : ReceivedFilePlacer(std::move(report), Disk()) {}

ReceivedFilePlacer::ReceivedFilePlacer(Report report, Disk disk)
    : report_(std::move(report)), disk_(std::move(disk)) {}

ReceivedFilePlacer::~ReceivedFilePlacer() { Stop(Waiting::kDiscard); }

void ReceivedFilePlacer::Start(const std::string& folder) {
  if (thread_.joinable()) return;
  // Each run gets a new State, so its flags begin false and a detached thread of an earlier run
  // keeps its own. The thread captures this pointer and not the placer, which it may outlive.
  state_ = std::make_shared<State>();
  state_->report = report_;
  state_->disk = disk_;
  state_->folder = folder;
  thread_ = std::thread([state = state_] { Run(state); });
}

void ReceivedFilePlacer::Add(const std::string& temporary_path, const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->waiting.push_back({temporary_path, path});
  }
  state_->wake.notify_one();
}

std::string ReceivedFilePlacer::Latest(const std::string& path) {
  if (state_ == nullptr) return path;
  std::lock_guard<std::mutex> hold(state_->mutex);
  // Searched from the back because the newest file for a name is queued last.
  for (auto pending = state_->waiting.rbegin(); pending != state_->waiting.rend(); ++pending)
    if (pending->path == path) return pending->temporary_path;
  return path;
}

void ReceivedFilePlacer::Stop(Waiting waiting) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->stopping = true;
    // When a report calls Stop, the waiting files are discarded even under kPlace, because a
    // thread cannot join itself and nobody could wait for the placing.
    state_->discard = waiting == Waiting::kDiscard || std::this_thread::get_id() == thread_.get_id();
  }
  state_->wake.notify_one();
  if (std::this_thread::get_id() == thread_.get_id())
    thread_.detach();  // stopped from its own report: it ends when the report returns
  else
    thread_.join();
  state_.reset();
}

void ReceivedFilePlacer::Run(const std::shared_ptr<State>& state) {
  std::unique_lock<std::mutex> hold(state->mutex);
  for (;;) {
    // The condition is tested before sleeping too, so a signal sent while a batch was being placed
    // is not missed.
    state->wake.wait(hold, [&] { return state->stopping || !state->waiting.empty(); });
    if (state->discard) {
      for (const Pending& pending : state->waiting) platform::RemoveFile(pending.temporary_path);
      state->waiting.clear();
    }
    if (state->waiting.empty()) {
      // The thread ends only with an empty queue, so under kPlace the files queued before Stop are
      // still placed.
      if (state->stopping) return;
      continue;
    }
    std::vector<Pending> batch;
    batch.swap(state->waiting);
    // Place runs without the mutex: it takes the mutex itself for each file, and a report may call
    // Latest or Stop, which need it too.
    hold.unlock();
    try {
      Place(*state, batch);
    } catch (const std::bad_alloc&) {
      // The files not placed stay in the storage folder under their temporary names.
      char count[24];
      const auto written = std::to_chars(count, count + sizeof count, batch.size());
      LogWithoutAllocating({"StoreSCP: memory ran out while ",
                            std::string_view(count, static_cast<std::size_t>(written.ptr - count)),
                            " received objects were placed; those not announced are lost"});
    }
    hold.lock();
  }
}

void ReceivedFilePlacer::Place(State& state, const std::vector<Pending>& batch) {
  const Disk& disk = state.disk;
  // One sync of the file system costs about what one sync of a file does, so several files share
  // it; a single file is synced alone, which does not wait for other programs' writes.
  const bool all_synced = batch.size() > 1 && disk.sync_file_system(state.folder);
  std::vector<const Pending*> placed;
  std::vector<const Pending*> lost;
  for (const Pending& pending : batch) {
    bool discard = false;
    {
      std::lock_guard<std::mutex> hold(state.mutex);
      // Read again for each file, so a discarding Stop also cuts short a batch already under way.
      discard = state.discard;
    }
    if (discard) {
      platform::RemoveFile(pending.temporary_path);
      continue;
    }
    // If the shared sync was skipped or failed, each file is synced by itself. The sync comes
    // before the rename so that the name is given only to content already written through.
    if ((all_synced || disk.sync_file(pending.temporary_path)) && disk.rename(pending.temporary_path, pending.path)) {
      placed.push_back(&pending);
    } else {
      platform::RemoveFile(pending.temporary_path);
      lost.push_back(&pending);
    }
  }
  // A name lives in the folder, which the syncs above do not write after the renames.
  if (!placed.empty() && !disk.sync_file(state.folder))
    Log("StoreSCP: cannot sync the storage folder " + state.folder + "; " + std::to_string(placed.size()) +
        " objects placed may not outlast a power cut");
  for (const Pending* pending : placed) state.report(pending->path, true);
  for (const Pending* pending : lost) state.report(pending->path, false);
}

/*
 * Keeps a pool of joinable threads that grows by one on request and shrinks as idle ones retire. A
 * thread's handle sits in a list node that stays in running_ while its work runs; the thread then
 * moves the node to ended_, where the next JoinEnded picks it up. One mutex guards both lists and
 * the counts.
 */
#include "dicom/ReceivingThreads.h"

#include <exception>
#include <iterator>
#include <utility>

ReceivingThreads::ReceivingThreads(std::size_t stack_bytes, std::function<void()> work)
    : stack_bytes_(stack_bytes), work_(std::move(work)) {}

ReceivingThreads::~ReceivingThreads() { Stop(); }

int32_t ReceivingThreads::Start(int32_t resting, int32_t most, std::string& failure) {
  std::lock_guard<std::mutex> hold(mutex_);
  resting_ = resting;
  most_ = most;
  while (alive_ < resting_ && StartOne(failure)) {
  }
  if (alive_ < resting_) most_ = alive_;
  return alive_;
}

ReceivingThreads::Added ReceivingThreads::Add(int32_t& alive, std::string& failure) {
  JoinEnded();
  std::lock_guard<std::mutex> hold(mutex_);
  if (alive_ >= most_) return Added::kAtTheMost;
  if (StartOne(failure)) return Added::kStarted;
  most_ = alive_;
  alive = alive_;
  return Added::kRefused;
}

bool ReceivingThreads::StartOne(std::string& failure) {
  try {
    running_.emplace_back();
    // The caller's hold on mutex_ keeps a very short-lived thread from moving its node before the
    // handle is assigned to it.
    const Entry self = std::prev(running_.end());
    try {
      *self = platform::SizedThread(stack_bytes_, [this, self] { Run(self); });
    } catch (...) {
      running_.erase(self);
      throw;
    }
  } catch (const std::exception& error) {
    failure = error.what();
    return false;
  }
  ++alive_;
  return true;
}

bool ReceivingThreads::Retire() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (alive_ <= resting_) return false;
  // Counted down before the work returns: with 2 resting and 3 alive, the first idle caller leaves
  // and the second stays.
  --alive_;
  return true;
}

void ReceivingThreads::Run(Entry self) {
  work_();
  JoinEnded();  // those that ended before, so that at most one waits to be joined
  std::lock_guard<std::mutex> hold(mutex_);
  ended_.splice(ended_.end(), running_, self);
  if (running_.empty()) all_ended_.notify_all();
}

void ReceivingThreads::JoinEnded() {
  std::list<platform::SizedThread> ended;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ended.swap(ended_);
  }
  for (platform::SizedThread& thread : ended) thread.join();
}

void ReceivingThreads::Stop() {
  {
    std::unique_lock<std::mutex> hold(mutex_);
    // Waits on running_, not alive_, as retired threads leave the count while still working.
    all_ended_.wait(hold, [this] { return running_.empty(); });
    alive_ = 0;
    most_ = 0;
  }
  JoinEnded();
}

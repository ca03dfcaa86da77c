/*
 * Holds associations in order of arrival under one mutex and gives them back to the caller, which
 * disposes of them outside the lock. Keep pushes out at most one per call; TakeDone sweeps the
 * whole list.
 */
#include "dicom/ReleasedAssociations.h"

#include <algorithm>

#include "platform/WaitingConnections.h"

T_ASC_Association* ReleasedAssociations::Keep(T_ASC_Association* association, int socket,
                                              std::chrono::steady_clock::time_point until) {
  std::lock_guard<std::mutex> hold(mutex_);
  released_.push_back({association, socket, until});
  // Bounded, as the receiving threads bounded them before.
  if (released_.size() <= kMostReleasedWaiting) return nullptr;
  // The new one is added first, so with 256 kept the 257th goes in and the first comes out.
  T_ASC_Association* const oldest = released_.front().association;
  released_.erase(released_.begin());
  return oldest;
}

std::vector<T_ASC_Association*> ReleasedAssociations::TakeDone(bool all) {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto now = std::chrono::steady_clock::now();
  const auto done = [&](const Released& waiting) {
    // The zero wait only polls, so mutex_ is not held while a peer stays quiet.
    return all || now >= waiting.until || !platform::WaitForActivity({waiting.socket}, 0).empty();
  };
  // Stable, because Keep relies on the front being the oldest.
  const auto kept_end = std::stable_partition(released_.begin(), released_.end(),
                                              [&](const Released& waiting) { return !done(waiting); });
  std::vector<T_ASC_Association*> dropped;
  for (auto waiting = kept_end; waiting != released_.end(); ++waiting) dropped.push_back(waiting->association);
  released_.erase(kept_end, released_.end());
  return dropped;
}

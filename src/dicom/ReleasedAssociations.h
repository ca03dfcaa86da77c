// dicom/ReleasedAssociations.h
// The associations whose peer released them, kept until that peer closes its end or the ACSE
// time-out is over, so that no receiving thread waits for it: waiting there held the thread, and
// with it every connection queued for one, and a crowd that released without closing held every
// sender up. At most kMostReleasedWaiting at once; past that the oldest waits no more. It only
// keeps them: the receiver drops what Keep and TakeDone give back. Any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

struct T_ASC_Association;

// Released associations waiting for their peers to close at once, each holding a descriptor.
constexpr std::size_t kMostReleasedWaiting = 256;

class ReleasedAssociations {
 public:
  // Keeps the association, whose connection is the socket, until its peer closes or until; the
  // oldest one kept, to be dropped now, when there are too many, else nullptr.
  T_ASC_Association* Keep(T_ASC_Association* association, int socket,
                          std::chrono::steady_clock::time_point until);
  // Gives back, to be dropped, those whose peer closed or whose time is over; all of them with all.
  std::vector<T_ASC_Association*> TakeDone(bool all);

 private:
  struct Released {
    T_ASC_Association* association;
    int socket;
    std::chrono::steady_clock::time_point until;
  };
  std::mutex mutex_;  // guards released_
  std::vector<Released> released_;  // oldest first
};

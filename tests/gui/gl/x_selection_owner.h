// An owner of the X CLIPBOARD selection for tests: another program, as far as the reader can tell
// (its own X connection, on a thread of its own). It hands out its text as UTF8_STRING, in one
// property when the text fits one piece, else in pieces (INCR: it announces a size, and puts the
// next piece each time the requestor deletes the property, an empty piece last), as owners of
// large selections do. Other targets are refused. It can be made slow: each piece put only a
// while after the requestor asked for it, and other properties of the requestor's window changed
// now and then during a transfer, as any X client can. Errors on its own connection (a requestor
// that went away) are ignored while it lives; others go to the handler before it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

class XSelectionOwner {
 public:
  struct Options {
    std::string utf8;               // the text handed out
    std::size_t pieceBytes = 65536;  // longer texts go in pieces of this size
    long announcedBytes = -1;        // the size the INCR answer names; -1: the text's size
    int stopAfterPieces = -1;        // stops answering after this many pieces; -1: never
    std::chrono::milliseconds pieceDelay{0};  // each piece this long after the requestor asked
    // During a transfer, another property of the requestor's window is changed this many times,
    // otherPropertyInterval apart.
    int otherPropertyChanges = 0;
    std::chrono::milliseconds otherPropertyInterval{300};
  };
  explicit XSelectionOwner(Options options);
  ~XSelectionOwner();  // gives the selection up and joins the thread
  XSelectionOwner(const XSelectionOwner&) = delete;
  XSelectionOwner& operator=(const XSelectionOwner&) = delete;

  // Whether it became the selection's owner (waits for its thread to try).
  bool Owns();
  // Pieces of incremental transfers put so far, the closing empty ones included.
  int PiecesSent() const { return pieces_.load(); }
  // Changes of other properties of requestors' windows made so far.
  int OtherPropertyChangesMade() const { return otherChanges_.load(); }

 private:
  void Run();

  Options options_;
  std::atomic<int> owns_{-1};  // -1: not tried yet
  std::atomic<int> pieces_{0};
  std::atomic<int> otherChanges_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

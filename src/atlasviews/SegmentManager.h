// atlasviews/SegmentManager.h
// The scene's list of segments, in drawing order (later entries are drawn later), with one
// selected position. Adding, removing and reordering fire a signal with the segment concerned,
// always after the list's lock is released, on the calling thread; handlers may call back in.
//
//   MoveUp / MoveDown with A, B, C        result      signal
//     MoveUp(A)                           B, A, C     fires
//     MoveDown(C)                         A, C, B     fires
//     MoveDown(A), MoveUp(C)              unchanged   fires
//     any move in a list of 0 or 1        unchanged   none
//
// Held by the scene owner through a shared pointer (DataDazo::GetSegmentManager); the form and
// its rows hold it too. Any thread; the list and the selection are guarded by the manager's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "core/LazyLock.h"

class Segment;
struct MouseEventArgs;

class SegmentManager : public std::enable_shared_from_this<SegmentManager> {
 public:
  using SegmentSignal = boost::signals2::signal<void(std::shared_ptr<Segment>)>;

  SegmentManager() = default;
  virtual ~SegmentManager();
  SegmentManager(const SegmentManager&) = delete;
  SegmentManager& operator=(const SegmentManager&) = delete;

  // Draws every shown segment in list order in its own colour, with the vertex and normal arrays
  // and primitive restart (index 65535) on; the client state is restored. GL thread.
  virtual void Draw();
  // Segmentation drawing mode: while Active, fetches the selected segment; no geometry is made.
  virtual void OnMouse(MouseEventArgs& event);

  // Nothing for an empty pointer; else appended, then SegmentAdded.
  void Add(const std::shared_ptr<Segment>& segment);
  // Nothing for an empty pointer; else its entry is removed (if any), then SegmentRemoved.
  void Remove(const std::shared_ptr<Segment>& segment);
  // The selection becomes the segment's position, -1 when it is absent (or empty).
  void Select(const std::shared_ptr<Segment>& segment);
  // The segment at the selection, empty when the selection is no valid position.
  std::shared_ptr<Segment> GetSelected();
  std::vector<std::shared_ptr<Segment>> GetSegments();
  int32_t SelectedIndex();
  // One place toward the end / the front of the list (see the table above).
  void MoveUp(const std::shared_ptr<Segment>& segment);
  void MoveDown(const std::shared_ptr<Segment>& segment);

  SegmentSignal SegmentAdded;
  SegmentSignal SegmentsReordered;
  SegmentSignal SegmentRemoved;
  bool Active = false;  // bound to the segmentation form's "ButtonActive"

 private:
  // Swaps the segment's first place i that may move by `step` (+1 or -1) with i + step; false
  // when there are fewer than two entries (no signal then).
  bool Move(const std::shared_ptr<Segment>& segment, int step);

  LazyLock lock_;
  std::vector<std::shared_ptr<Segment>> entries_;
  int32_t selectedIndex_ = -1;
};

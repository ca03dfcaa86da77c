#include "atlasviews/SegmentManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

#include "atlas/Segment.h"
#include "atlas/StripIndices.h"
#include "atlasviews/MeshDrawing.h"
#include "gui/GLNesting.h"
#include "gui/GLPrimitiveRestart.h"

SegmentManager::~SegmentManager() { lock_.Destroy(); }

void SegmentManager::Draw() {
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  GL::EnablePrimitiveRestart(kStripRestartIndex);
  for (const std::shared_ptr<Segment>& segment : GetSegments()) {
    if (!segment->Hidden) DrawMeshColored(*segment, segment->Color);
  }
  GL::DisablePrimitiveRestart();
  GL::PopClientAttrib();
}

void SegmentManager::OnMouse(MouseEventArgs&) {
  if (!Active) return;
  // What segmentation drawing would add to the selected segment is not defined: it is fetched
  // and released unchanged.
  GetSelected();
}

void SegmentManager::Add(const std::shared_ptr<Segment>& segment) {
  if (!segment) return;
  {
    ScopedLock hold(lock_);
    entries_.push_back(segment);
  }
  SegmentAdded(segment);
}

void SegmentManager::Remove(const std::shared_ptr<Segment>& segment) {
  if (!segment) return;
  {
    ScopedLock hold(lock_);
    auto found = std::find(entries_.begin(), entries_.end(), segment);
    if (found != entries_.end()) entries_.erase(found);
  }
  SegmentRemoved(segment);
}

void SegmentManager::Select(const std::shared_ptr<Segment>& segment) {
  ScopedLock hold(lock_);
  auto found = segment ? std::find(entries_.begin(), entries_.end(), segment) : entries_.end();
  selectedIndex_ = found == entries_.end() ? -1 : static_cast<int32_t>(found - entries_.begin());
}

std::shared_ptr<Segment> SegmentManager::GetSelected() {
  ScopedLock hold(lock_);
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int32_t>(entries_.size())) return {};
  return entries_[selectedIndex_];
}

std::vector<std::shared_ptr<Segment>> SegmentManager::GetSegments() {
  ScopedLock hold(lock_);
  return entries_;
}

int32_t SegmentManager::SelectedIndex() {
  ScopedLock hold(lock_);
  return selectedIndex_;
}

bool SegmentManager::Move(const std::shared_ptr<Segment>& segment, int step) {
  ScopedLock hold(lock_);
  const ptrdiff_t n = static_cast<ptrdiff_t>(entries_.size());
  if (n < 2) return false;
  // Up: places 0 .. n - 2 may move one on; down: places 1 .. n - 1 may move one back.
  const ptrdiff_t first = step > 0 ? 0 : 1;
  const ptrdiff_t last = step > 0 ? n - 2 : n - 1;
  for (ptrdiff_t i = first; i <= last; ++i) {
    if (entries_[i] == segment) {
      std::swap(entries_[i], entries_[i + step]);
      break;
    }
  }
  return true;
}

void SegmentManager::MoveUp(const std::shared_ptr<Segment>& segment) {
  if (Move(segment, +1)) SegmentsReordered(segment);
}

void SegmentManager::MoveDown(const std::shared_ptr<Segment>& segment) {
  if (Move(segment, -1)) SegmentsReordered(segment);
}

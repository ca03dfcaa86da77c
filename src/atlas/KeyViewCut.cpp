/*
 * Keeps the segments where one straight cut line meets the shown outlines, and rebuilds them only
 * when needed. Update compares a key of scalar inputs and then the recorded sides of each
 * structure walked; any difference leads to Build, which refills all the lists. Crossings refer to
 * ranges of the shared segment list, so both are valid only until the next rebuild.
 */
#include "atlas/KeyViewCut.h"

#include <algorithm>

#include "atlas/BodyArea.h"
#include "atlas/ObjectState.h"
#include "atlas/OutlineChanges.h"

bool KeyViewCut::Shown(const BezierObject& outline, bool wireframe) {
  const ObjectState* state = outline.State;
  return state != nullptr &&
         (state->ShowLeft || state->ShowRight || state->Highlighted || (wireframe && outline.Layer == 0));
}

// A highlight shows a structure's hidden sides: with both sides shown it changes nothing cut.
KeyViewCut::StructureSides KeyViewCut::SidesOf(const ObjectState* state) {
  const bool both = state->ShowLeft && state->ShowRight;
  return {state, state->ShowLeft, state->ShowRight, state->Highlighted && !both};
}

bool KeyViewCut::SidesUnchanged() const {
  return std::all_of(sides_.begin(), sides_.end(),
                     [](const StructureSides& seen) { return SidesOf(seen.state) == seen; });
}

void KeyViewCut::Update(bool sagittal, BodyArea& area) {
  const std::shared_ptr<CurrentDrawSettings>& settings = area.Settings();
  // Filled by position, so the order must match the members of Key. Null settings count as both
  // switches off.
  const Key key{&area,
                sagittal,
                settings && settings->DrawWireframe,
                settings && settings->AlignMode,
                area.AtlasCutPosition(sagittal),
                area.ExtentLength(),
                area.ScaleX / 2,
                OutlineChangeCount(),
                area.SliceRecords.size()};
  // The outline count first: it also moves when the structures read below go away.
  if (key == key_ && SidesUnchanged()) return;
  // Stored before Build, which takes its inputs from key_.
  key_ = key;
  Build(area);
}

void KeyViewCut::Build(BodyArea& area) {
  ++builds_;
  crossings_.clear();
  segments_.clear();
  sides_.clear();
  const bool sagittal = key_.sagittal;
  const double at = key_.position;
  const float far = static_cast<float>(2 * key_.extent);  // beyond every outline
  const float cut = static_cast<float>(at);
  // The ends of the cut line: vertical at x for sagittal, horizontal at y for coronal.
  const Point2f a = sagittal ? Point2f{cut, -far} : Point2f{-far, cut};
  const Point2f b = sagittal ? Point2f{cut, far} : Point2f{far, cut};
  const float midline = static_cast<float>(key_.midline);
  const auto cut_each = [&](const std::vector<BezierObject*>& outlines) {
    for (const BezierObject* outline : outlines) {
      // Recorded before the Shown test, so that a structure hidden now still triggers a rebuild
      // once it is shown.
      if (outline->State != nullptr) sides_.push_back(SidesOf(outline->State));
      if (!Shown(*outline, key_.wireframe)) continue;
      const size_t first = segments_.size();
      if (sagittal)
        outline->CutAlongX(at, a, b, midline, true, segments_);
      else
        outline->CutAlongY(at, a, b, midline, true, segments_);
      // An outline the line misses gets no crossing.
      if (segments_.size() > first)
        crossings_.push_back({outline, first, segments_.size() - first});
    }
  };
  for (const auto& record : area.SliceRecords) {
    // Under the structures' cuts, as the slice draws them.
    if (key_.aligning) cut_each(record->ReferenceOutlines);
    cut_each(record->Outlines);
  }
  // One entry per structure is enough to notice its change.
  std::sort(sides_.begin(), sides_.end(),
            [](const StructureSides& l, const StructureSides& r) { return l.state < r.state; });
  // unique drops only equal neighbours, hence the sort by state.
  sides_.erase(std::unique(sides_.begin(), sides_.end()), sides_.end());
}

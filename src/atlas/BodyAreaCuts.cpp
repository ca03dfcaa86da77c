// The coronal and sagittal cross-sections of the outlines, rebuilt only when their key changes.
#include <algorithm>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/OutlineChanges.h"

void BodyArea::UpdateSagittalCut(double x) { UpdateCut(SagittalCut, true, x); }
void BodyArea::UpdateCoronalCut(double y) { UpdateCut(CoronalCut, false, y); }

// Both cuts share this build. The counters are read before the outlines, so a change made during
// the build differs from the stored key and triggers another build on the next call.
void BodyArea::UpdateCut(CrossSectionCut& cut, bool along_x, double position) {
  const bool align = settings_ && settings_->AlignMode;
  const bool wireframe = settings_ && settings_->DrawWireframe;
  const int32_t visibility = ObjectStateRegistry::VisibilityChangeCount();
  const int32_t display = ObjectStateRegistry::DisplayChangeCount();
  const int64_t outlines = OutlineChangeCount();
  // The key holds a float, so the position is narrowed before comparing. A double such as 0.1
  // would never equal its stored float, and the cut would be rebuilt on every call.
  if (static_cast<float>(position) == cut.position && visibility == cut.visibilityCount &&
      display == cut.displayCount && outlines == cut.outlineCount && align == cut.alignMode)
    return;
  cut.position = static_cast<float>(position);
  cut.visibilityCount = visibility;
  cut.displayCount = display;
  cut.outlineCount = outlines;
  cut.alignMode = align;
  ++cut.builds;
  cut.entries.clear();
  // The cut line runs across the whole slice plane at the position.
  const float reach = static_cast<float>(2 * std::max(ScaleX, ScaleY) + 10);
  // Extents of 200 and 300 give a reach of 610, so a sagittal cut at x 50 runs from (50, -610) to
  // (50, 610).
  const float v = static_cast<float>(position);
  const Point2f a = along_x ? Point2f{v, -reach} : Point2f{-reach, v};
  const Point2f b = along_x ? Point2f{v, reach} : Point2f{reach, v};
  std::vector<CutSegment> segments;
  for (ObjectState* state : ObjectStateRegistry::States()) {
    // Taken anew for each structure, the lock covers reading its flags and cutting its outlines.
    ScopedLock hold(ObjectStateRegistry::Lock());
    if (!state->ShowLeft && !state->ShowRight && !state->Highlighted && !wireframe) continue;
    CrossSectionEntry entry{state, {}};
    for (const BezierObject* outline : state->Outlines) {
      segments.clear();
      if (along_x)
        outline->CutAlongX(position, a, b, Midline, wireframe, segments);
      else
        outline->CutAlongY(position, a, b, Midline, wireframe, segments);
      // Each segment lies at one depth, so z is stored twice: from 3 to 8 at depth 12 becomes (3,
      // 12, 8, 12).
      for (const CutSegment& s : segments) entry.runs.push_back({s.from, s.z, s.to, s.z});
    }
    if (!entry.runs.empty()) cut.entries.push_back(std::move(entry));
  }
  // The stable sort keeps structures of equal layer in registry order.
  std::stable_sort(cut.entries.begin(), cut.entries.end(),
                   [](const CrossSectionEntry& l, const CrossSectionEntry& r) { return l.state->Layer < r.state->Layer; });
}

// The first match wins, so where runs overlap the lowest layer is returned. The row must equal the
// stored float depth exactly, and a run from 3 to 8 is missed at 3 and at 8.
ObjectState* BodyArea::FindCrossing(const CrossSectionCut& cut, double along, double row) {
  for (const CrossSectionEntry& entry : cut.entries) {
    if (entry.state->Uid == SliceRecord::kReferenceUid) continue;
    for (const auto& run : entry.runs)
      if (run[1] == row && along > run[0] && along < run[2]) return entry.state;
  }
  return nullptr;
}

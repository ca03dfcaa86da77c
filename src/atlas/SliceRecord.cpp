/*
 * Files a slice's outlines into lists and layer groups, and takes stroke colours from the owner's
 * settings. AddOutline fills the groups in arrival order, and SortLayers must run afterwards to
 * put them in draw order. HasStructure and SortLayers look only at the groups, so an outline that
 * was not filed into a layer is invisible to both.
 */
#include "atlas/SliceRecord.h"

#include <algorithm>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/LayerBound.h"
#include "atlas/OutlineChanges.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {
const CurrentDrawSettings* OwnerSettings(const BodyArea* owner) {
  // The raw pointer does not keep the settings alive; callers read it at once and do not store it.
  return owner != nullptr ? owner->Settings().get() : nullptr;
}
}  // namespace

SliceRecord::SliceRecord(BodyArea* owner, int32_t area_number, int32_t slice_number)
    : Owner(owner), AreaNumber(area_number), SliceNumber(slice_number) {
  if (const CurrentDrawSettings* settings = OwnerSettings(owner))
    DrawnAreaState.Color = DrawnAreaState.DefaultColor = settings->DrawColor;
}

void SliceRecord::AddOutline(BezierObject* outline) {
  if (outline == nullptr) return;
  // Counted before filing, so reference outlines and those left out of the layers count as changes
  // too.
  CountOutlineChange();
  if (outline->Uid == kReferenceUid) {
    ReferenceOutlines.push_back(outline);
    return;
  }
  Outlines.push_back(outline);
  // Filing follows the outline's own layer, so unsorted layers still land in their groups.
  const int32_t layer = outline->Layer;
  if (layer < 0) return;
  // Without this bound, one bad layer number would make the loop below create a group for every
  // index up to it.
  if (layer > kHighestLayer) {
    Log("Slice " + IntToString(SliceNumber) + ": outline of UID " + IntToString(outline->Uid) +
        " has layer " + IntToString(layer) + ", above the highest layer " +
        IntToString(kHighestLayer) + "; not filed into a layer");
    return;
  }
  // Gaps are filled with empty groups so that a group's index equals its layer: with one group
  // present, layer 3 adds groups 1, 2 and 3.
  while (Layers.size() <= static_cast<std::size_t>(layer)) {
    auto group = std::make_unique<LayerGroup>();
    group->AreaNumber = AreaNumber;
    group->SliceNumber = SliceNumber;
    group->LayerIndex = static_cast<int32_t>(Layers.size());
    Layers.push_back(std::move(group));
  }
  Layers[layer]->Outlines.push_back(outline);
}

bool SliceRecord::HasStructure(int32_t uid) const {
  for (const auto& group : Layers)
    for (const BezierObject* outline : group->Outlines)
      if (outline->Uid == uid) return true;
  return false;
}

void SliceRecord::SortLayers() {
  // Stable, so outlines with equal DrawOrder keep the order in which they were added.
  for (const auto& group : Layers)
    std::stable_sort(
        group->Outlines.begin(), group->Outlines.end(),
        [](const BezierObject* a, const BezierObject* b) { return a->DrawOrder < b->DrawOrder; });
}

void SliceRecord::NewDrawMode() {
  AreaStrokes = std::make_unique<DrawMode>();
  if (const CurrentDrawSettings* settings = OwnerSettings(Owner))
    AreaStrokes->Color = settings->DrawColor;
}

float SliceRecord::Midline() const {
  return Owner != nullptr ? Owner->Midline : BodyArea::kFirstMidline;
}

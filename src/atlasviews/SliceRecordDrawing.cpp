#include "atlasviews/SliceRecordDrawing.h"

#include <glm/matrix.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/DrawModeDrawing.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/OutlineDrawing.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"

namespace {
// The eraser's points and circle. The toolkit has no marker colour of its own.
constexpr Rgba kMarkerColor = {255, 255, 0, 255};

// Strokes belong to no structure: their own colour (no highlight tint) on both sides.
void StrokeUniforms() { Element::SetUniforms(false, true, true); }

// The pointer's last position over the slice views, in slice coordinates, where the eraser is.
Point2f PointerOnSlice(const BodyArea* area) {
  if (area == nullptr) return {};
  const glm::dvec4 slice =
      glm::inverse(area->PlacementTransform()) *
      glm::dvec4(area->HoverPoint[0], area->HoverPoint[1], area->HoverPoint[2], 1);
  return {static_cast<float>(slice.x), static_cast<float>(slice.y)};
}
}  // namespace

void DrawSliceRecord(const Scene& scene, const SliceRecord& record) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings) return;
  const Point2f pointer = PointerOnSlice(record.Owner);
  BeginOutlines();
  if (record.AreaStrokes && settings->AreaOfInterestMode) {
    SetSliceUniforms(scene, 1.0f, 0.5f, 0.5f, false);
    StrokeUniforms();
    DrawStrokes(settings.get(), *record.AreaStrokes, true, pointer, kMarkerColor);
  }
  if (record.DrawnArea != nullptr && !settings->DrawnAreaOnTop) {
    SetSliceUniforms(scene, 1.0f, 0.5f, 0.5f, false);
    DrawOutlineFilled(scene, *record.DrawnArea, record.Midline());
  }
  SetSliceUniforms(scene, 1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight,
                   false);
  if (settings->AlignMode) DrawOutlineList(scene, record.ReferenceOutlines, record.Midline());
  for (const auto& group : record.Layers) DrawOutlineList(scene, group->Outlines, record.Midline());
  if (record.DrawnArea != nullptr && settings->DrawnAreaOnTop) {
    SetSliceUniforms(scene, 1.0f, 0.5f, 0.5f, false);
    DrawOutlineFilled(scene, *record.DrawnArea, record.Midline());
  }
  SetSliceUniforms(scene, 1.0f, 0.75f, 0.75f, false);
  StrokeUniforms();
  DrawStrokes(settings.get(), record.FreehandStrokes, true, pointer, kMarkerColor);
  EndOutlines();
}

// A slice record's draw: its outlines layer by layer with the 2D opacities.
#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/SliceDrawing.h"
#include "atlas/SliceRecord.h"

void SliceRecord::Draw() const {
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  if (!settings) return;
  BezierObject::BeginOutlines();
  SetSliceUniforms(1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight, false);
  if (settings->AlignMode) DrawOutlineList(ReferenceOutlines);
  for (const auto& group : Layers) DrawOutlineList(group->Outlines);
  BezierObject::EndOutlines();
}

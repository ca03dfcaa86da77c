#include "atlasviews/SegmentColorPick.h"

#include "atlas/Segment.h"
#include "gui/ColorForm.h"

void SegmentColorPick::Open(const std::shared_ptr<Segment>& segment) {
  ColorForm* picker = TheColorForm();
  if (!segment || picker == nullptr) return;
  segment_ = segment;
  edited_ = {segment->Color[0], segment->Color[1], segment->Color[2], segment->Color[3]};
  picker->Open(&edited_, this, &SegmentColorPick::OnSaved);
}

void SegmentColorPick::OnSaved(void* pick, const ColorRGBA* chosen) {
  auto* self = static_cast<SegmentColorPick*>(pick);
  if (self == nullptr || chosen == nullptr || !self->segment_) return;
  self->segment_->Color = {chosen->r, chosen->g, chosen->b, chosen->a};
}

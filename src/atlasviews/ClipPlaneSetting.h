// atlasviews/ClipPlaneSetting.h
// One row of the clip-plane list: a check box "Enabled" that switches its plane on and a slider
// "Fraction" (hidden while the plane is off) that places it along its axis. Each change computes
// the record's cut square and planes (SetCapQuad) and reports to the list, which keeps at most one
// plane on. Rows: index i drives record i with axis i / 2 and side i % 2.
// Owned by ClipPlaneSettings; owns its check box and slider. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "atlasviews/ClipPlaneRecord.h"
#include "gui/Control.h"

class CheckBox;
class Slider;

class ClipPlaneSetting : public Control {
 public:
  // `record` (not owned; may be null) is the one the row drives; the check box binds to its
  // enabled flag, or to a flag of its own without a record.
  ClipPlaneSetting(Control* parent, int32_t index, ClipPlaneRecord* record, int32_t width);
  ~ClipPlaneSetting() override;

  // Hides the slider exactly while the check box is off, and lays the row out again.
  void OnUpdate() override;
  // Height: the taller of check box and slider; the slider from right of the check box (after a
  // default spacer) to the parent's right edge.
  void Layout(int32_t marginX, int32_t marginY) override;
  // The check box recomputes the plane as the slider does; then the list hears of the row.
  void OnChildActivated(Control* child) override;
  // Saving appends <Setting Index="i"><Enabled Checked="0|1"/><Fraction Position="f"/></Setting>
  // to `node`; loading reads the check box and the slider from `node`, the row's own "Setting"
  // element, and leaves recomputing the plane to the list (which keeps one plane on).
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* node) override;

  bool IsOn() const;
  int32_t Index() const { return planeNumber_; }
  CheckBox& EnabledBox() { return *enabledBox_; }
  Slider& FractionSlider() { return *fractionSlider_; }
  ClipPlaneRecord* Record() const { return record_; }
  // Drives `record` from now on (not owned; may be null): it takes the row's check box state and,
  // while the row is on, its plane.
  void SetRecord(ClipPlaneRecord* record);
  int32_t Axis() const { return axis_; }
  int32_t Side() const { return side_; }
  float Fraction() const { return fraction_; }

 private:
  void RecomputePlane();

  ClipPlaneRecord* record_;
  int32_t planeNumber_;  // GL_CLIP_PLANE0 + this
  int32_t axis_;
  int32_t side_;
  float fraction_ = 0.5f;
  std::unique_ptr<CheckBox> enabledBox_;
  std::unique_ptr<Slider> fractionSlider_;
};

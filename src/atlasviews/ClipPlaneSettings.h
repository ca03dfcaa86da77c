// atlasviews/ClipPlaneSettings.h
// The clip-plane list: six rows (ClipPlaneSetting, each named "Setting"), one per clip-plane
// record (the scene's, handed in by SetRecords; none before: the rows keep their own flags),
// stacked top to bottom; the list is as high as its rows. A row that reports
// becomes the only enabled plane while its check box is on (switching one plane on switches the
// five others off), and the list reports on to its parent. Border blue (0, 0, 250), at least 150
// pixels wide. Owns its rows. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "atlasviews/ClipPlaneSetting.h"
#include "gui/Control.h"

class ClipPlaneSettings : public Control {
 public:
  ClipPlaneSettings(Control* parent, int32_t width);
  ~ClipPlaneSettings() override;

  // Builds the six rows, each the list's width, below the previous one.
  void BuildRows();
  // The rows drive these records from now on (not owned; null: none), each keeping its state.
  void SetRecords(ClipPlaneRecordSet* records);
  void OnChildActivated(Control* child) override;
  // Saves every row's "Setting" element under `parent`. Loading gives each row the "Setting"
  // element whose "Index" is the row's (a row without one keeps its state; an "Index" that is not
  // a row is logged and skipped), then recomputes the plane of each row that is on, as if it had
  // been switched on: when several are, the lowest-numbered keeps its plane on.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // Gives every row the list's width again and stacks them.
  void Layout(int32_t marginX, int32_t marginY) override;
  int32_t MinimumWidth() override;
  int32_t WidthAtLeast(int32_t offered) override;
  int32_t MinimumHeight() override { return GetHeight(); }
  int32_t HeightAtLeast(int32_t) override { return GetHeight(); }

  ClipPlaneSetting& Row(int32_t index) { return *rows_[index]; }

 private:
  std::array<std::unique_ptr<ClipPlaneSetting>, kClipPlaneCount> rows_;
};

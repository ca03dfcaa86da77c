// viewer/shell/AreaOfInterestForm.h
// The area-of-interest tool bar: slice stepping, "New" (deletes every drawn area), "Report" (hands
// the regions the drawn areas cover to the report tool), the "Triple" and "Layers" switches of the
// drawing, the area colour, the body-area list "Go To: " (only with more than one area installed)
// and "Quit". While it is shown the axial view's area-of-interest tool stays on, and its preview
// form is shown with it. Each finished drawn area refreshes the report.
// Made once by the document (DocumentForms::areaOfInterest); owns its controls. GUI thread only.
#pragma once

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/ColorRGBA.h"
#include "gui/FormRows.h"
#include "gui/MinimalForm.h"

class DownButton;
class DropDownBox;
class HorizontalLayout;
class Label;
class PictureButton;
class PictureToggleButton;
class UpButton;

class AreaOfInterestForm : public MinimalForm {
 public:
  AreaOfInterestForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                     int32_t width, int32_t height);
  ~AreaOfInterestForm() override;

  void OnUpdate() override;
  void OnChildActivated(Control* child) override;
  // The regions of every slice's drawn area to the report tool; with none, the tool is hidden.
  void ShowReportForAreas();

  // The width of the row of controls (the window's minimum width follows it).
  int32_t RowMinimumWidth();
  bool ShowsBodyAreaList() const { return showsBodyAreaList_; }
  DropDownBox* BodyAreaList() const { return bodyAreaSelection_.get(); }

 private:
  static void ColorChosen(void* form, const ColorRGBA* chosen);
  void BuildLayout();

  std::unique_ptr<Label> currentSlice_;
  std::unique_ptr<UpButton> up_;
  std::unique_ptr<DownButton> down_;
  std::unique_ptr<PictureToggleButton> enable_;
  std::unique_ptr<PictureButton> clearArea_;
  std::unique_ptr<PictureButton> submit_;
  std::unique_ptr<PictureToggleButton> triple_;
  std::unique_ptr<PictureToggleButton> drawOnTop_;
  std::unique_ptr<PictureButton> changeColor_;
  std::unique_ptr<Label> bodyAreaLabel_;
  std::unique_ptr<DropDownBox> bodyAreaSelection_;
  std::unique_ptr<PictureButton> quit_;
  HorizontalLayout* row_ = nullptr;  // one of rows_
  FormRows rows_;
  bool showsBodyAreaList_ = false;
  ColorRGBA pickerColor_;  // what the colour picker edits
  boost::signals2::scoped_connection finished_;
};

// tools/DiagnosticForm.h
// The window of the report tool: "Defaults" (rebuild with the default heading settings), "All On",
// "All Off", a row of tab buttons choosing which groups the report shows ("All" first, then the
// tabs of DiagnosticTabs.xml), and the report body with its two scroll bars. The area-of-interest
// tool opens it with the regions of the drawn areas (ShowForRegions); its close box hides it.
// Made once, hidden, by the document; owns its controls and the tabs. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/CrossedStructure.h"
#include "gui/Form.h"
#include "gui/FormRows.h"
#include "tools/ReportTabs.h"

class Button;
class DiagnosticText;
class Slider;
class ToggleButton;

class DiagnosticForm : public Form {
 public:
  DiagnosticForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height, bool hasCloseBox);
  ~DiagnosticForm() override;

  // The buttons, the tab buttons and the close box.
  void OnChildActivated(Control* child) override;
  // The rows of buttons in the content; the body fills the rest, its vertical bar at its right
  // and the horizontal bar across the bottom.
  void Layout(int32_t marginX, int32_t marginY) override;
  // The document shortens the form when the window gets shorter: the body follows.
  void SetHeight(int32_t height) override;
  // Keeps nothing: logs "DiagnosticForm Save Load" when given a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // Rebuilds the report for the regions with the user's heading settings and shows the form,
  // scrolled to the start, at the bottom right of the window.
  void ShowForRegions(const std::vector<CrossedStructure>& regions);
  // The built-in tab and those of the tab file (under the base folder).
  void LoadTabs();

  DiagnosticText* Body() const { return body_.get(); }
  const std::vector<ReportTab>& Tabs() const { return tabs_; }
  Slider* VerticalBar() const { return vertical_.get(); }
  Slider* HorizontalBar() const { return horizontal_.get(); }

 private:
  // The body and its bars in the room below the rows of buttons, within the margins.
  void PlaceBody();
  void ChooseTab(Control* button);
  void ScrollToStart();

  std::unique_ptr<Button> defaults_;
  std::unique_ptr<Button> allOn_;
  std::unique_ptr<Button> allOff_;
  std::unique_ptr<DiagnosticText> body_;
  std::unique_ptr<Slider> vertical_;
  std::unique_ptr<Slider> horizontal_;
  std::vector<ReportTab> tabs_;
  std::vector<std::unique_ptr<ToggleButton>> tabButtons_;
  FormRows rows_;
};

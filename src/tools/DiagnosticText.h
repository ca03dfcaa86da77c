// tools/DiagnosticText.h
// The body of the report tool: the regions of the drawn areas of interest grouped under one
// heading per diagnostic group (ordered and switched on or off by the heading settings, filtered
// by the current tab), one line per region. Every change lays the report out again, puts the
// report text on the clipboard and keeps the heading settings in "CustomAoI.xml" (a bare name:
// the working directory, which start-up makes the program's folder).
// The headings, their links and the heading menu are owned here; the two scroll bars and the
// current tab belong to the report form. The headings are not in the control tree: the body
// updates, draws and routes events to them itself, shifted by the scroll offsets. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atlas/CrossedStructure.h"
#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class DiagnosticHeading;
class Menu;
class Slider;
struct ReportTab;

inline constexpr char kCustomHeadingsFile[] = "CustomAoI.xml";
inline constexpr char kDefaultHeadingsFile[] = "DefaultAoI.xml";

class DiagnosticText : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  // Builds the empty body and the heading menu "DiagnosticTextHeaderContextMenu".
  DiagnosticText(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height);
  ~DiagnosticText() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // The body itself when the point is inside: the headings are reached through it.
  Control* FindControlAt(const MouseEventArgs& event) override;
  // A heading reports a click: CommitChange.
  void OnChildActivated(Control* child) override;
  // Wraps every heading and line within the body's width, so that only a word wider than the body
  // needs the horizontal bar; content width = the widest heading or line, content height = the
  // extent of every heading. Places the headings one under the other.
  void Layout(int32_t marginX, int32_t marginY) override;
  // Updates the headings; hides a scroll bar (back at 0) that the content does not need.
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // Scrolls by a line per wheel step, five without Shift.
  void OnMouseWheel(MouseEventArgs& event) override;
  // Keeps nothing: logs "DiagnosticText Save Load" when given a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  ChildShift ShiftOfChild(const Control* child) override;

  // The scroll offsets: the part of the content hidden left of and above the view.
  int32_t HorizontalOffset();
  int32_t VerticalOffset();

  // Rebuilds the headings for the regions with the settings of the headings file (the defaults
  // when it cannot be read) and copies the report.
  void LoadForRegions(const std::vector<CrossedStructure>& regions, const std::string& file);
  // Expands or collapses every heading, then lays out, copies and saves.
  void AllOn();
  void AllOff();
  // Moves a heading within the list, then lays out, copies and saves; a heading already at that
  // end, or not in the list, stays.
  void MoveToTop(DiagnosticHeading* heading);
  void MoveUp(DiagnosticHeading* heading);
  void MoveDown(DiagnosticHeading* heading);
  void MoveToBottom(DiagnosticHeading* heading);
  // The settings file into the heading settings; false when it cannot be used.
  bool ReadHeadersFile(const std::string& file);
  // The shown headings into the settings (order 0, 100, 200, ...), then every setting to the file.
  bool WriteHeadersFile(const std::string& file);
  // The report of the expanded headings and ticked lines, with the tool's footer line, onto the
  // clipboard; an empty report leaves the clipboard as it is.
  void CopyReportText();
  // The report text without the footer ("" when nothing is expanded and ticked).
  std::string ReportText() const;
  void CommitChange();
  void ClearHeadings();

  void SetScrollBars(Slider* vertical, Slider* horizontal);
  void SetCurrentTab(const ReportTab* tab) { currentTab_ = tab; }
  const ReportTab* CurrentTab() const { return currentTab_; }
  const std::vector<CrossedStructure>& Regions() const { return regions_; }
  const std::vector<std::unique_ptr<DiagnosticHeading>>& Headings() const { return headings_; }
  int32_t ContentWidth() const { return contentWidth_; }
  int32_t ContentHeight() const { return contentHeight_; }
  Menu* HeadingMenu() const { return menu_.get(); }
  // The heading or link the pointer is over, set by their mouse handlers.
  Control* HoverItem() const { return hoverItem_; }
  void SetHoverItem(Control* item) { hoverItem_ = item; }

 private:
  void BuildHeadings(const std::vector<CrossedStructure>& regions);
  // The event moved into content space (the body's origin, scrolled).
  MouseEventArgs ContentEvent(const MouseEventArgs& event);
  // Hands the event to the headings until one takes it.
  template <typename Handler>
  void PassToHeadings(MouseEventArgs& event, Handler handler);
  // Puts the heading at place(its index, last index) when that is in the list; then commits.
  void Move(DiagnosticHeading* heading,
            const std::function<int32_t(int32_t index, int32_t last)>& place);
  void SetAllExpanded(bool expanded);

  std::vector<CrossedStructure> regions_;
  std::vector<std::unique_ptr<DiagnosticHeading>> headings_;
  int32_t contentWidth_ = 0;
  int32_t contentHeight_ = 0;
  int32_t wrapWidth_ = 0;                  // the width the content was last wrapped to
  Slider* vertical_ = nullptr;             // not owned
  Slider* horizontal_ = nullptr;           // not owned
  const ReportTab* currentTab_ = nullptr;  // not owned; none: every group
  std::unique_ptr<Menu> menu_;
  Control* hoverItem_ = nullptr;  // not owned; cleared on every move and rebuild
 private:
  Scene* scene_ = nullptr;
};

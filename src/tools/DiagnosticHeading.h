// tools/DiagnosticHeading.h
// One heading of the report: a diagnostic group with its toggle (expanded: shows its lines and
// goes into the report text), its up and down buttons, and its link lines sorted by text. Clicks
// on its line go to the toggle and the buttons and are reported to the report body, which then
// lays out, copies and saves the report; a right click opens the heading menu.
// Owned by the report body (DiagnosticText), its parent, which hands it events in the body's
// content space; it owns its toggle, buttons and links. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/CrossedStructure.h"
#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class DiagnosticLink;
class DiagnosticText;
class DownButton;
class PictureToggleButton;
class UpButton;
struct DiagnosticGroup;

class DiagnosticHeading : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  DiagnosticHeading(DiagnosticText* owner, const DiagnosticGroup& group, bool expanded);
  ~DiagnosticHeading() override;

  // The toggle shows or hides the links and ticks them all; the up and down buttons move the
  // heading; each then tells the report body.
  void OnChildActivated(Control* child) override;
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // Collapse and expand, as a click on the toggle would.
  void Disable() override;
  void Enable() override;

  // One line per text the region gives (ReportLinkTexts), ticked when the heading is expanded.
  void AddLink(const CrossedStructure& region);
  void SortLinks();
  // "" when collapsed or without lines; else the heading's text and CR LF, then for each ticked
  // line a tab, its text and CR LF.
  std::string ReportText() const;
  // Wraps its text and its links' texts within width pixels of its left edge and places the links
  // under its text; its height is then its text's rows.
  void WrapTo(int32_t width);
  // One row: the toggle's height.
  int32_t RowHeight() const;
  // Pixels taken by the heading in the body: its text, its links while expanded, and a blank row.
  int32_t ExtentHeight() const;

  const DiagnosticGroup& Group() const { return group_; }
  bool IsExpanded() const { return expanded_; }
  const std::vector<std::unique_ptr<DiagnosticLink>>& Links() const { return links_; }
  PictureToggleButton* Toggle() const { return toggle_.get(); }
  UpButton* Up() const { return up_.get(); }
  DownButton* Down() const { return down_.get(); }
  // The body's hover line (the heading or link the pointer is over).
  bool IsHoverItem(const Control* item) const;
  void SetHoverItem(Control* item);

 private:
  // The event moved into the heading's own space; its children's handlers read it there.
  MouseEventArgs Local(const MouseEventArgs& event) const;
  bool OnOwnLine(const MouseEventArgs& event);
  // Hands the event to the links while expanded, until one takes it.
  template <typename Handler>
  void PassToLinks(MouseEventArgs& event, Handler handler);
  void AfterToggle();
  int32_t TextLeft() const;
  void PlaceLinks();

  DiagnosticText* owner_;
  const DiagnosticGroup& group_;
  bool expanded_;
  std::unique_ptr<PictureToggleButton> toggle_;
  std::unique_ptr<UpButton> up_;
  std::unique_ptr<DownButton> down_;
  std::vector<std::unique_ptr<DiagnosticLink>> links_;
  std::vector<std::string> lines_;  // the text as drawn; joined they give the text back
 private:
  Scene* scene_ = nullptr;
};

// gui/Panel.h
// A bordered box that places one layout inside fixed margins (3 and 3 pixels) and grows to fit
// it, never beyond the window. Many rows and pages of the clinical forms derive from it.
//
//   auto* row = new Panel(form, "Row", 0, 0, 200, 40);
//   auto* layout = new HorizontalLayout();
//   layout->Add(label); layout->Add(button);          // label and button: children of the panel
//   row->SetLayout(layout);                            // the panel owns the layout from now on
//   layout->AttachChildren();
//   row->Relayout();
//
// A left click on its body reaches its own OnChildActivated with the panel (panels that react to
// clicks override that); a right click opens its context menu with the panel as target.
// Ownership: the panel owns and deletes its layout; the controls the layout places are the
// panel's children and belong to whoever made them. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/AutoLayout.h"
#include "gui/Control.h"

class Panel : public Control {
 public:
  // No layout, margins 3 and 3, border on in (96, 96, 96).
  Panel(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~Panel() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // Gives the layout the area inside the margins, grows the panel to the layout's minimum size
  // plus the margins (capped at the window size), then places the layout again. Nothing without
  // a layout.
  void Layout(int32_t marginX, int32_t marginY) override;
  // Layout with the panel's own margins.
  void Relayout() override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a left drag counts as a left click.
  void OnLeftDrag(MouseEventArgs& event) override;
  // The layout's minimum plus both margins and 1; without a layout the panel's own size, so a
  // panel that nobody lays out keeps its room in an outer layout.
  int32_t MinimumWidth() override;
  int32_t MinimumHeight() override;

  // Takes ownership of the layout (a replaced layout is deleted).
  void SetLayout(AutoLayout* layout);
  AutoLayout* GetLayout() const { return layout_.get(); }
  void SetMargins(int32_t horizontal, int32_t vertical);
  int32_t HorizontalMargin() const { return marginX_; }
  int32_t VerticalMargin() const { return marginY_; }

 private:
  std::unique_ptr<AutoLayout> layout_;
  int32_t marginX_ = 3;
  int32_t marginY_ = 3;
};

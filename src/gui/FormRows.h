// gui/FormRows.h
// Lays out a form's content declaratively: each call makes one nested layout (a row, a column,
// an equal share, a stretch or an alignment) filled with the items given, in order, and keeps it
// for the form. A control is placed at its own size and a nested layout stretched over its share,
// unless the item says otherwise (Stretched, Kept).
//
//   VerticalLayout* column = Content();
//   FormRows::Append(column, {rows_.Row({nameLabel_.get(), nameBox_.get()}), DefaultSpacer,
//                             rows_.Row({okButton_.get(), DefaultSpacer, cancelButton_.get()})});
//   column->AttachChildren();
//
// Ownership: the layouts made here belong to this object (a member of the form); the items stay
// their owners' (gui/FormChild.h). The layouts hold no children and delete nothing, so the form's
// members may be destroyed in any order. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The layouts it makes are complete here: callers nest them as items, which needs the class.
#include "gui/AlignLayout.h"
#include "gui/AutoLayout.h"
#include "gui/EqualSizedLayout.h"
#include "gui/HorizontalLayout.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

// One item of a layout and how it is placed: a control keeps its size, a nested layout stretches.
// Made implicitly from the pointer, so that a row is written as a list of its items.
struct RowItem {
  RowItem(Control* control) : item(control), placement(LayoutPlacement::KeepSize) {}
  RowItem(AutoLayout* layout) : item(layout), placement(LayoutPlacement::Stretch) {}
  RowItem(Control* control, LayoutPlacement how) : item(control), placement(how) {}

  Control* item;
  LayoutPlacement placement;
};

// A control placed through SetBounds over its share, as a nested layout is.
inline RowItem Stretched(Control* control) { return {control, LayoutPlacement::Stretch}; }
// A nested layout that keeps its own size (only its position is set).
inline RowItem Kept(Control* layout) { return {layout, LayoutPlacement::KeepSize}; }

class FormRows {
 public:
  // Side by side, left to right (gui/HorizontalLayout.h).
  HorizontalLayout* Row(const std::vector<RowItem>& items);
  // One below the other (gui/VerticalLayout.h).
  VerticalLayout* Column(const std::vector<RowItem>& items);
  // Equal shares of the area; `flags` as gui/EqualSizedLayout.h.
  EqualSizedLayout* Equal(int32_t flags, const std::vector<RowItem>& items);
  // One item stretched over the width and/or height; `flags` and `placement` as
  // gui/StretchLayout.h.
  StretchLayout* Stretch(int32_t flags, Control* item,
                         LayoutPlacement placement = LayoutPlacement::Stretch);
  // One item aligned inside its area; `flags` as gui/AlignLayout.h. A kept item is only moved.
  AlignLayout* Align(int32_t flags, Control* item,
                     LayoutPlacement placement = LayoutPlacement::Stretch);

  // Appends the items to a layout made elsewhere (normally the form's Content()).
  static void Append(AutoLayout* layout, const std::vector<RowItem>& items);

 private:
  template <class Layout>
  Layout* Keep(std::unique_ptr<Layout> layout);

  std::vector<std::unique_ptr<AutoLayout>> layouts_;
};

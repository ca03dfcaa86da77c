// gui/AutoLayout.h
// The base of all layouts: a Control used as a geometry manager, normally not itself in the tree.
// It keeps an ordered list of items, each marked keep size or stretch, and places them when it is
// given bounds with SetBounds. The items are ordinary children of their own parent (normally the
// form); the layout neither draws, updates nor hit-tests them, and neither owns nor deletes them,
// except through Clear(true), which never deletes the four shared spacers (gui/Spacer.h).
//
// Building a form's content: create the layouts, Add/AddStretched widgets and nested layouts,
// give every widget the form as its parent, call AttachChildren on the outermost layout (the
// widgets become the form's children), then SetBounds on the outermost layout cascades through
// the nested layouts. GUI thread; an owner that rebuilds from a worker's result does it in its
// update pass, under Toolkit().GuiTreeLock.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "gui/Control.h"

enum class LayoutPlacement : int32_t {
  KeepSize = 1,  // only the position is set, then the item's Relayout
  Stretch = 2,   // the item gets an area through SetBounds (normally a nested layout)
};

class AutoLayout : public Control {
 public:
  using Item = std::pair<Control*, LayoutPlacement>;

  AutoLayout();

  // ---- New virtual operations, in slot order after Control's ----------------------------------
  // Empties the item list; nothing is deleted, nested layouts are left as they are.
  virtual void RemoveAll();
  // Appends (item, keep size) unless the item is the layout itself.
  virtual void Add(Control* item);
  // Appends (item, stretch) unless the item is the layout itself.
  virtual void AddStretched(Control* item);
  // Appends every control of the list with keep size.
  virtual void AddAll(std::vector<Control*> items);
  // Keep-size items that have a parent are added to that parent's children; stretched nested
  // layouts attach theirs.
  virtual void AttachChildren();
  virtual int32_t SumWidths();   // of the items' GetWidth
  virtual int32_t SumHeights();  // of the items' GetHeight
  // Places the items again in the layout's own area (SetBounds with its own geometry).
  virtual void Reflow();
  // Places items from the far end (right or bottom) backwards.
  virtual void SetReverse(bool value);
  // Empties the list; stretched nested layouts are cleared the same way; with `deleteItems` every
  // item (nested layouts after their clearing) is deleted, except the shared spacers.
  virtual void Clear(bool deleteItems);

  // ---- Control overrides ----------------------------------------------------------------------
  void OnDraw() override;  // the default-coloured border, seen only when put into the tree
  // The same operation on every item; the layout's own flags stay.
  void Hide() override;
  void Show() override;
  void Disable() override;
  void Enable() override;
  // The larger of the offer and the largest item GetWidth (GetHeight).
  int32_t WidthAtLeast(int32_t offered) override;
  int32_t HeightAtLeast(int32_t offered) override;
  // The smallest positive item minimum, or 0 when none is positive (5,000,000 or more counts as none).
  int32_t MinimumWidth() override;
  int32_t MinimumHeight() override;

  const std::vector<Item>& Items() const { return items; }
  bool IsReversed() const { return reverse; }

 protected:
  enum class Axis { Horizontal, Vertical };
  // Sets the item's position, then its Relayout.
  static void Keep(Control* item, int32_t top, int32_t left);
  // Places the items one after another along the axis inside the layout's bounds, from the start
  // or, reversed, from the far end backwards. A stretched item gets the whole length still free
  // and the layout's full breadth; a keep-size item only its position.
  void StackItems(Axis axis);

  std::vector<Item> items;
  bool reverse = false;
};

// gui/CheckBox.h
// The toolkit's two-state control: shows and flips a Boolean, either a flag of its owner (read
// optionally inverted) or a flag of its own. Drawn as a crossed box in lines, or from the shared
// pictures (checked / unchecked). A click flips the bound flag itself, fires `clicked` with the box
// and then reports to the parent's OnChildActivated; forms read the state with IsChecked.
//
//   auto* box = new CheckBox(form, "ShowLabels", 10, 10, &showLabels, false, true);
//   form->AddChild(box);
//
// It draws checked while it is checked, and while the left button is held on it (the pressed look).
// Layouts never stretch it. XML state: <Name Checked="1"/>, the stored flag, not inverted.
// Ownership: the bound flag belongs to the owner and must outlive the box. GUI thread only.
#pragma once

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

#include "gui/FixedSizeControl.h"

class CheckBox : public FixedSizeControl {
 public:
  // Bounds top, left, 12 x 12; with picture style both sides become the default font's line
  // height + 4. A null flag binds the box to its own flag (and then invert is not used).
  // Does not add itself to the parent's children.
  CheckBox(Control* parent, const std::string& name, int32_t top, int32_t left, bool* flag, bool invert,
           bool pictureStyle);

  // ---- Control overrides, in slot order -------------------------------------------------------
  void OnDraw() override;
  // When enabled, not yet handled and hovered or under the pointer: clears the keyboard focus,
  // flips the bound flag, fires `clicked`, reports to the parent and marks the event handled.
  void OnLeftClick(MouseEventArgs& event) override;
  // Opens the context menu, when there is one, with no target; marks the event handled.
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a drag over the box counts as a click; drag steps do nothing.
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  // Saving appends <Name Checked="0|1"/>; loading takes an integer "Checked" when the element and
  // attribute exist, else leaves the flag. False without a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // The box's own size, whatever is offered.

  // ---- New virtual operations -----------------------------------------------------------------
  // Stores the caption (a plain check box does not draw it; ToggleButton does).
  virtual void SetText(const std::string& caption);
  // The caption colour (red, green, blue; alpha is the GUI opacity when drawn).
  virtual void SetColour(const ColorRGBA& colour);

  // The bound flag, negated when inverted.
  bool IsChecked() const;
  // Writes the bound flag itself (not inverted); CheckBoxGroup uses it.
  void SetFlag(bool value) { *flag_ = value; }
  bool Flag() const { return *flag_; }
  // Binds the box to its own flag again and clears invert.
  void BindToOwnValue();
  // Binds the box to the owner's `flag` (not owned; must outlive the binding), read negated when
  // `invert`; a null flag binds it to its own flag.
  void Bind(bool* flag, bool invert);
  // Checked, or pressed: the left button held on it as of the last dispatched event.
  bool DrawsChecked() const;
  const ColorRGBA& CaptionColour() const { return captionColour_; }

  // Fired with the box on every click, before the parent hears of it.
  boost::signals2::signal<void(Control*)> clicked;

 private:
  bool Accepts(const MouseEventArgs& event);

  bool ownFlag_ = false;
  bool* flag_;
  bool invert_;
  bool pictureStyle_;
  ColorRGBA captionColour_{255, 255, 255, 255};
};

// gui/CheckBoxGroup.h
// Makes the check boxes placed in it mutually exclusive (radio buttons): a click on a member
// checks it and clears every other member, and a click on the checked member leaves it checked.
// The group is an invisible control at (0, 0) as large as can be; its members are its children,
// placed in the coordinates of the group's parent, and it draws nothing of its own.
//
//   auto* group = new CheckBoxGroup(form, "Sides");     // adds itself to the form
//   group->AddChild(new CheckBox(group, "Left", 10, 10, nullptr, false, true));
//
// The form hears of a click with the member (not the group) through OnChildActivated.
// Ownership: the members belong to whoever made them. GUI thread only.
#pragma once

#include <string>

#include "gui/Control.h"

class CheckBox;

class CheckBoxGroup : public Control {
 public:
  // Bounds (0, 0) and the largest int for width and height; appends itself to the parent's
  // children when there is a parent.
  CheckBoxGroup(Control* parent, const std::string& name);

  // ---- Control overrides ----------------------------------------------------------------------
  // Updates every member, front to back; the group has no update of its own.
  void Update() override;
  // Renders every member, back to front, without moving the origin.
  void Render() override;
  // While visible and the event is not yet handled: whether any member contains the point.
  bool Contains(const MouseEventArgs& event) override;
  // Checks the member, clears the others, then tells the group's parent about the member.
  void OnChildActivated(Control* child) override;

  // Sets every member's stored flag (not inverted) to whether it is `member`.
  void SetChecked(Control* member);
  // The first member from the front that IsChecked, or none.
  CheckBox* GetChecked();
};

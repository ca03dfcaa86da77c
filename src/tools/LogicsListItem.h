// tools/LogicsListItem.h
// One row of the logic search form's Elements page: a structure shown in the scene, with a check
// box that shows or hides it on both sides and its name, in its colour while it is shown.
// Owned by the page's view (deleted with its content). GUI thread only.
#pragma once

#include <memory>

#include "gui/Panel.h"

class CheckBox;
class Label;
class ObjectState;

class LogicsListItem : public Panel {
 public:
  // `state` must have a name entry; not owned.
  LogicsListItem(Control* parent, ObjectState* state);
  ~LogicsListItem() override;

  // The check box shows or hides the structure on both sides; every notice is passed on.
  void OnChildActivated(Control* child) override;
  void OnUpdate() override;
  int32_t GetWidth() override;  // what its layout needs at least

  ObjectState* const State;  // not owned: the registry's
  bool Shown;                // shown on a side when the row was built; the check box's flag
  std::unique_ptr<CheckBox> LeftCheck;
  std::unique_ptr<Label> ElementName;
};

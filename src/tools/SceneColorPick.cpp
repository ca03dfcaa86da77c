/*
 * Lets the colour picker edit a copy of a scene colour and carries the changes back.
 */
#include "tools/SceneColorPick.h"

#include "gui/ColorForm.h"

void SceneColorPick::Open(Rgba& color) {
  ColorForm* picker = TheColorForm();
  if (picker == nullptr) return;
  target_ = &color;
  edited_ = {color[0], color[1], color[2], color[3]};
  picker->Open(&edited_, nullptr, nullptr);
}

void SceneColorPick::Follow() {
  const ColorForm* picker = TheColorForm();
  // Once the picker edits something else, the scene's colour is no longer overwritten.
  if (target_ == nullptr || picker == nullptr || picker->Target() != &edited_) return;
  *target_ = {edited_.r, edited_.g, edited_.b, edited_.a};
}

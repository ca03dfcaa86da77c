/*
 * Keeps one program-wide holder pointer, returned by reference so callers can set it.
 */
#include "atlasviews/Scene3DViewHolder.h"

#include "gui/Control.h"

Control*& Scene3DViewHolder() {
  static Control* holder = nullptr;
  return holder;
}

bool Scene3DViewHeld() {
  const Control* holder = Scene3DViewHolder();
  return holder != nullptr && !holder->IsHidden();
}

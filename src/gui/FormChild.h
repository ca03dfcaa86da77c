// gui/FormChild.h
// Makes one child control of a form in one call: the control, built with its own constructor
// arguments (the form as its parent, its name, place, size...), gets its tooltip and goes into
// the form's member that owns it. The child becomes one of the form's children when a layout
// attaches it (AutoLayout::AttachChildren) or the form adds it (AddChild); the member deletes it
// with the form, and a deleted control takes itself out of its parent (gui/Control.h).
// GUI thread only.
//
//   OwnChild(save_, "Saves the file.", this, "SaveButton", 0, 0, "Save");  // a Button
//   // an IncrementalSlider kept in a std::unique_ptr<Slider>:
//   OwnChild<IncrementalSlider>(fade_, "Fades it.", this, "Fade", 0, 0, 0, 16, true);
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// Builds a `Made` (by default the slot's own type) from `args`, sets `tooltip` (an empty one
// leaves the control's own) and stores it in `slot`, which owns it from then on. Returns it.
template <class Made = void, class Slot, class... Args>
auto* OwnChild(std::unique_ptr<Slot>& slot, const std::string& tooltip, Args&&... args) {
  using Type = std::conditional_t<std::is_void_v<Made>, Slot, Made>;
  auto made = std::make_unique<Type>(std::forward<Args>(args)...);
  if (!tooltip.empty()) made->SetTooltip(tooltip);
  Type* child = made.get();
  slot = std::move(made);
  return child;
}

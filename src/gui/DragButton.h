// gui/DragButton.h
// A picture button without caption that hands its clicks and drag steps to handlers set by its
// owner: every left click, right click and left-drag step (and the release that ends a drag)
// while it is the hover control goes to the matching handler, or, without one, to the parent's
// OnChildActivated. The handlers' objects are not owned.
//
//   button->leftDragHandler = DragButton::Bind(this, &MyForm::OnHandleDragged);
//
// Does not add itself to its parent's children. GUI thread only.
#pragma once

#include <functional>

#include "gui/PictureButton.h"

class DragButton : public PictureButton {
 public:
  using Handler = std::function<void(DragButton*, MouseEventArgs&)>;

  DragButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
             int32_t height, int normalPictureId, int pressedPictureId);

  // A handler calling a member function of `object` (not owned; must outlive the button's use).
  template <typename T>
  static Handler Bind(T* object, void (T::*function)(DragButton*, MouseEventArgs&)) {
    return [object, function](DragButton* button, MouseEventArgs& event) { (object->*function)(button, event); };
  }

  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;

  // Empty at construction; the owner sets them directly.
  Handler leftClickHandler;
  Handler rightClickHandler;
  Handler leftDragHandler;

 private:
  // When not handled and this is the hover control: the handler, else NotifyParent; marks handled.
  void Hand(const Handler& handler, MouseEventArgs& event);
};

// gui/PopupForm.h
// A small transient minimal form, shown in front of everything, that hides itself when the user
// clicks anywhere outside it; the click that opened it does not close it. The logic search's
// result list uses it.
//
//   auto* popup = new PopupForm(document, "Results", 100, 100, 200, 150);
//   popup->SetAlwaysHit(true);   // every click in the window reaches it (or one of its children)
//   popup->Show();
//
// Its docking logic never runs: it stays where it is put. GUI thread only.
#pragma once

#include <string>

#include "gui/MinimalForm.h"

class PopupForm : public MinimalForm {
 public:
  // `document` is the document root (the toolkit does not know its class); the pop-up adds
  // itself to it like every form.
  PopupForm(Control* document, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);

  // Visible, in front, and the current click does not close it.
  void Show() override;
  // In front every frame; the click that showed it is over.
  void OnUpdate() override;
  // A click outside (tested without always-hit) hides it; the event stays unhandled.
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a drag acts as a click.
  void OnLeftDrag(MouseEventArgs& event) override;

  bool JustShown() const { return justShown; }

 private:
  bool justShown = false;
};

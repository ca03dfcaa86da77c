// tools/URLLink.h
// A web link on a text viewer page: its text (a tab in front) and an address. Hovering highlights
// it and puts its text into the key views' name line; a click opens the address in the user's
// browser through the scene's actions (the platform's safe opener in the program), but only an
// "http" or "https" address: anything else is ignored. Only the text itself
// takes the pointer, not the rest of its line. Each link draws its highlight from a registry state
// of its own, keyed by a program-wide link number (1, 2, ... in order of making), which it binds
// on its first update. The wheel scrolls the page it is on.
// Owned by its page (TextControl). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Label.h"

class Scene;  // atlasviews/Scene.h

class ObjectState;

class URLLink : public Label {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  // Takes the next link number.
  URLLink(Control* parent, const std::string& address);

  // ---- Control overrides, in slot order -------------------------------------------------------
  // False when hidden or disabled; else the text's own width (not the whole control) by the
  // control's height, edges included.
  bool Contains(const MouseEventArgs& event) override;
  void OnUpdate() override;  // binds the highlight state on the first update
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;  // handed to the page

  int32_t Number() const { return number_; }
  const std::string& Address() const { return address_; }
  ObjectState* State() const { return state_; }
  // The label's own colour while hovered or highlighted, else light blue.
  ColorRGBA CurrentColor() const;

 private:
  // Clears every highlight, highlights this link and names it in the key views.
  void HighlightLink(const std::string& key_text);

  int32_t number_;
  ObjectState* state_ = nullptr;  // not owned; the registry's state of the link number
  std::string address_;
 private:
  Scene* scene_ = nullptr;
};

// tools/ElementLink.h
// A structure link on a text viewer page: the structure's name (or the page's own text for it),
// wrapped like a label. Hovering highlights and names the structure; a click opens the
// structure's page (with Shift: shows the structure on both sides when it was hidden on both,
// else hides it); a right click, or a right drag that ends over it, opens the shared structure
// menu. Its text is white while hovered or highlighted, the structure's colour while shown on
// either side, else light blue. The wheel scrolls the page it is on.
// Owned by its page (TextControl), which deletes it with the page. GUI thread only.
#pragma once

#include <cstdint>

#include "gui/Label.h"

class Scene;  // atlasviews/Scene.h

class ObjectState;

class ElementLink : public Label {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  ElementLink(Control* parent, int32_t uid);

  // ---- Control overrides, in slot order -------------------------------------------------------
  // False when hidden or disabled; else the whole rectangle, edges included.
  bool Contains(const MouseEventArgs& event) override;
  void OnUpdate() override;  // binds the structure's state on the first update
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;  // handed to the page

  int32_t Uid() const { return uid_; }
  ObjectState* State() const { return state_; }
  // The colour the text is drawn in now (see above).
  ColorRGBA CurrentColor() const;

 private:
  // Clears every highlight and highlights the structure with its name.
  void HighlightStructure();

  int32_t uid_;
  ObjectState* state_ = nullptr;  // not owned; the registry's, bound on the first update
 private:
  Scene* scene_ = nullptr;
};

/*
 * Clears its own square of the window, publishes an interaction level to the scene and takes the
 * mouse for itself. Each mouse handler marks its event handled whatever else it does; beyond that,
 * right drags go to the scene and the wheel steps the view distance in the shared settings.
 */
#include "atlasviews/KeyControl3D.h"

#include <GL/glew.h>

#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlas/ViewDistanceWheel.h"
#include "core/BackgroundColor.h"
#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

void KeyControl3D::OnDraw() {
  const BackgroundColor& background = TheBackgroundColor();
  FillRect(ColorRGBA{background.r, background.g, background.b, 255});
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  GL::PushMatrix();
  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport but obeys the scissor box, so without this the whole window would
  // be cleared.
  glScissor(ScreenLeft(), ScreenBottomGL(), width, height);
  glViewport(ScreenLeft(), ScreenBottomGL(), width, height);
  SetViewportPerspective(width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  UpdateInteractionLevel();
  // The attribute stack holds no matrices, so the 2D projection has to be set again explicitly.
  SetOrtho2D();
  GL::PopMatrix();
  GL::PopAttrib();
}

void KeyControl3D::UpdateInteractionLevel() const {
  Scene* dazo = scene_;
  if (dazo == nullptr || dazo->CurrentBodyArea() == nullptr) return;
  const WindowState& window = Toolkit().Window;
  // The buttons are read from the window, so a drag begun in another view also gives level 2.
  const bool held = window.IsKeyDown(platform::vk::kLButton) || window.IsKeyDown(platform::vk::kRButton);
  dazo->Views().interactionLevel = held ? 2 : 1;
}

void KeyControl3D::OnMouseMove(MouseEventArgs& event) { event.handled = true; }
void KeyControl3D::OnLeftClick(MouseEventArgs& event) { event.handled = true; }
void KeyControl3D::OnRightClick(MouseEventArgs& event) { event.handled = true; }
void KeyControl3D::OnLeftDrag(MouseEventArgs& event) { event.handled = true; }

void KeyControl3D::OnRightDrag(MouseEventArgs& event) {
  if (!event.handled)
    if (Scene* dazo = scene_) dazo->OnRightDrag(event);
  event.handled = true;
}

void KeyControl3D::OnMouseWheel(MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings =
      scene_ != nullptr ? scene_->Settings() : nullptr;
  // A wheel turn outside the view changes nothing but is still marked handled.
  if (!event.handled && Contains(event) && settings)
    StepViewDistance(*settings, event.wheel, Toolkit().Window.IsKeyDown(platform::vk::kShift));
  event.handled = true;
}

bool KeyControl3D::SaveOrLoadState(bool, int32_t, TiXmlNode*) { return true; }

/*
 * Paints the scene's current body area in 3D inside this control's rectangle and answers drags and
 * wheel turns. Updating, drawing and input work on settings, camera and view state obtained from
 * the scene, so a value set here stays set for its other readers. With no scene the rectangle is
 * still filled, bordered and cleared, and the wheel over it is still consumed.
 */
#include "tools/BodyAreaTextureControl.h"

#include <GL/glew.h>

#include "atlas/BodyArea.h"
#include "atlas/ViewDistanceWheel.h"
#include "atlasviews/BodyArea3DView.h"
#include "atlasviews/Camera.h"
#include "atlasviews/Scene.h"
#include "core/BackgroundColor.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"
#include "gui/MouseEventArgs.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

void BodyAreaTextureControl::OnUpdate() {
  Scene* scene = scene_;
  if (scene == nullptr) return;
  const std::shared_ptr<CurrentDrawSettings> settings = scene->Settings();
  const std::shared_ptr<Camera> camera = scene->SceneCamera();
  if (!settings || !camera) return;
  settings->TranslateX3D = 0;
  settings->TranslateY3D = 0;
  camera->free_mode = false;
  settings->EnabledSpin = false;
}

void BodyAreaTextureControl::OnDraw() {
  const BackgroundColor& background = TheBackgroundColor();
  FillRect(ColorRGBA{background.r, background.g, background.b, 255});
  DrawBorder(DefaultBorderColor);
  const int32_t left = ScreenLeft();
  const int32_t bottom = ScreenBottomGL();
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  GL::PushMatrix();
  // glClear ignores the viewport; without the scissor it would wipe the whole window's colour,
  // depth and stencil.
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, bottom, width, height);
  glViewport(left, bottom, width, height);
  SetViewportPerspective(width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  Scene* scene = scene_;
  if (BodyArea* area = scene != nullptr ? scene->CurrentBodyArea() : nullptr) {
    const WindowState& window = Toolkit().Window;
    const bool held =
        window.IsKeyDown(platform::vk::kLButton) || window.IsKeyDown(platform::vk::kRButton);
    scene->Views().interactionLevel = held ? 2 : 1;
    // Turns bottom, counted up from the window's foot, into the upper edge's distance from the
    // top: window height 800, bottom 100 and height 300 give 400.
    Draw3DView(*scene, *area, left, window.Height - bottom - height, width, height);
  }
  SetOrtho2D();
  GL::PopMatrix();
  GL::PopAttrib();
}

void BodyAreaTextureControl::OnRightDrag(MouseEventArgs& event) {
  if (event.handled) return;
  if (Scene* scene = scene_) scene->OnRightDrag(event);
}

void BodyAreaTextureControl::OnMouseWheel(MouseEventArgs& event) {
  if (event.handled || !Contains(event)) return;
  Scene* scene = scene_;
  const std::shared_ptr<CurrentDrawSettings> settings =
      scene != nullptr ? scene->Settings() : nullptr;
  if (settings && settings->Enabled2D) StepViewDistance(*settings, event.wheel, ShiftHeld());
  // Marked handled even when the 2D view is off and no step was taken.
  event.handled = true;
}

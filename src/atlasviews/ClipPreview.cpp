/*
 * Draws a small colour cube that turns with the scene and is cut by the scene's clip planes.
 * OnUpdate copies the scene's switches and angles into settings that the camera shares, and OnDraw
 * then renders the cube from a display list inside the preview's own rectangle. Mouse input goes
 * the other way, to the scene, and its effect on the angles comes back with a later update.
 */
#include "atlasviews/ClipPreview.h"

#include <GL/glew.h>

#include "atlasviews/ClipPlaneCaps.h"
#include "atlasviews/Scene.h"
#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr ColorRGBA kBorderBlue{0, 0, 250, 255};

// The unit cube's faces, counter-clockwise seen from outside.
constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
}  // namespace

ClipPreview::ClipPreview(Control* parent, int32_t side)
    : Control(parent, "ClipPreview", 0, 0, side, side),
      camera_(std::make_shared<Camera>()),
      settings_(std::make_shared<CurrentDrawSettings>()) {
  // The viewing distance starts midway in its range of 1 to 2, and these settings stay the
  // preview's own; OnUpdate does not overwrite them.
  settings_->TranslateZ3DMin = 1.0f;
  settings_->TranslateZ3DMax = 2.0f;
  settings_->TranslateZ3D = 1.5f;
  settings_->Translate3DOffsetX = 0.5;
  settings_->Translate3DOffsetY = 0.5;
  settings_->Translate3DOffsetZ = 0.5;
  camera_->settings = settings_;
}

void ClipPreview::OnUpdate() {
  Scene* scene = scene_;
  if (scene == nullptr || !scene->Settings()) return;
  const CurrentDrawSettings& sceneSettings = *scene->Settings();
  settings_->Enabled2D = sceneSettings.Enabled2D;
  settings_->Enabled3D = sceneSettings.Enabled3D;
  settings_->Rotate3DHorizontalDegrees = sceneSettings.Rotate3DHorizontalDegrees;
  settings_->Rotate3DVerticalDegrees = sceneSettings.Rotate3DVerticalDegrees;
}

void ClipPreview::CompileCube() {
  cube_.Compile([] {
    // These states are set whenever the list is called, and OnDraw's PopAttrib undoes them. Smooth
    // shading is what blends the corner colours across a face.
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    for (const auto& face : kFaces) {
      for (int corner : face) {
        // The bits of a corner number are its coordinates: corner 5 is binary 101, so x = 1, y =
        // 0, z = 1, drawn in magenta.
        const float x = corner & 1 ? 1.0f : 0.0f;
        const float y = corner & 2 ? 1.0f : 0.0f;
        const float z = corner & 4 ? 1.0f : 0.0f;
        glColor3f(x, y, z);
        glVertex3f(x, y, z);
      }
    }
    glEnd();
  });
}

void ClipPreview::DrawCube() { cube_.Call(); }

void ClipPreview::OnDraw() {
  // Compiled at the first draw, when a GL context is current, and reused afterwards.
  if (cube_.Id() == 0) CompileCube();
  DrawBorder(kBorderBlue);
  GL::PushMatrix();
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_DEPTH_CLAMP);
  FillRect({0, 0, 0, Toolkit().Window.GuiAlpha});

  const int32_t w = GetWidth(), h = GetHeight();
  // The depth and stencil under the preview may hold the scene's; the cube needs its own.
  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport but obeys the scissor box, which keeps the clear from wiping the
  // rest of the window.
  glScissor(ScreenLeft(), ScreenBottomGL(), w, h);
  glClearStencil(kCapStencilClear);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  SetViewportPerspective(w, h);
  // Set after the perspective call so that the preview's own place in the window is the viewport
  // in force.
  glViewport(ScreenLeft(), ScreenBottomGL(), w, h);
  glLoadIdentity();
  camera_->Apply();
  // Moves the cube's centre to the origin, so that it turns about its middle and not about a
  // corner.
  glTranslated(-0.5, -0.5, -0.5);

  // A cut cube is open and shows the inside of its faces, so culling stays off for the capped
  // drawing. The closed cube below can cull its back faces.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  // Without a scene no plane cuts the cube.
  ClipPlaneRecordSet unused{};
  ClipPlaneRecordSet& records = scene_ != nullptr ? scene_->Views().clipPlanes : unused;
  if (!DrawCappedByClipPlanes(records, [this] { DrawCube(); })) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    DrawCube();
  }
  glDisable(GL_DEPTH_TEST);
  SetOrtho2D();
  // Popped in the reverse order of the pushes: this brings back the matrix mode, so that PopMatrix
  // acts on the stack that was pushed.
  GL::PopAttrib();
  GL::PopMatrix();
}

void ClipPreview::OnLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  if (Scene* scene = scene_) scene->OnRightDrag(event);
  // Marked as handled even without a scene, so the preview consumes the click either way.
  event.handled = true;
}

void ClipPreview::OnLeftDrag(MouseEventArgs& event) { OnLeftClick(event); }

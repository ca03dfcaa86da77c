// The 3D view of a body area: the camera applied and the structure models drawn; and its pick.
#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "atlas/BodyArea.h"
#include "atlas/Camera.h"
#include "atlas/ElementDrawing.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceDrawing.h"
#include "atlas/StructureClick.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/MouseEventArgs.h"
#include "gui/WindowState.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"

namespace {
constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr double kFieldOfView = 60, kNearPlane = 0.25, kFarPlane = 4096;
}  // namespace

// The placement acts first, then the shift by half of each extent. With an identity placement and
// ScaleX 200, x runs from -100 to 100 instead of 0 to 200. Drawing and picking both use this
// matrix, so a pick tests the models where they are drawn.
glm::dmat4 BodyArea::ModelTransform3D() const {
  return glm::translate(glm::dmat4(1.0), glm::dvec3(-ScaleX / 2, -ScaleY / 2, -ScaleZ / 2)) * PlacementTransform();
}

void BodyArea::Draw3DView(int32_t left, int32_t top, int32_t width, int32_t height) {
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  const std::shared_ptr<Camera> camera = CurrentCamera();
  // A zero height would also divide by zero in the aspect ratio below.
  if (!settings || !camera || width <= 0 || height <= 0) return;
  GL::PushAttrib(kAllAttributes);
  // OpenGL counts rows from the window's bottom edge, while top counts down from its upper edge:
  // in a window 1000 high, top 100 and height 300 give 600.
  const int32_t bottom = TheWindowState().Height - top - height;
  glViewport(left, bottom, width, height);
  glScissor(left, bottom, width, height);
  // glClear ignores the viewport but obeys the scissor box; without this test it would wipe the
  // other views in the window.
  glEnable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  // The attribute stack saves no matrices, so projection and modelview are pushed here and popped
  // separately at the end.
  GL::PushMatrix();
  const glm::dmat4 projection = glm::perspective(glm::radians(kFieldOfView),
                                                 static_cast<double>(width) / height, kNearPlane, kFarPlane);
  glLoadMatrixd(glm::value_ptr(projection));
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  camera->Apply();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (ShadersEnabled())
    if (const std::shared_ptr<Shader> shader = ShaderManager::GetShader(TheShaderList(), "Solid Unlighted"))
      shader->Use();
  SetSliceUniforms(settings->Opacity3DBezier, 1, 1, true);
  Element::DrawLayersTransformed(ModelTransform3D());
  if (ShadersEnabled()) glUseProgram(0);
  GL::PopMatrix();
  // PopMatrix acts on the stack of the current matrix mode, so the mode must be switched before
  // each pop.
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
  GL::PopAttrib();
}

// Casts a ray through the window point and returns the nearest model hit, or null. Callers read
// hit only when a structure comes back. Without a camera whose viewport has a positive size, both
// ray ends stay at the origin.
ObjectState* BodyArea::PickStructure(double window_x, double window_y, glm::dvec3& hit) {
  const std::shared_ptr<Camera> camera = CurrentCamera();
  glm::dvec3 near_point(0), far_point(0);
  if (camera && camera->viewport[2] > 0 && camera->viewport[3] > 0) {
    const glm::dvec4 viewport(camera->viewport[0], camera->viewport[1], camera->viewport[2], camera->viewport[3]);
    const double y = TheWindowState().Height - window_y;
    // Window depth 0 unprojects to the near plane and 1 to the far plane, so the two points span
    // the whole visible depth.
    near_point = glm::unProject(glm::dvec3(window_x, y, 0), camera->view_matrix, camera->projection_matrix, viewport);
    far_point = glm::unProject(glm::dvec3(window_x, y, 1), camera->view_matrix, camera->projection_matrix, viewport);
  }
  const glm::dmat4 model = ModelTransform3D();
  // The models are tested in slice coordinates, so the ray goes through the inverse matrix and the
  // hit comes back through the model matrix.
  const glm::dmat4 to_slice = glm::inverse(model);
  glm::dvec3 slice_hit;
  ObjectState* state = ObjectStateRegistry::NearestModelHit(glm::dvec3(to_slice * glm::dvec4(near_point, 1)),
                                                             glm::dvec3(to_slice * glm::dvec4(far_point, 1)), slice_hit);
  hit = glm::dvec3(model * glm::dvec4(slice_hit, 1));
  return state;
}

// The position comes from CurrentMouseEvent; the argument only carries the handled flag. A miss
// leaves the old highlight and the event unhandled, so others can still take it.
void BodyArea::OnModelHover(MouseEventArgs& event) {
  if (event.handled) return;
  glm::dvec3 hit;
  if (ObjectState* state = PickStructure(CurrentMouseEvent().x, CurrentMouseEvent().y, hit)) {
    ObjectStateRegistry::ClearHighlight(false);
    ObjectStateRegistry::Highlight(state, true);
    event.handled = true;
  }
}

void BodyArea::OnModelLeftClick(MouseEventArgs& event) {
  if (event.handled) return;
  glm::dvec3 hit;
  if (ObjectState* state = PickStructure(CurrentMouseEvent().x, CurrentMouseEvent().y, hit)) {
    // The cursor moves before the click is handled, so code run by the click already sees the new
    // point.
    Cursor[0] = hit.x, Cursor[1] = hit.y, Cursor[2] = hit.z;
    HandleStructureClick(state, event);
    ObjectStateRegistry::ClearHighlight(false);
    ObjectStateRegistry::Highlight(state, true);
    event.handled = true;
  }
}

void BodyArea::OnModelRightClick(MouseEventArgs& event) {
  if (event.handled) return;
  glm::dvec3 hit;
  if (ObjectState* state = PickStructure(CurrentMouseEvent().x, CurrentMouseEvent().y, hit)) {
    Cursor[0] = hit.x, Cursor[1] = hit.y, Cursor[2] = hit.z;
    // The menu hook is optional; without it the click still moves the cursor and highlights the
    // structure.
    if (TheStructureClickHooks().openMenu) TheStructureClickHooks().openMenu(*state);
    ObjectStateRegistry::ClearHighlight(false);
    ObjectStateRegistry::Highlight(state, true);
    event.handled = true;
  }
}

#include "atlasviews/BodyArea3DView.h"

#include <GL/glew.h>

#include <algorithm>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/BodyAreaPictures.h"
#include "atlasviews/Camera.h"
#include "atlasviews/ClipPlaneCaps.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/MeshDrawing.h"
#include "atlasviews/ModelPassKey.h"
#include "atlasviews/PassLayer.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/SliceDrawing.h"
#include "atlasviews/StructureClick.h"
#include "atlasviews/ViewPicture.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "volume/FrameBufferObject.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeRenderer.h"
#include "volume/VolumeTexture.h"

namespace {
constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr double kFieldOfView = 60, kNearPlane = 0.25, kFarPlane = 4096;
constexpr const char* kFrameBufferName = "FBO_3D";

// The models under the current model-view, cut and capped by the enabled clip plane. The planes
// are given over the unit box, the scan's texture coordinates, which spans the area's extent
// centred on the origin of the 3D view; the models are drawn in that box's space.
void DrawModelsCapped(ClipPlaneRecordSet& planes, const glm::dvec3& extent,
                      const glm::dmat4& model) {
  const glm::dmat4 unit_box = glm::scale(glm::translate(glm::dmat4(1.0), -extent / 2.0), extent);
  const glm::dmat4 in_box = glm::inverse(unit_box) * model;
  const auto draw = [&in_box] { Element::DrawLayersSeeThrough(in_box); };
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(unit_box));
  if (!DrawCappedByClipPlanes(planes, draw)) draw();
  GL::PopMatrix();
}

// Everything the models' picture is drawn from, read once the view's matrices and the models'
// program are set: the GL state with the program's uniforms, the placement, the states and models
// (each state's look apart, in `looks`), and the clip planes that cut and cap them.
ViewPictureKey ModelsPictureKey(const ClipPlaneRecordSet& planes, const BodyArea& area,
                                std::vector<StateLook>& looks) {
  ViewPictureKey key;
  AddCurrentGLState(key);
  key.Add(area.ModelTransform3D());
  const glm::dvec3 reach = MeshVertexShiftBound();
  key.Add(&reach.x, 3);
  AddModelStates(key, looks);
  AddClipPlaneRecords(planes, key);
  return key;
}

// The models over the cleared view. Their picture is the same again while nothing it is drawn from
// changes, and is then copied back (with the depth and stencil it leaves); when only structures'
// looks changed, the part they can touch is cleared and drawn again over it. The ray caster's
// picture and a spinning view change every frame and are drawn afresh.
void DrawModelsPicture(ClipPlaneRecordSet& planes, const BodyArea& area, ViewPicture& picture,
                       const WindowBox& box, bool keep) {
  std::vector<StateLook> looks;
  const ViewPictureKey key = keep ? ModelsPictureKey(planes, area, looks) : ViewPictureKey{};
  const glm::dmat4 model = area.ModelTransform3D();
  const auto area_of = [&model](const ObjectState& state, WindowBox& touched) {
    return ModelsWindowBox(state, model, touched);
  };
  const WindowBox part = picture.Restore(key, looks, box, area_of);
  if (part.width <= 0 || part.height <= 0) return;
  GL::PushAttrib(GL_SCISSOR_BIT);
  glScissor(part.left, part.bottom, part.width, part.height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  DrawModelsCapped(planes, glm::dvec3(area.ScaleX, area.ScaleY, area.ScaleZ), model);
  GL::PopAttrib();
  if (keep)
    picture.Keep(key, looks, box);
  else
    picture.Drop();
}

void SetWriteScaledDepth(bool on) {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program == 0) return;
  const GLint at = glGetUniformLocation(static_cast<GLuint>(program), "WriteScaledDepth");
  if (at >= 0) glUniform1i(at, on ? 1 : 0);
}

// The scene's volume set, when it has a ray caster and "FBO_3D" can be had at the window's size.
std::shared_ptr<VolumeTexture> RayCastVolumeSet(Scene& scene,
                                                std::shared_ptr<FrameBufferObject>& fbo) {
  if (!scene.Views().volumeRendering || !ShadersEnabled()) return nullptr;
  std::shared_ptr<VolumeTexture> set = scene.GetVolumeTexture();
  if (!set || !set->Renderer()) return nullptr;
  const WindowState& window = Toolkit().Window;
  fbo = TheFrameBufferObjects().Ensure(kFrameBufferName, VolumeRenderer::kAttachmentCount,
                                       window.Width, window.Height);
  return fbo && fbo->complete ? set : nullptr;
}
}  // namespace

void Draw3DView(Scene& scene, BodyArea& area, int32_t left, int32_t top, int32_t width,
                int32_t height) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  const std::shared_ptr<Camera> camera = scene.SceneCamera();
  SceneViews& views = scene.Views();
  if (!settings || !camera || width <= 0 || height <= 0) return;
  GL::PushAttrib(kAllAttributes);
  const int32_t bottom = Toolkit().Window.Height - top - height;
  glViewport(left, bottom, width, height);
  glScissor(left, bottom, width, height);
  glEnable(GL_SCISSOR_TEST);
  glClearStencil(kCapStencilClear);
  glMatrixMode(GL_PROJECTION);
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
  SetSliceUniforms(scene, settings->Opacity3DBezier, 1, 1, true);
  const glm::dvec3 extent(area.ScaleX, area.ScaleY, area.ScaleZ);
  std::shared_ptr<FrameBufferObject> fbo;
  const std::shared_ptr<VolumeTexture> set = RayCastVolumeSet(scene, fbo);
  if (!views.pictures) views.pictures = std::make_shared<BodyAreaPictures>();
  if (!views.pictures->models3D) views.pictures->models3D = std::make_shared<ViewPicture>();
  DrawModelsPicture(views.clipPlanes, area, *views.pictures->models3D,
                    {left, bottom, width, height}, !set && !settings->EnabledSpin);
  if (set) {
    // The ray caster works over the whole window, with this view's picture in its rectangle: the
    // models again into its slice image, at the depth it compares its samples with, so that the
    // rays stop at them.
    SceneViewFrame& view = views.rayCastFrame;
    view = {left, bottom, width, height, glm::dmat4(1.0)};
    glGetDoublev(GL_PROJECTION_MATRIX, glm::value_ptr(view.projection));
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbo->width, fbo->height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(WindowProjection(view, fbo->width, fbo->height)));
    glMatrixMode(GL_MODELVIEW);
    VolumeRenderer::BeginSceneSlices(*fbo, views.interactionLevel);
    SetWriteScaledDepth(true);
    DrawModelsCapped(views.clipPlanes, extent, area.ModelTransform3D());
    SetWriteScaledDepth(false);
    VolumeRenderer::EndSceneSlices();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(view.projection));
    glMatrixMode(GL_MODELVIEW);
    glViewport(left, bottom, width, height);
    glEnable(GL_SCISSOR_TEST);
    if (ShadersEnabled()) glUseProgram(0);
    set->Renderer()->Render(set->GetCurrentVolume());
    view = {};
    // The ray caster applied the camera over the whole window; picking needs this view's capture.
    GL::PushMatrix();
    glLoadIdentity();
    camera->Apply();
    GL::PopMatrix();
  }
  if (ShadersEnabled()) glUseProgram(0);
  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
  GL::PopAttrib();
}

void DropViewPictures(Scene& scene) {
  const std::shared_ptr<BodyAreaPictures>& pictures = scene.Views().pictures;
  if (!pictures) return;
  if (pictures->models3D) pictures->models3D->Drop();
  if (pictures->axialModels) pictures->axialModels->Drop();
}

ObjectState* PickStructure(const Scene& scene, BodyArea& area, double window_x, double window_y,
                           glm::dvec3& hit) {
  const std::shared_ptr<Camera> camera = scene.SceneCamera();
  glm::dvec3 near_point(0), far_point(0);
  if (camera && camera->viewport[2] > 0 && camera->viewport[3] > 0) {
    const glm::dvec4 viewport(camera->viewport[0], camera->viewport[1], camera->viewport[2], camera->viewport[3]);
    const double y = Toolkit().Window.Height - window_y;
    near_point = glm::unProject(glm::dvec3(window_x, y, 0), camera->view_matrix, camera->projection_matrix, viewport);
    far_point = glm::unProject(glm::dvec3(window_x, y, 1), camera->view_matrix, camera->projection_matrix, viewport);
  }
  // Only what the clip planes keep is drawn, and so only that is hit.
  const std::optional<std::pair<double, double>> kept =
      KeptPartOfSegment(scene.Views().clipPlanes, glm::dvec3(area.ScaleX, area.ScaleY, area.ScaleZ),
                        near_point, far_point);
  if (!kept) return nullptr;
  const glm::dvec3 ray = far_point - near_point;
  far_point = near_point + kept->second * ray;
  near_point = near_point + kept->first * ray;
  const glm::dmat4 model = area.ModelTransform3D();
  const glm::dmat4 to_slice = glm::inverse(model);
  glm::dvec3 slice_hit;
  ObjectState* state = ObjectStateRegistry::NearestModelHit(glm::dvec3(to_slice * glm::dvec4(near_point, 1)),
                                                             glm::dvec3(to_slice * glm::dvec4(far_point, 1)), slice_hit);
  // Out in the frame of the cursor and the slice views, not the 3D view's centred one: the
  // cursor's depth chooses the slice shown.
  hit = glm::dvec3(area.PlacementTransform() * glm::dvec4(slice_hit, 1));
  return state;
}

void OnModelHover(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  if (event.handled) return;
  SceneActions& actions = scene.Actions();
  glm::dvec3 hit;
  if (ObjectState* state =
          PickStructure(scene, area, Toolkit().Input.current.x, Toolkit().Input.current.y, hit)) {
    ObjectStateRegistry::ClearHighlight(false, actions);
    ObjectStateRegistry::Highlight(state, true, actions);
    event.handled = true;
  }
}

void OnModelLeftClick(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  if (event.handled) return;
  SceneActions& actions = scene.Actions();
  glm::dvec3 hit;
  if (ObjectState* state =
          PickStructure(scene, area, Toolkit().Input.current.x, Toolkit().Input.current.y, hit)) {
    area.Cursor[0] = hit.x, area.Cursor[1] = hit.y, area.Cursor[2] = hit.z;
    HandleStructureClick(state, event, area.Midline, actions);
    ObjectStateRegistry::ClearHighlight(false, actions);
    ObjectStateRegistry::Highlight(state, true, actions);
    event.handled = true;
  }
}

void OnModelRightClick(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  if (event.handled) return;
  SceneActions& actions = scene.Actions();
  glm::dvec3 hit;
  if (ObjectState* state =
          PickStructure(scene, area, Toolkit().Input.current.x, Toolkit().Input.current.y, hit)) {
    // The cursor, and with it the slice being read, stays: the menu's "Find Slice" moves it.
    actions.OpenStructureMenu(*state);
    ObjectStateRegistry::ClearHighlight(false, actions);
    ObjectStateRegistry::Highlight(state, true, actions);
    event.handled = true;
  }
}

// drag (dx, dy) and keys -> effect
//   free camera, turn mode 0  -> yaw dx/10, pitch dy/10 degrees
//   free camera, turn mode 1  -> angles (dx/10, dy/10, 0) radians
//   Shift and Ctrl            -> pan: x += 2 dx, y -= 2 dy, each within the largest extent
//   otherwise                 -> vertical += dy/2 (clamped to [-89, 89] when asked, wrapped into
//                                (-90, 270]); horizontal += dx/2, or -= dx/2 while upside down
void OnRotateDrag(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (event.handled || !settings) return;
  const double dx = event.dx, dy = event.dy;
  event.handled = true;
  const std::shared_ptr<Camera> camera = scene.SceneCamera();
  if (camera && camera->free_mode) {
    const double a = static_cast<float>(dx * 0.1), b = static_cast<float>(dy * 0.1);
    if (camera->turn_mode == 0)
      camera->TurnYawPitch(b, a);
    else if (camera->turn_mode == 1)
      camera->TurnAngles(a, b, 0);
    camera->UpdateViewMatrix();
    return;
  }
  const WindowState& window = Toolkit().Window;
  if (window.IsKeyDown(platform::vk::kShift) && window.IsKeyDown(platform::vk::kControl)) {
    settings->TranslateX3D =
        std::clamp(settings->TranslateX3D + 2 * dx, -area.LargestExtent, area.LargestExtent);
    settings->TranslateY3D =
        std::clamp(settings->TranslateY3D - 2 * dy, -area.LargestExtent, area.LargestExtent);
    return;
  }
  double vertical = settings->Rotate3DVerticalDegrees + 0.5 * dy;
  if (settings->ClampRotate3DVerticalDegrees) vertical = std::clamp(vertical, -89.0, 89.0);
  if (vertical < -90) vertical += 360;
  if (vertical > 270) vertical -= 360;
  settings->Rotate3DVerticalDegrees = vertical;
  const bool upright = vertical >= -90 && vertical <= 90;
  settings->Rotate3DHorizontalDegrees += (upright ? 0.5 : -0.5) * dx;
}

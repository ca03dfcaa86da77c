#include "atlasviews/BodyAreaSliceViews.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlasviews/BodyAreaPictures.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/MeshDrawing.h"
#include "atlasviews/ModelPassKey.h"
#include "atlasviews/PassLayer.h"
#include "atlasviews/ScanCuts.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"
#include "atlasviews/SliceRecordDrawing.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace {
// Everything glPushAttrib can save.
constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr uint8_t kLabelAlpha = 128;

void UseUnlightedShader() {
  if (!ShadersEnabled()) return;
  if (const std::shared_ptr<Shader> shader = ShaderManager::GetShader(TheShaderList(), "Solid Unlighted"))
    shader->Use();
}

void UseNoShader() {
  if (ShadersEnabled()) glUseProgram(0);
}

// Through `layer`, the models cut by `planes` under `matrix` (and with `wireframe` the hidden
// structures), once the view's matrices and the models' program are set: the layer's key is
// everything the pass is drawn from, read then.
void DrawCutModelsPass(PassLayer& layer, std::vector<GLClipPlane>& planes, const glm::dmat4& matrix,
                       bool wireframe) {
  ViewPictureKey key;
  std::vector<StateLook> looks;
  AddCurrentGLState(key);
  AddModelStates(key, looks);
  const glm::dvec3 reach = MeshVertexShiftBound();
  key.Add(&reach.x, 3);
  for (const GLClipPlane& plane : planes) {
    key.Add(plane.equation.data(), 4);
    key.Add(&plane.anchor.x, 3);
  }
  key.Add(matrix);
  key.Add(wireframe ? 1.0 : 0.0);
  const auto area_of = [&matrix](const ObjectState& state, WindowBox& box) {
    return ModelsWindowBox(state, matrix, box);
  };
  layer.Draw(key, looks, area_of, [&] {
    if (wireframe) Element::DrawHiddenLayer(1, planes, matrix);
    Element::DrawLayersClipped(planes, matrix);
  });
}

// A label centred on x, its top at y.
void Label(const std::string& text, const glm::dvec4& at, double y_offset = 0) {
  Toolkit().DefaultFont->DrawText(text, at.x - Toolkit().DefaultFont->TextWidth(text) / 2.0, at.y + y_offset);
}
}  // namespace

// The labels name the sides of the screen, so they are placed by the view's zoom and stretch but
// not by its mirrors: a mirrored view would otherwise carry each letter to the opposite side of
// the anatomy it names (and write it backwards).
void DrawOrientationLabels(BodyArea& area, const CurrentDrawSettings& settings, int32_t slice) {
  const glm::dvec3 centre(area.ScaleX / 2, area.ScaleY / 2, 0);
  const glm::dmat4 place =
      glm::translate(glm::dmat4(1.0), centre) *
      glm::scale(glm::dmat4(1.0),
                 glm::dvec3(std::fabs(area.View2D[0][0]), std::fabs(area.View2D[1][1]), 1)) *
      glm::translate(glm::dmat4(1.0), -centre);
  const double w = area.ScaleX, h = area.ScaleY;
  const double line = Toolkit().DefaultFont->LineHeight();
  glColor4ub(255, 255, 255, kLabelAlpha);
  Label(IntToString(slice), place * glm::dvec4(10, 0, 0, 1));
  Label(settings.DrawProne ? "P" : "A", place * glm::dvec4(w / 2, 0, 0, 1));
  Label(settings.DrawProne ? "A" : "P", place * glm::dvec4(w / 2, h, 0, 1), -line);
  Label(settings.ReverseLeftRight ? "L" : "R", place * glm::dvec4(10, h / 2, 0, 1));
  Label(settings.ReverseLeftRight ? "R" : "L", place * glm::dvec4(w - 10, h / 2, 0, 1));
}

void DrawBodyArea(Scene& scene, BodyArea& area) {
  if (!scene.Settings()) return;
  const WindowState& window = Toolkit().Window;
  GL::PushAttrib(kAllAttributes);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (window.EyeSeparation <= 0) {
    SetWindowPerspective();
    DrawAxialView(scene, area);
  } else {
    DrawAxialView(scene, area);
    SetWindowPerspective();
  }
  GL::PopAttrib();
}

void DrawAxialView(Scene& scene, BodyArea& area) {
  GL::PushAttrib(kAllAttributes);
  // The pan stays on this view: whatever draws next (the 3D view, the forms) gets the model-view
  // matrix it had.
  GL::PushMatrix();
  const int32_t slice = area.CurrentSliceNumber();
  SetOrtho2D();
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (settings && settings->Enabled2D) {
    glTranslated(settings->TranslateX2D, settings->TranslateY2D, 0);
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(area.View2D));
    glMultMatrixd(glm::value_ptr(area.Rotation2D));
    glTranslated(area.ScaleX / 2, area.ScaleY / 2, 0);
    DrawAxialSlice(scene, area, slice);
    GL::PopMatrix();
    // Over the slice, so that the scan does not cover them.
    if (Toolkit().DefaultFont) DrawOrientationLabels(area, *settings, slice);
  }
  GL::PopMatrix();
  GL::PopAttrib();
}

// Slice coordinates onto the drawing plane of the axial slice `slice_number`: the slice's bottom
// at depth 0. (Picking reads the window's y downwards as the atlas's y, so the slice is drawn
// unmirrored.)
glm::dmat4 AxialPlaneShift(const BodyArea& area, int32_t slice_number) {
  return glm::translate(glm::dmat4(1.0),
                        glm::dvec3(0, 0, area.SliceThickness / 2 - area.SliceDepth(slice_number)));
}

void DrawAxialSlice(Scene& scene, BodyArea& area, int32_t slice_number) {
  GL::PushMatrix();
  // The slice's light and blending stay inside: the thumbnails draw it among the forms.
  GL::PushAttrib(GL_LINE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
  glLineWidth(1.0f);
  glTranslated(-area.ScaleX / 2, -area.ScaleY / 2, 0);
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (settings) {
    const glm::dmat4 placement = area.PlacementTransform();
    const std::shared_ptr<VolumeTexture> volume = scene.GetVolumeTexture();
    // The scan through the slice's middle where the alignment put it, under the atlas's slice.
    if (volume) DrawScanCut(*volume, area, KeyOrientation::kAxial, area.SliceDepth(slice_number));
    const glm::dmat4 k = AxialPlaneShift(area, slice_number);
    const glm::dmat4 onto_plane = k * placement;
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    UseUnlightedShader();
    if (const int32_t position = area.SlicePosition(slice_number); position >= 0) {
      SetSliceUniforms(scene, 1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight,
                       false);
      SetSliceLight();
      glNormal3d(0, 0, 0);
      GL::PushMatrix();
      glMultMatrixd(glm::value_ptr(onto_plane));
      DrawSliceRecord(scene, *area.SliceRecords[static_cast<size_t>(position)]);
      GL::PopMatrix();
    }
    SetSliceUniforms(scene, 1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight,
                     true);
    // The attachments are drawn against the models' depth, which the layer keeps to itself.
    if (volume && volume->DrawsAttachments()) {
      if (settings->DrawWireframe) Element::DrawHiddenLayer(1, area.SliceClipPlanes, onto_plane);
      Element::DrawLayersClipped(area.SliceClipPlanes, onto_plane);
    } else {
      std::shared_ptr<BodyAreaPictures>& pictures = scene.Views().pictures;
      if (!pictures) pictures = std::make_shared<BodyAreaPictures>();
      if (!pictures->axialModels) pictures->axialModels = std::make_shared<PassLayer>();
      DrawCutModelsPass(*pictures->axialModels, area.SliceClipPlanes, onto_plane,
                        settings->DrawWireframe);
    }
    if (volume) {
      GL::PushMatrix();
      GL::PushAttrib(GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
      SetSliceUniforms(scene, 1, 1, 1, false);
      SetSliceLight();
      const double slab_depth =
          area.SliceClipPlanes[0].equation[3] + area.SliceClipPlanes[1].equation[3];
      volume->DrawAttachmentsClipped(
          slab_depth,
          k * glm::translate(glm::dmat4(1.0),
                             glm::dvec3(area.ScaleX / 2, area.ScaleY / 2, area.ScaleZ / 2)));
      GL::PopAttrib();
      GL::PopMatrix();
    }
    DrawSceneSegments(scene);
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(k));
    const float opacity = (settings->Opacity2DBezierLeft + settings->Opacity2DBezierRight) / 2;
    if (settings->DrawCrosshairs)
      DrawCrosshair(scene, area.Cursor, CursorCrosshairColor(), opacity);
    if (settings->DrawHoverCrosshairs)
      DrawCrosshair(scene, area.HoverPoint, SliceColors::kHoverCrosshair, opacity);
    GL::PopMatrix();
    UseNoShader();
  }
  GL::PopAttrib();
  GL::PopMatrix();
}

void DrawAxialCutModels(const Scene& scene, BodyArea& area, int32_t slice_number,
                        PassLayer& layer) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings) return;
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_LIGHTING_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  UseUnlightedShader();
  SetSliceUniforms(scene, 1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight,
                   true);
  SetSliceLight();
  DrawCutModelsPass(layer, area.SliceClipPlanes,
                    AxialPlaneShift(area, slice_number) * area.PlacementTransform(),
                    settings->DrawWireframe);
  UseNoShader();
  GL::PopAttrib();
  GL::PopMatrix();
}

// The view's depth is the distance from the cut, so the planes see the placed slice coordinates
// and the shader's side test (ModelPosition against the midline) the slice's own.
void DrawCutModels(const Scene& scene, BodyArea& area, bool sagittal, double position,
                   float opacity, PassLayer& layer) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings) return;
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  const glm::dmat4 onto_view = CutOntoView(sagittal, position);
  const double half = std::max({area.VoxelX, area.VoxelY, area.SliceThickness}) / 2;
  std::vector<GLClipPlane> slab(2);
  slab[0].equation = {normal.x, normal.y, 0, half};
  slab[1].equation = {-normal.x, -normal.y, 0, half};
  slab[0].anchor = slab[1].anchor = position * normal;
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMultMatrixd(glm::value_ptr(onto_view));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  UseUnlightedShader();
  SetSliceUniforms(scene, opacity, 1, 1, true);
  DrawCutModelsPass(layer, slab, area.PlacementTransform(), settings->DrawWireframe);
  UseNoShader();
  GL::PopAttrib();
  GL::PopMatrix();
}

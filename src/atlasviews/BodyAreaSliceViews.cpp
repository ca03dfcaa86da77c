// The slice views of a body area: the main 2D view with its orientation labels and the axial
// slice (scan, outlines, models cut to the slab, attachments, crosshairs).
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlasviews/DataDazo.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/ModelPassKey.h"
#include "atlasviews/PassLayer.h"
#include "atlas/SliceDrawing.h"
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

// The sagittal (x) or coronal (y) plane at `position` onto a key view's: across (y, or x) and up
// (z) in the plane, the depth the distance from the plane.
glm::dmat4 CutOntoView(bool sagittal, double position) {
  const glm::dvec3 across = sagittal ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  glm::dmat4 onto_view(0.0);  // columns: where slice x, y, z and the origin go
  onto_view[0] = glm::dvec4(across.x, 0, normal.x, 0);
  onto_view[1] = glm::dvec4(across.y, 0, normal.y, 0);
  onto_view[2] = glm::dvec4(0, 1, 0, 0);
  onto_view[3] = glm::dvec4(0, 0, -position, 1);
  return onto_view;
}

// CutOntoView's inverse, built directly so that a view and back is exact.
glm::dmat4 CutFromView(bool sagittal, double position) {
  const glm::dvec3 across = sagittal ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  glm::dmat4 from_view(0.0);
  from_view[0] = glm::dvec4(across, 0);
  from_view[1] = glm::dvec4(0, 0, 1, 0);
  from_view[2] = glm::dvec4(normal, 0);
  from_view[3] = glm::dvec4(position * normal, 1);
  return from_view;
}

// Keeps a plane's points (depth 0) on the plane whatever the placement does to the depth.
glm::dmat4 KeptOnPlane(glm::dmat4 m) {
  m[0][2] = m[1][2] = m[3][2] = 0;
  return m;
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
  const glm::dvec3 reach = ComplexObject::VertexShiftBound();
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
void BodyArea::DrawOrientationLabels(const CurrentDrawSettings& settings, int32_t slice) {
  const glm::dvec3 centre(ScaleX / 2, ScaleY / 2, 0);
  const glm::dmat4 place =
      glm::translate(glm::dmat4(1.0), centre) *
      glm::scale(glm::dmat4(1.0), glm::dvec3(std::fabs(View2D[0][0]), std::fabs(View2D[1][1]), 1)) *
      glm::translate(glm::dmat4(1.0), -centre);
  const double w = ScaleX, h = ScaleY;
  const double line = Toolkit().DefaultFont->LineHeight();
  glColor4ub(255, 255, 255, kLabelAlpha);
  Label(IntToString(slice), place * glm::dvec4(10, 0, 0, 1));
  Label(settings.DrawProne ? "P" : "A", place * glm::dvec4(w / 2, 0, 0, 1));
  Label(settings.DrawProne ? "A" : "P", place * glm::dvec4(w / 2, h, 0, 1), -line);
  Label(settings.ReverseLeftRight ? "L" : "R", place * glm::dvec4(10, h / 2, 0, 1));
  Label(settings.ReverseLeftRight ? "R" : "L", place * glm::dvec4(w - 10, h / 2, 0, 1));
}

void BodyArea::Draw() {
  if (!CurrentSettings()) return;
  const WindowState& window = Toolkit().Window;
  GL::PushAttrib(kAllAttributes);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (window.EyeSeparation <= 0) {
    SetWindowPerspective();
    DrawAxialView();
  } else {
    DrawAxialView();
    SetWindowPerspective();
  }
  GL::PopAttrib();
}

void BodyArea::DrawAxialView() {
  GL::PushAttrib(kAllAttributes);
  // The pan stays on this view: whatever draws next (the 3D view, the forms) gets the model-view
  // matrix it had.
  GL::PushMatrix();
  const int32_t slice = CurrentSliceNumber();
  SetOrtho2D();
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  if (settings && settings->Enabled2D) {
    glTranslated(settings->TranslateX2D, settings->TranslateY2D, 0);
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(View2D));
    glMultMatrixd(glm::value_ptr(Rotation2D));
    glTranslated(ScaleX / 2, ScaleY / 2, 0);
    DrawAxialSlice(slice);
    GL::PopMatrix();
    // Over the slice, so that the scan does not cover them.
    if (Toolkit().DefaultFont) DrawOrientationLabels(*settings, slice);
  }
  GL::PopMatrix();
  GL::PopAttrib();
}

// The scan is stretched over the atlas's slice until an alignment places it: the whole image
// over W x H and the slice at the same fraction of the scan's depth as of the atlas's. The flat
// image exists only while the set still holds its voxels; an uploaded set is cut through its 3D
// texture.
void BodyArea::DrawScanSlice(VolumeTexture& volume, int32_t slice_number) {
  const std::vector<VolumeTexture::VolumePtr> scans = volume.GetVolumes();
  if (scans.empty()) return;
  const glm::dvec3 size = volume.GetSize();
  const double fraction = SliceTotal > 0 ? (slice_number - SliceStart + 0.5) / SliceTotal : 0.5;
  if (fraction < 0 || fraction > 1) return;
  if (scans.front()->IsUploaded()) {
    volume.DrawAxial(fraction * size.z, 1.0, SliceRect{0, size.x, 0, size.y, 0, 0, ScaleX, ScaleY});
  } else {
    const int32_t index = static_cast<int32_t>(fraction * scans.front()->dimensions.z);
    volume.DrawSlice2D(index, 255, SliceRect{0, 1, 0, 1, 0, 0, ScaleX, ScaleY});
  }
}

void BodyArea::DrawAxialSlice(int32_t slice_number) {
  GL::PushMatrix();
  GL::PushAttrib(GL_LINE_BIT);
  glLineWidth(1.0f);
  glTranslated(-ScaleX / 2, -ScaleY / 2, 0);
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  if (settings) {
    const double thickness = SliceThickness;
    const glm::dmat4 placement = PlacementTransform();
    const double z =
        (placement * glm::dvec4(Cursor[0], Cursor[1], (slice_number - SliceStart) * thickness + thickness / 2, 1)).z;
    const std::shared_ptr<VolumeTexture> volume = CurrentScanVolume();
    if (volume) DrawScanSlice(*volume, slice_number);
    // Slice coordinates onto the drawing plane: the current slice's bottom at depth 0. (Picking
    // reads the window's y downwards as the atlas's y, so the slice is drawn unmirrored.)
    const glm::dmat4 k = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, thickness / 2 - z));
    const glm::dmat4 onto_plane = k * placement;
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    UseUnlightedShader();
    if (const int32_t position = SlicePosition(slice_number); position >= 0) {
      SetSliceUniforms(1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight, false);
      SetSliceLight();
      glNormal3d(0, 0, 0);
      GL::PushMatrix();
      glMultMatrixd(glm::value_ptr(onto_plane));
      SliceRecords[static_cast<size_t>(position)]->Draw();
      GL::PopMatrix();
    }
    SetSliceUniforms(1.0f, settings->Opacity2DBezierLeft, settings->Opacity2DBezierRight, true);
    // The attachments are drawn against the models' depth, which the layer keeps to itself.
    if (volume && volume->DrawsAttachments()) {
      if (settings->DrawWireframe) Element::DrawHiddenLayer(1, SliceClipPlanes, onto_plane);
      Element::DrawLayersClipped(SliceClipPlanes, onto_plane);
    } else {
      if (!axialModels_) axialModels_ = std::make_shared<PassLayer>();
      DrawCutModelsPass(*axialModels_, SliceClipPlanes, onto_plane, settings->DrawWireframe);
    }
    if (volume) {
      GL::PushMatrix();
      GL::PushAttrib(GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
      SetSliceUniforms(1, 1, 1, false);
      SetSliceLight();
      volume->DrawAttachmentsClipped(
          SliceClipPlanes[0].equation[3], k * glm::translate(glm::dmat4(1.0), glm::dvec3(ScaleX / 2, ScaleY / 2, ScaleZ / 2)));
      GL::PopAttrib();
      GL::PopMatrix();
    }
    DrawSceneSegments();
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(k));
    const float opacity = (settings->Opacity2DBezierLeft + settings->Opacity2DBezierRight) / 2;
    if (settings->DrawCrosshairs) DrawCrosshair(Cursor, CursorCrosshairColor(), opacity);
    if (settings->DrawHoverCrosshairs) DrawCrosshair(HoverPoint, SliceColors::kHoverCrosshair, opacity);
    GL::PopMatrix();
    UseNoShader();
  }
  GL::PopAttrib();
  GL::PopMatrix();
}

// The view's depth is the distance from the cut, so the planes see the placed slice coordinates
// and the shader's side test (ModelPosition against the midline) the slice's own.
void BodyArea::DrawCutModels(bool sagittal, double position, PassLayer& layer) {
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  if (!settings) return;
  const glm::dvec3 normal = sagittal ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  const glm::dmat4 onto_view = CutOntoView(sagittal, position);
  const double half = std::max({VoxelX, VoxelY, SliceThickness}) / 2;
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
  SetSliceUniforms(1, 1, 1, true);
  DrawCutModelsPass(layer, slab, PlacementTransform(), settings->DrawWireframe);
  UseNoShader();
  GL::PopAttrib();
  GL::PopMatrix();
}

double BodyArea::AtlasCutPosition(bool sagittal) const {
  const glm::dvec4 scan =
      sagittal ? glm::dvec4(Cursor[0], 0, 0, 1) : glm::dvec4(0, Cursor[1], 0, 1);
  const glm::dvec4 atlas = glm::inverse(PlacementTransform()) * scan;
  return sagittal ? atlas.x : atlas.y;
}

glm::dmat4 BodyArea::AxialKeyPlacement() const { return KeptOnPlane(PlacementTransform()); }

glm::dmat4 BodyArea::CutKeyPlacement(bool sagittal) const {
  const double scan_position = sagittal ? Cursor[0] : Cursor[1];
  return KeptOnPlane(CutOntoView(sagittal, scan_position) * PlacementTransform() *
                     CutFromView(sagittal, AtlasCutPosition(sagittal)));
}

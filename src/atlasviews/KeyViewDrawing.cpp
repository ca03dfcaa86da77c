#include "atlasviews/KeyViewDrawing.h"

#include <GL/glew.h>

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/KeyViewCut.h"
#include "atlas/ObjectState.h"
#include "atlas/OutlinePrimitive.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/BodyAreaSliceViews.h"
#include "atlasviews/ScanCuts.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"
#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"
#include "volume/VolumeTexture.h"

namespace {

// The slice views' colour rules for an outline in a key view: a shown structure in its colour, or
// the view's highlight colour while highlighted; a hidden highlighted one (the structure under the
// pointer) red; a hidden one of layer 0 in the wireframe blue while the wireframe is on. False:
// the outline is not drawn.
bool OutlineColor(const BezierObject& outline, const Rgba& highlight, bool wireframe, Rgba& color) {
  const ObjectState& state = *outline.State;
  if (state.ShowLeft || state.ShowRight)
    color = state.Highlighted ? highlight : state.Color;
  else if (state.Highlighted)
    color = SliceColors::kHiddenHighlighted;
  else if (wireframe && outline.Layer == 0)
    color = SliceColors::kHiddenWireframe;
  else
    return false;
  return true;
}

bool WireframeOn(const Scene& scene) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  return settings && settings->DrawWireframe;
}

// The cuts lie over the scan at half the GUI opacity, a quarter while the atlas is being aligned
// so that the scan shows through.
uint8_t CutAlpha(const Scene& scene) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  return static_cast<uint8_t>(Toolkit().Window.GuiAlpha / (settings && settings->AlignMode ? 4 : 2));
}

// The scan of the slice views' axial cut for the slice number shown, and the sagittal and coronal
// cuts through the cursor.
void DrawScan(Scene& scene, KeyOrientation orientation, BodyArea& area) {
  const std::shared_ptr<VolumeTexture> set = scene.GetVolumeTexture();
  if (!set) return;
  const double position = orientation == KeyOrientation::kAxial
                              ? area.SliceDepth(area.CurrentSliceNumber())
                              : area.Cursor[orientation == KeyOrientation::kSagittal ? 0 : 1];
  DrawScanCut(*set, area, orientation, position);
}

// While aligning, the slice's reference outlines lie under the structures' as the slice views draw
// them: filled (at the cuts' opacity, so that the scan shows through) and edged, in their
// structure's colour, the first one on top.
void DrawReferenceOutlines(const Scene& scene, const SliceRecord& record) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings || !settings->AlignMode) return;
  const bool wireframe = WireframeOn(scene);
  for (auto it = record.ReferenceOutlines.rbegin(); it != record.ReferenceOutlines.rend(); ++it) {
    const BezierObject& outline = **it;
    Rgba color;
    if (!KeyViewCut::Shown(outline, wireframe) || outline.Points.size() < 2 ||
        !OutlineColor(outline, SliceColors::kHighlightedOutline, wireframe, color))
      continue;
    glColor4ub(color[0], color[1], color[2], CutAlpha(scene));
    for (const OutlinePrimitive& primitive : outline.FillPrimitives) {
      glBegin(static_cast<GLenum>(primitive.mode));
      for (const Point2f& p : primitive.vertices) glVertex2f(p.x, p.y);
      glEnd();
    }
    glColor4ub(color[0], color[1], color[2], Toolkit().Window.GuiAlpha);
    glBegin(GL_LINE_LOOP);
    for (const Point2f& p : outline.Points) glVertex2f(p.x, p.y);
    glEnd();
  }
}

void DrawAxialOutlines(const Scene& scene, BodyArea& area) {
  const SliceRecord* record = area.CurrentSliceRecord();
  if (record == nullptr) return;
  const bool wireframe = WireframeOn(scene);
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(area.AxialKeyPlacement()));
  DrawReferenceOutlines(scene, *record);
  for (const BezierObject* outline : record->Outlines) {
    Rgba color;
    if (!KeyViewCut::Shown(*outline, wireframe) || outline->Points.size() < 2 ||
        !OutlineColor(*outline, SliceColors::kHighlightedOutline, wireframe, color))
      continue;
    glColor4ub(color[0], color[1], color[2], Toolkit().Window.GuiAlpha);
    glBegin(GL_LINE_LOOP);
    for (const Point2f& p : outline->Points) glVertex2f(p.x, p.y);
    glEnd();
  }
  GL::PopMatrix();
}

void DrawCutOutlines(const Scene& scene, bool sagittal, const KeyViewCut& cut,
                     const BodyArea& area) {
  const double half = area.SliceThickness / 2;
  const std::vector<CutSegment>& segments = cut.Segments();
  const bool wireframe = WireframeOn(scene);
  const uint8_t alpha = CutAlpha(scene);
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(area.CutKeyPlacement(sagittal)));
  for (const KeyViewCut::Crossing& crossing : cut.Crossings()) {
    Rgba color;
    if (!OutlineColor(*crossing.outline, SliceColors::kHighlightedCrossSection, wireframe, color))
      continue;
    glColor4ub(color[0], color[1], color[2], alpha);
    glBegin(GL_QUADS);
    for (size_t i = crossing.first; i < crossing.first + crossing.count; ++i) {
      const CutSegment& s = segments[i];
      // The cut pairs its crossings round the ring, so two crossings give the same span twice:
      // drawn once, the span keeps the alpha it is given.
      if (i > crossing.first && s.from == segments[i - 1].from && s.to == segments[i - 1].to &&
          s.z == segments[i - 1].z)
        continue;
      glVertex2d(s.from, s.z - half);
      glVertex2d(s.to, s.z - half);
      glVertex2d(s.to, s.z + half);
      glVertex2d(s.from, s.z + half);
    }
    glEnd();
  }
  GL::PopMatrix();
}

// The cursor's and the pointer's crosshairs, as the axial view draws them, laid into the view's
// plane: the view's two axes onto its horizontal and vertical, the one across it onto none.
void DrawCrosshairs(const Scene& scene, KeyOrientation orientation, const BodyArea& area) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings || (!settings->DrawCrosshairs && !settings->DrawHoverCrosshairs)) return;
  const int horizontal = orientation == KeyOrientation::kSagittal ? 1 : 0;
  const int vertical = orientation == KeyOrientation::kAxial ? 1 : 2;
  glm::dmat4 onto_plane(0.0);
  onto_plane[horizontal][0] = 1;
  onto_plane[vertical][1] = 1;
  onto_plane[3][3] = 1;
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(onto_plane));
  const float opacity = (settings->Opacity2DBezierLeft + settings->Opacity2DBezierRight) / 2;
  if (settings->DrawCrosshairs) DrawCrosshair(scene, area.Cursor, CursorCrosshairColor(), opacity);
  if (settings->DrawHoverCrosshairs)
    DrawCrosshair(scene, area.HoverPoint, SliceColors::kHoverCrosshair, opacity);
  GL::PopMatrix();
}

}  // namespace

void DrawKeySlice(Scene& scene, KeyOrientation orientation, BodyArea& area, KeyViewCut& cut,
                  PassLayer& layer) {
  DrawScan(scene, orientation, area);
  if (orientation == KeyOrientation::kAxial) {
    DrawAxialOutlines(scene, area);
    DrawAxialCutModels(scene, area, area.CurrentSliceNumber(), layer);
  } else {
    const bool sagittal = orientation == KeyOrientation::kSagittal;
    cut.Update(sagittal, area);
    DrawCutOutlines(scene, sagittal, cut, area);
    DrawCutModels(scene, area, sagittal, sagittal ? area.Cursor[0] : area.Cursor[1],
                  CutAlpha(scene) / 255.0f, layer);
  }
  DrawCrosshairs(scene, orientation, area);
}

/*
 * Draws one key view's slice in immediate-mode GL: the scan at the cursor first, then the atlas
 * outlines over it. The axial view draws the current slice record's outlines as loops. The other
 * two bring the KeyViewCut up to date, draw its segments as bars and finish with the cut models.
 */
#include "atlas/KeyViewDrawing.h"

#include <GL/glew.h>

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/DataDazo.h"
#include "atlas/KeyViewCut.h"
#include "atlas/ObjectState.h"
#include "gui/GLNesting.h"
#include "gui/WindowState.h"
#include "volume/VolumeTexture.h"

namespace {

// Alpha comes from the window state, not from the structure's colour. The outline must have a
// State; KeyViewCut::Shown turns away those without one.
void SetColor(const BezierObject& outline) {
  const Rgba& c = outline.State->Color;
  glColor4ub(c[0], c[1], c[2], TheWindowState().GuiAlpha);
}

void DrawScan(KeyOrientation orientation, const BodyArea& area) {
  const std::shared_ptr<VolumeTexture> set = CurrentScanVolume();
  // Without a scan volume only the scan is skipped; the callers' outlines are still drawn.
  if (!set) return;
  SliceRect rect;
  switch (orientation) {
    case KeyOrientation::kAxial:
      rect = {0, area.ScaleX, 0, area.ScaleY, 0, 0, area.ScaleX, area.ScaleY};
      set->DrawAxial(area.Cursor[2], 1.0, rect);
      break;
    case KeyOrientation::kSagittal:  // the slice's first row is the top (largest z)
      rect = {0, area.ScaleY, area.ScaleZ, 0, 0, 0, area.ScaleY, area.ScaleZ};
      set->DrawSagittal(area.Cursor[0], 1.0, rect);
      break;
    case KeyOrientation::kCoronal:
      rect = {0, area.ScaleX, area.ScaleZ, 0, 0, 0, area.ScaleX, area.ScaleZ};
      set->DrawCoronal(area.Cursor[1], 1.0, rect);
      break;
  }
}

void DrawAxialOutlines(BodyArea& area) {
  const SliceRecord* record = area.CurrentSliceRecord();
  if (record == nullptr) return;
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(area.AxialKeyPlacement()));
  for (const BezierObject* outline : record->Outlines) {
    if (!KeyViewCut::Shown(*outline) || outline->Points.size() < 2) continue;
    SetColor(*outline);
    glBegin(GL_LINE_LOOP);
    for (const Point2f& p : outline->Points) glVertex2f(p.x, p.y);
    glEnd();
  }
  GL::PopMatrix();
}

void DrawCutOutlines(bool sagittal, const KeyViewCut& cut, const BodyArea& area) {
  // Each segment becomes a bar as high as a slice is thick, centred on its z: thickness 3 at z 10
  // spans 8.5 to 11.5.
  const double half = area.SliceThickness / 2;
  const std::vector<CutSegment>& segments = cut.Segments();
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(area.CutKeyPlacement(sagittal)));
  for (const KeyViewCut::Crossing& crossing : cut.Crossings()) {
    SetColor(*crossing.outline);
    glBegin(GL_QUADS);
    // first and count select this outline's run within the shared segment list.
    for (size_t i = crossing.first; i < crossing.first + crossing.count; ++i) {
      const CutSegment& s = segments[i];
      glVertex2d(s.from, s.z - half);
      glVertex2d(s.to, s.z - half);
      glVertex2d(s.to, s.z + half);
      glVertex2d(s.from, s.z + half);
    }
    glEnd();
  }
  GL::PopMatrix();
}

}  // namespace

void DrawKeySlice(KeyOrientation orientation, BodyArea& area, KeyViewCut& cut, PassLayer& layer) {
  DrawScan(orientation, area);
  if (orientation == KeyOrientation::kAxial) {
    DrawAxialOutlines(area);
    return;
  }
  const bool sagittal = orientation == KeyOrientation::kSagittal;
  // Has to come before DrawCutOutlines, which reads the crossings and segments it leaves.
  cut.Update(sagittal, area);
  DrawCutOutlines(sagittal, cut, area);
  // The cut position is the cursor's x for sagittal and its y for coronal.
  area.DrawCutModels(sagittal, sagittal ? area.Cursor[0] : area.Cursor[1], layer);
}

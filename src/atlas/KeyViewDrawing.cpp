#include "atlas/KeyViewDrawing.h"

#include <GL/glew.h>

#include <vector>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/DataDazo.h"
#include "atlas/ObjectState.h"
#include "gui/WindowState.h"
#include "volume/VolumeTexture.h"

namespace {

bool Shown(const BezierObject& outline) {
  const ObjectState* state = outline.State;
  return state != nullptr && (state->ShowLeft || state->ShowRight || state->Highlighted);
}

void SetColor(const BezierObject& outline) {
  const Rgba& c = outline.State->Color;
  glColor4ub(c[0], c[1], c[2], TheWindowState().GuiAlpha);
}

void DrawScan(KeyOrientation orientation, const BodyArea& area) {
  const std::shared_ptr<VolumeTexture> set = CurrentScanVolume();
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
  for (const BezierObject* outline : record->Outlines) {
    if (!Shown(*outline) || outline->Points.size() < 2) continue;
    SetColor(*outline);
    glBegin(GL_LINE_LOOP);
    for (const Point2f& p : outline->Points) glVertex2f(p.x, p.y);
    glEnd();
  }
}

void DrawCutOutlines(bool sagittal, BodyArea& area) {
  const double at = sagittal ? area.Cursor[0] : area.Cursor[1];
  const float far = static_cast<float>(2 * area.ExtentLength());  // beyond every outline
  const float cut = static_cast<float>(at);
  const Point2f a = sagittal ? Point2f{cut, -far} : Point2f{-far, cut};
  const Point2f b = sagittal ? Point2f{cut, far} : Point2f{far, cut};
  const float midline = static_cast<float>(area.ScaleX / 2);
  const double half = area.SliceThickness / 2;
  std::vector<CutSegment> segments;
  for (const auto& record : area.SliceRecords) {
    for (const BezierObject* outline : record->Outlines) {
      if (!Shown(*outline)) continue;
      segments.clear();
      if (sagittal)
        outline->CutAlongX(at, a, b, midline, true, segments);
      else
        outline->CutAlongY(at, a, b, midline, true, segments);
      if (segments.empty()) continue;
      SetColor(*outline);
      glBegin(GL_QUADS);
      for (const CutSegment& s : segments) {
        glVertex2d(s.from, s.z - half);
        glVertex2d(s.to, s.z - half);
        glVertex2d(s.to, s.z + half);
        glVertex2d(s.from, s.z + half);
      }
      glEnd();
    }
  }
}

}  // namespace

void DrawKeySlice(KeyOrientation orientation, BodyArea& area) {
  DrawScan(orientation, area);
  if (orientation == KeyOrientation::kAxial)
    DrawAxialOutlines(area);
  else
    DrawCutOutlines(orientation == KeyOrientation::kSagittal, area);
}

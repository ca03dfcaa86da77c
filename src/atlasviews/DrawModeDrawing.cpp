/*
 * Draws strokes with immediate-mode calls between pushes and pops of the matrix and of the line,
 * point and colour state, so that the widths and colours set here do not leak into the caller's
 * drawing.
 */
#include "atlasviews/DrawModeDrawing.h"

#include <GL/glew.h>

#include <cmath>

#include "atlas/BodyArea.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"

void DrawStrokes(const CurrentDrawSettings* settings, const DrawMode& mode, bool cursor,
                 const Point2f& pointer, const Rgba& marker) {
  // With no piece at all the eraser circle is left out too.
  if (settings == nullptr || mode.Pieces().empty()) return;
  GL::PushAttrib(GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  GL::PushMatrix();
  for (const DrawMode::Piece& piece : mode.Pieces()) {
    if (piece.empty()) continue;
    glLineWidth(piece.front().size);
    glColor4d(piece.front().R(), piece.front().G(), piece.front().B(), piece.front().A());
    glBegin(GL_LINE_STRIP);
    for (const StrokePoint& p : piece) glVertex2f(p.x, p.y);
    glEnd();
  }
  if (cursor && (settings->FreehandErase || (settings->FreehandMode && ShiftHeld()))) {
    glColor4ub(marker[0], marker[1], marker[2], 128);
    glBegin(GL_POINTS);
    for (const DrawMode::Piece& piece : mode.Pieces())
      for (const StrokePoint& p : piece) glVertex2f(p.x, p.y);
    glEnd();
    // Dividing by the zoom makes the circle smaller in slice units as the zoom grows: width 2 at
    // zoom 4 gives a radius of 3.
    const double radius = settings->DrawModeLineWidth * 6 / settings->Zoom2D;
    glLineWidth(1);
    glColor4ub(marker[0], marker[1], marker[2], 255);
    glBegin(GL_LINE_LOOP);
    for (int32_t degrees = 0; degrees < 360; degrees += 10) {
      const double a = degrees * M_PI / 180;
      glVertex2d(pointer.x + radius * std::cos(a), pointer.y + radius * std::sin(a));
    }
    glEnd();
  }
  GL::PopMatrix();
  GL::PopAttrib();
}

// gui/TexturedQuad.h
// One textured quad, with double or whole-number texture and vertex coordinates: (s0, t0) at (x0, y1),
// (s0, t1) at (x0, y0), (s1, t1) at (x1, y0), (s1, t0) at (x1, y1). With y growing downwards and a
// picture loaded upright (gui/GLTexture.h), s0 = t0 = 0 and s1 = t1 = 1 show it upright; swapping
// s0 and s1 mirrors it left to right, swapping t0 and t1 top to bottom.
// The caller binds the texture, enables texturing and sets the colour. GUI (OpenGL) thread only.
#pragma once

void DrawTexturedQuad(double s0, double s1, double t0, double t1, double x0, double x1, double y0,
                      double y1);
void DrawTexturedQuadInt(int s0, int s1, int t0, int t1, int x0, int x1, int y0, int y1);

// gui/Projection.h
// The projections every view draws with, over the client size of WindowState: a window-sized 2D
// projection with the origin at the top left (one unit a pixel, y growing downwards, depth -1024 to
// 1024), one eye's viewport in side-by-side stereo, and perspective projections from a vertical
// field of view. Main thread, with the main context current. Each leaves the model-view matrix selected.
#pragma once

// Projection := orthographic 0..Width x Height..0; the model-view matrix is left as it is.
void SetOrtho2D();
// Viewport (x, 0, width, Height) with the window-sized 2D projection over the full Width (the whole
// tree squeezed into the viewport), model-view := identity.
void SetHalfViewport(int width, int x);
// Multiplies a frustum for the vertical field of view (degrees) onto the current matrix, with Aspect.
void SetPerspective(float fovy, float near_plane, float far_plane);
// Aspect := Width / Height (a height of 0 counts as 1); projection := the standard perspective.
void SetWindowPerspective();
// As SetWindowPerspective for a viewport of that size.
void SetViewportPerspective(int width, int height);

// The frustum's half extents at the near plane: y = tan(fovy / 2) x near, x = aspect x y.
struct FrustumHalfExtents {
  double x;
  double y;
};
FrustumHalfExtents PerspectiveHalfExtents(float fovy, float near_plane, float aspect);

// atlasviews/GLClipPlaneDrawing.h
// Loading clip planes into OpenGL's user clip planes, and filling a plane. GL thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "atlas/GLClipPlane.h"

// Loads the plane into GL clip plane `number` under its anchor and enables it.
void EnableClipPlane(int32_t number, GLClipPlane& plane);
// Numbers the planes 0, 1, 2 ... in list order and enables each.
void EnableClipPlanes(std::vector<GLClipPlane>& planes);
// Disables each loaded plane and marks it unloaded.
void DisableClipPlanes(std::vector<GLClipPlane>& planes);
// A large quad lying in the plane (for a unit normal), around the plane's anchor; the cut faces
// of closed meshes are filled with it.
void DrawPlaneQuad(const GLClipPlane& plane);

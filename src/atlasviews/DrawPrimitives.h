// atlasviews/DrawPrimitives.h
// Draws a filled outline's primitives from client vertex arrays, one draw call per primitive.
// The caller has the vertex array enabled and the colour set. GUI thread (owns the GL context).
#pragma once

#include <vector>

#include "atlas/OutlinePrimitive.h"

void DrawPrimitives(const std::vector<OutlinePrimitive>& primitives);

// atlasviews/OutlineTessellator.h
// The fallback fill of an outline that crosses itself: GLU's polygon tessellator with the
// non-zero winding rule. The tessellator's callbacks share program-wide state, so one outline is
// tessellated at a time under the tessellation lock; any thread, except that drawing while
// tessellating sends immediate-mode primitives and so needs the thread that owns the GL context.
#pragma once

#include <vector>

#include "atlas/OutlinePrimitive.h"

// The primitives (triangles, strips or fans) GLU hands back, in order; empty for fewer than 3
// points or when no tessellator could be created.
std::vector<OutlinePrimitive> TessellateOutline(std::vector<Point2f> points,
                                                bool draw_while_tessellating);

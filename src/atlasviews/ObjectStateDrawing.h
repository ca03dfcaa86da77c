// atlasviews/ObjectStateDrawing.h
// How a structure state draws its 3D models inside an element pass. GL thread; each takes the
// registry lock.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "atlas/GLClipPlane.h"
#include "atlas/ObjectState.h"

// Shown in the state's colour, or in the highlight blue when highlighted; a hidden but highlighted
// structure in red; otherwise nothing. Sets the element uniforms of the current program.
void DrawStructureModels(ObjectState& state);
void DrawStructureModelsTransformed(ObjectState& state, const glm::dmat4& matrix);
// Whether the state's models are drawn see-through: shown, not highlighted, its colour's alpha
// below 255.
bool ModelsSeeThrough(const ObjectState& state);
// Cut by the planes (closed models get caps), under the matrix; cut by any plane, in the colour
// without its alpha.
void DrawStructureModelsClipped(ObjectState& state, std::vector<GLClipPlane>& planes,
                                const glm::dmat4& matrix);

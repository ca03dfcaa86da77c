// atlasviews/CurrentBoxWindowRect.h
// The window part a box can cover under the GL state of the moment. GL thread only.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "atlas/BoxWindowRect.h"

// BoxWindowRect under the current projection and model-view times `matrix`, within the current
// viewport and, while scissoring is on, the scissor box.
bool CurrentBoxWindowRect(const glm::dvec3& box_min, const glm::dvec3& box_max,
                          const glm::dmat4& matrix, WindowRect& rect);

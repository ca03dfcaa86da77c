// atlasviews/SliceDrawing.h
// What every slice pass shares: the outline shader's per-pass uniforms (from the scene's frame
// values: midline, extent, placement), the flat light of the slice passes, the crosshairs and the
// fixed colours of the slice views. GL thread (the values: GUI thread).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "atlas/CurrentDrawSettings.h"

class BezierObject;
class Scene;
// The cursor crosshair's colour (the main control panel may change it).
Rgba& CursorCrosshairColor();
// The colour of the structures' outlines in the 3D view (the main control panel may change it).
Rgba& OutlineColor();

namespace SliceColors {
constexpr Rgba kHighlightedOutline = {25, 25, 255, 255};
constexpr Rgba kHiddenHighlighted = {255, 0, 0, 255};
constexpr Rgba kHiddenWireframe = {0, 0, 255, 255};
constexpr Rgba kHighlightedCrossSection = {128, 128, 255, 255};
constexpr Rgba kHoverCrosshair = {255, 128, 0, 255};
}  // namespace SliceColors

// Sets "Highlight", the side switches, the three opacities, "DepthScale", "Midline" (the scene's
// area's) and the displacement uniforms on the current program; nothing while no program is
// current. The models move only while the displacement tool is on and a body area is loaded (its
// mass only with the flag); otherwise the displacement is off whatever the flag.
void SetSliceUniforms(const Scene& scene, float opacity, float left_opacity, float right_opacity,
                      bool displacement);
// The scene's segments over the slice, lit like the slice (the light is restored after).
void DrawSceneSegments(Scene& scene);
// Light 0 and the front material of the slice passes: full ambient, nothing else.
void SetSliceLight();
// Three lines of length 50 through the point, along x, y and z, in the colour at
// min(alpha / 255, opacity).
void DrawCrosshair(const Scene& scene, const double point[3], const Rgba& color, float opacity);
// Black over the convex polygon, under a scan slice: the cut through the 3D texture drops the
// values its transfer function makes transparent (air, lungs), and a slice is an opaque picture
// whose air reads black whatever lies behind the view (the background, a form's face).
void DrawOpaqueUnderlay(const std::vector<glm::dvec2>& polygon);
// Draws the list from its last outline to its first, so that the first ends on top; sides split at
// the midline.
void DrawOutlineList(const Scene& scene, const std::vector<BezierObject*>& outlines,
                     float midline);

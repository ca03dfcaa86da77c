// atlasviews/ElementDrawing.h
// The set-up every element pass shares and the two layer passes. A pass opens with BeginDraw
// (vertex and normal arrays, primitive restart at 65535, the element uniforms looked up in the
// current program) and closes with EndDraw. GL thread; the passes hold the registry lock.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "atlas/GLClipPlane.h"

namespace Element {

// Uniform locations of "Highlight", "ShowLeftSide" and "ShowRightSide" in the program that was
// current at the last BeginDraw (-1 when absent); kept when no program is current.
struct ElementUniforms {
  int32_t highlight = -1, showLeft = -1, showRight = -1;
  bool Valid() const { return highlight >= 0 && showLeft >= 0 && showRight >= 0; }
};
ElementUniforms& Uniforms();

void BeginDraw();
void EndDraw();
// Sets the three uniforms on the current program when one is current and the locations are valid.
void SetUniforms(bool highlight, bool show_left, bool show_right);
// Every model-bearing structure, layer by layer, through ObjectState::DrawTransformed.
void DrawLayersTransformed(const glm::dmat4& matrix);
// The 3D view's pass: the opaque structures layer by layer, then the see-through ones from the
// farthest to the nearest (by the middle of their models' box, under the current model-view and the
// matrix) without writing depth, so that what lies inside or behind them shows through.
void DrawLayersSeeThrough(const glm::dmat4& matrix);
// Every model cut by the planes (the slice views' slab), layer by layer.
void DrawLayersClipped(std::vector<GLClipPlane>& planes, const glm::dmat4& matrix);
// The structures of one layer that are shown on neither side and not highlighted, in blue,
// clipped by the planes and under the matrix.
void DrawHiddenLayer(int32_t layer, std::vector<GLClipPlane>& planes, const glm::dmat4& matrix);

}  // namespace Element

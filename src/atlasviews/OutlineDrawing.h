// atlasviews/OutlineDrawing.h
// How an outline draws on its slice: fill primitives and border, by its structure's state. GL
// thread, inside a pass opened by BeginOutlines.
#pragma once

#include <cstdint>

#include "atlas/BezierObject.h"

class Scene;

// Enables the vertex array and looks up the side uniforms on the current program.
void BeginOutlines();
void EndOutlines();
// By the state: shown sides filled in its colour (the highlight blue when highlighted), one-
// sided outlines wholly on the hidden side of the midline skipped; hidden ones only as borders,
// red when highlighted, blue in wireframe mode for layer 0. Nothing without a state. The scene
// gives the wireframe switch and the outline alpha.
void DrawOutlineFilled(const Scene& scene, const BezierObject& outline, float midline);
// Fill and border, or border only, with `alpha` in place of each colour's own.
void FillDrawOutline(const BezierObject& outline, const Rgba& color, uint8_t alpha);
void LineDrawOutline(const BezierObject& outline, const Rgba& color, uint8_t alpha);

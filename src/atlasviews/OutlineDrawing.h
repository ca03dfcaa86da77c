// atlasviews/OutlineDrawing.h
// How an outline draws on its slice: fill primitives and border, by its structure's state. GL
// thread, inside a pass opened by BeginOutlines.
#pragma once

#include "atlas/BezierObject.h"

// Enables the vertex array and looks up the side uniforms on the current program.
void BeginOutlines();
void EndOutlines();
// By the state: shown sides filled in its colour (the highlight blue when highlighted), one-
// sided outlines wholly on the hidden side of the midline skipped; hidden ones only as borders,
// red when highlighted, blue in wireframe mode for layer 0. Nothing without a state.
void DrawOutlineFilled(const BezierObject& outline, float midline);
void FillDrawOutline(const BezierObject& outline, const Rgba& color);  // fill and border
void LineDrawOutline(const BezierObject& outline, const Rgba& color);  // border only

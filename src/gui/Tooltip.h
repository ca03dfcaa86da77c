// gui/Tooltip.h
// The tooltip the hover control shows near the pointer after hovering over it. It is drawn once
// per frame after the whole control tree (DrawHoverTooltip, called by the root of the tree), so no
// control covers it: an opaque box with the toolkit's border colour around the text in the tint
// colour, kept inside the window. A tooltip whose text wraps to nothing but blank lines is not
// drawn at all. GUI (OpenGL) thread only.
#pragma once

#include <cstdint>
#include <string>

class Control;
struct MouseEventArgs;

// Tooltip text is wrapped to this many pixels (less when the window is narrower).
constexpr int kTooltipWrapWidth = 300;
// The tooltip's top-left corner lies this far right of and below the pointer.
constexpr int kTooltipOffset = 20;
// Room between the box's edge and its text.
constexpr int kTooltipPadding = 3;

struct TooltipPlacement {
  int x = 0;
  int y = 0;
};

// The box a tooltip takes in window pixels.
struct TooltipBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// True when `control` is the hover control, neither button is held in the current mouse event,
// its tooltip is not empty and more than one whole second (by whole seconds of the monotonic
// clock) has passed since it became the hover control.
bool TooltipIsDue(const Control& control);
// Top-left corner of the tooltip for a pointer event (position truncated to whole pixels).
TooltipPlacement PlaceTooltip(const MouseEventArgs& pointer);
// The box of a tooltip of that size (padding included) for the pointer: at PlaceTooltip, moved
// left as far as needed to end at the window's right edge; above the pointer when it would pass
// the window's bottom; never left of or above the window's corner.
TooltipBox FitTooltipBox(const MouseEventArgs& pointer, int box_width, int box_height, int window_width,
                         int window_height);
// Where a label `width` pixels wide, drawn on its background beside the pointer
// (Font::DrawTextOnBackground: a slider's value, a drop-down entry's tooltip, the name of the
// structure under the pointer), starts: at `x`, moved left as far as needed to end inside a
// window `window_width` wide with its background, never left of the window's left edge.
int LabelLeftInsideWindow(int x, int width, int window_width);
// Draws the tooltip of the hover control when it is due and the control is shown in the tree of
// `root` (it and every ancestor up to `root` visible). Window coordinates; restores what it sets.
void DrawHoverTooltip(const Control& root);

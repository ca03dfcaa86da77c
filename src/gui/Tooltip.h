// gui/Tooltip.h
// The tooltip a control shows near the pointer after hovering over it. Part of the hover
// control's own draw pass (Control::Render), so controls drawn after it may cover it.
// GUI (OpenGL) thread only.
#pragma once

#include <string>

class Control;
struct MouseEventArgs;

// Tooltip text is wrapped to this many pixels.
constexpr int kTooltipWrapWidth = 300;
// The tooltip's top-left corner lies this far right of and below the pointer.
constexpr int kTooltipOffset = 20;

struct TooltipPlacement {
  int x = 0;
  int y = 0;
};

// True when `control` is the hover control, neither button is held in the current mouse event,
// its tooltip is not empty and more than one whole second (by whole seconds of the monotonic
// clock) has passed since it became the hover control.
bool TooltipIsDue(const Control& control);
// Top-left corner of the tooltip for a pointer event (position truncated to whole pixels).
TooltipPlacement PlaceTooltip(const MouseEventArgs& pointer);
// Draws the text in window coordinates with its top-left corner at `at`, in the tint colour.
void DrawTooltip(const std::string& text, TooltipPlacement at);

/*
 * Holds a fixed size by ignoring the size setters and reporting the current size as the minimum.
 */
#include "gui/Spacer.h"

#include "gui/ToolkitContext.h"

Spacer::Spacer(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height)
    : Control(parent, name, top, left, width, height) {}

void Spacer::SetWidth(int32_t) {}
void Spacer::SetHeight(int32_t) {}
int32_t Spacer::MinimumWidth() { return GetWidth(); }
int32_t Spacer::MinimumHeight() { return GetHeight(); }

bool IsSharedSpacer(const Control* control) {
  const ToolkitContext& toolkit = Toolkit();
  // Compares addresses, so another spacer of equal size does not count. Null is refused first, or
  // it would match a toolkit pointer that is unset.
  return control != nullptr && (control == toolkit.TinySpacer || control == toolkit.DefaultSpacer ||
                                control == toolkit.DoubleSpacer || control == toolkit.QuadSpacer);
}

#include "gui/Spacer.h"

Spacer::Spacer(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
               int32_t height)
    : Control(parent, name, top, left, width, height) {}

void Spacer::SetWidth(int32_t) {}
void Spacer::SetHeight(int32_t) {}
int32_t Spacer::MinimumWidth() { return GetWidth(); }
int32_t Spacer::MinimumHeight() { return GetHeight(); }

Spacer* const TinySpacer = new Spacer(nullptr, "TinySpacer", 0, 0, 2, 2);
Spacer* const DefaultSpacer = new Spacer(nullptr, "DefaultSpacer", 0, 0, 4, 4);
Spacer* const DoubleSpacer = new Spacer(nullptr, "DoubleSpacer", 0, 0, 8, 8);
Spacer* const QuadSpacer = new Spacer(nullptr, "QuadSpacer", 0, 0, 16, 16);

bool IsSharedSpacer(const Control* control) {
  return control != nullptr && (control == TinySpacer || control == DefaultSpacer ||
                                control == DoubleSpacer || control == QuadSpacer);
}

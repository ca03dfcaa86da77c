/*
 * Forwards cursor requests to the platform layer, filtering out indices beyond its shape count.
 */
#include "gui/CursorShape.h"

void LoadStandardCursors() { platform::LoadCursors(); }

void SetCursorShape(int index) {
  if (index < 0 || index >= platform::kCursorShapeCount) return;
  platform::ShowCursorShape(static_cast<platform::CursorShape>(index));
}

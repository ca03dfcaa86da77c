/*
 * Limits drawing to a rectangle by saving the scissor state, setting a box and later restoring
 * what was saved. The control form delegates to the integer form, which sets the guard.
 */
#include "gui/Scissor.h"

#include <GL/glew.h>

#include "gui/Control.h"
#include "gui/GLNesting.h"

void PushScissor(int x, int y, int width, int height, bool& pushed) {
  if (pushed) return;
  // Saved before the changes below, so the pop restores both the enable flag and the old box.
  GL::PushAttrib(GL_SCISSOR_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  pushed = true;
}

void PushScissor(Control& control, bool& pushed) {
  if (pushed) return;
  PushScissor(control.ScreenLeft(), control.ScreenBottomGL(), control.GetWidth(), control.GetHeight(),
              pushed);
}

void PopScissor(bool& pushed) {
  if (!pushed) return;
  GL::PopAttrib();
  pushed = false;
}

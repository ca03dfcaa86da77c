// gui/GLNesting.h
// The program-wide OpenGL nesting helpers. Every push of the model-view matrix, of an attribute
// group and every switch-on of 2D texturing goes through these, so that three program-wide
// counters know how deep the nesting is: a frame ends with all three back at 0 (NestingIsBalanced).
// The texture counter also lets nested text drawing leave texturing on until the outermost caller
// is done. GUI (OpenGL) thread only; the caller has a current context.
#pragma once

namespace GL {

// Raises the matrix counter, then glPushMatrix.
void PushMatrix();
// glPopMatrix, then lowers the matrix counter.
void PopMatrix();

// Raises the attribute counter, then glPushAttrib(mask) (mask: GL_SCISSOR_BIT, ...).
void PushAttrib(unsigned mask);
// glPopAttrib, then lowers the attribute counter.
void PopAttrib();

// Switches 2D texturing on when the texture counter is 0, then raises the counter.
void EnableTexture2D();
// Lowers the texture counter and switches 2D texturing off when it was 1.
void DisableTexture2D();

int MatrixNesting();
int AttribNesting();
int TextureNesting();
// True when all three counters are 0: what a complete frame must leave behind.
bool NestingIsBalanced();

}  // namespace GL

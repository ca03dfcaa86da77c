// gui/GLNesting.h
// The program-wide OpenGL nesting helpers. Every push of the model-view matrix, of an attribute
// group or of a client-attribute group, and every switch-on of 2D texturing or of the depth test
// goes through these, so that the counters in the toolkit context (Toolkit().Nesting) know how
// deep the nesting is: a frame ends with all of them back at 0 (NestingCounters::Balanced). The enable counters also let nested drawing leave a
// capability on until the outermost caller is done. The Scoped* guards pair each push or enable
// with its pop or disable when the scope ends, so a return or an exception in between cannot
// unbalance the stacks. GUI (OpenGL) thread only; the caller has a current context.
#pragma once

namespace GL {

// How deep each kind of nesting is right now.
struct NestingCounters {
  int Matrix = 0;
  int Attrib = 0;
  int ClientAttrib = 0;
  int Texture = 0;
  int DepthTest = 0;
  // True when every counter is 0: what a complete frame must leave behind.
  bool Balanced() const {
    return Matrix == 0 && Attrib == 0 && ClientAttrib == 0 && Texture == 0 && DepthTest == 0;
  }
};

// Raises the matrix counter, then glPushMatrix.
void PushMatrix();
// glPopMatrix, then lowers the matrix counter.
void PopMatrix();

// Raises the attribute counter, then glPushAttrib(mask) (mask: GL_SCISSOR_BIT, ...).
void PushAttrib(unsigned mask);
// glPopAttrib, then lowers the attribute counter.
void PopAttrib();

// Raises the client-attribute counter, then glPushClientAttrib(mask).
void PushClientAttrib(unsigned mask);
// glPopClientAttrib, then lowers the client-attribute counter.
void PopClientAttrib();

// Switches 2D texturing on when the texture counter is 0, then raises the counter.
void EnableTexture2D();
// Lowers the texture counter and switches 2D texturing off when it was 1.
void DisableTexture2D();

// Switches the depth test on when the depth-test counter is 0, then raises the counter.
void EnableDepthTest();
// Lowers the depth-test counter and switches the depth test off when it was 1.
void DisableDepthTest();

// Push (or enable) on construction, pop (or disable) on destruction.
class ScopedMatrix {
 public:
  ScopedMatrix() { PushMatrix(); }
  ~ScopedMatrix() { PopMatrix(); }
  ScopedMatrix(const ScopedMatrix&) = delete;
  ScopedMatrix& operator=(const ScopedMatrix&) = delete;
};

class ScopedAttrib {
 public:
  explicit ScopedAttrib(unsigned mask) { PushAttrib(mask); }
  ~ScopedAttrib() { PopAttrib(); }
  ScopedAttrib(const ScopedAttrib&) = delete;
  ScopedAttrib& operator=(const ScopedAttrib&) = delete;
};

class ScopedClientAttrib {
 public:
  explicit ScopedClientAttrib(unsigned mask) { PushClientAttrib(mask); }
  ~ScopedClientAttrib() { PopClientAttrib(); }
  ScopedClientAttrib(const ScopedClientAttrib&) = delete;
  ScopedClientAttrib& operator=(const ScopedClientAttrib&) = delete;
};

class ScopedTexture2D {
 public:
  ScopedTexture2D() { EnableTexture2D(); }
  ~ScopedTexture2D() { DisableTexture2D(); }
  ScopedTexture2D(const ScopedTexture2D&) = delete;
  ScopedTexture2D& operator=(const ScopedTexture2D&) = delete;
};

class ScopedDepthTest {
 public:
  ScopedDepthTest() { EnableDepthTest(); }
  ~ScopedDepthTest() { DisableDepthTest(); }
  ScopedDepthTest(const ScopedDepthTest&) = delete;
  ScopedDepthTest& operator=(const ScopedDepthTest&) = delete;
};

}  // namespace GL

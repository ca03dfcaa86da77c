/*
 * Keeps a copy of a drawn view so that it can be copied back instead of drawn again. What the
 * drawing depends on goes into a key of 64-bit words, to which AddCurrentGLState adds the GL side,
 * while the structures' looks are listed beside it. Restore compares both with the kept picture,
 * copies it into the bound framebuffer and returns the box still to be drawn. Keep reads the
 * pixels back from the framebuffer, so it belongs after the drawing.
 */
#include "atlasviews/ViewPicture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "gui/GLNesting.h"
#include "gui/GLPrimitiveRestart.h"

// The bits are stored, not the number, so keys compare exactly: 0.0 and -0.0 differ, and a NaN
// equals another with the same bits.
void ViewPictureKey::Add(double value) {
  uint64_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  words_.push_back(word);
}

void ViewPictureKey::Add(const double* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Add(values[i]);
}

void ViewPictureKey::Add(const float* values, int32_t count) {
  // Widening a float to double loses nothing, so different float values stay different in the key.
  for (int32_t i = 0; i < count; ++i) Add(static_cast<double>(values[i]));
}

void ViewPictureKey::Add(const int32_t* values, int32_t count) {
  // Going through uint32_t keeps the upper half zero: -1 is stored as 0x00000000FFFFFFFF.
  for (int32_t i = 0; i < count; ++i) words_.push_back(static_cast<uint32_t>(values[i]));
}

void ViewPictureKey::Add(const glm::dmat4& matrix) { Add(glm::value_ptr(matrix), 16); }

void ViewPictureKey::Add(const void* pointer) {
  // Only the address enters the key, so a change to the object behind it goes unnoticed unless its
  // values are added as well.
  words_.push_back(reinterpret_cast<uintptr_t>(pointer));
}

namespace {

// Chooses the getter in AddUniforms: these types are read as floats, the others, such as samplers,
// integers and booleans, as integers.
bool IsFloatUniform(GLenum type) {
  switch (type) {
    case GL_FLOAT:
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT4:
    case GL_FLOAT_MAT2x3:
    case GL_FLOAT_MAT2x4:
    case GL_FLOAT_MAT3x2:
    case GL_FLOAT_MAT3x4:
    case GL_FLOAT_MAT4x2:
    case GL_FLOAT_MAT4x3: return true;
    default: return false;
  }
}

// Every active uniform's value (each element of an array), by name order of the program.
void AddUniforms(ViewPictureKey& key, GLuint program) {
  GLint count = 0, longest = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  // The extra character keeps the buffer non-empty even for a program without active uniforms.
  std::string name(static_cast<size_t>(longest) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), longest + 1, &length, &size, &type,
                       name.data());
    std::string base(name.data(), static_cast<size_t>(length));
    // GL reports an array by its first element. For "a[0]" with size 3 the name is cut to "a", and
    // the loop then asks for "a[0]", "a[1]" and "a[2]".
    if (const size_t bracket = base.find('['); bracket != std::string::npos) base.resize(bracket);
    for (GLint element = 0; element < size; ++element) {
      const std::string at = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
      const GLint location = glGetUniformLocation(program, at.c_str());
      // Uniforms inside a block and built-in ones have no location, so their values do not enter
      // the key.
      if (location < 0) continue;
      // The largest uniform, a 4 x 4 matrix.
      if (IsFloatUniform(type)) {
        // GL writes only as many values as the type has. The zeros fill the rest, so a vec3 adds 3
        // values and 13 zeros instead of leftover memory that would make equal states differ.
        GLfloat values[16] = {};
        glGetUniformfv(program, location, values);
        key.Add(values, 16);
      } else {
        GLint values[16] = {};
        glGetUniformiv(program, location, values);
        key.Add(values, 16);
      }
    }
  }
}

// The settings read as integers (up to four each).
constexpr GLenum kIntegerSettings[] = {GL_VIEWPORT,
                                       GL_SCISSOR_BOX,
                                       GL_STENCIL_CLEAR_VALUE,
                                       GL_COLOR_WRITEMASK,
                                       GL_DEPTH_WRITEMASK,
                                       GL_STENCIL_WRITEMASK,
                                       GL_CULL_FACE_MODE,
                                       GL_FRONT_FACE,
                                       GL_POLYGON_MODE,
                                       GL_DRAW_BUFFER,
                                       GL_DRAW_FRAMEBUFFER_BINDING,
                                       GL_SHADE_MODEL,
                                       GL_DEPTH_FUNC,
                                       GL_BLEND_SRC_RGB,
                                       GL_BLEND_DST_RGB,
                                       GL_BLEND_SRC_ALPHA,
                                       GL_BLEND_DST_ALPHA,
                                       GL_BLEND_EQUATION_RGB,
                                       GL_BLEND_EQUATION_ALPHA,
                                       GL_ALPHA_TEST_FUNC,
                                       GL_LOGIC_OP_MODE,
                                       GL_STENCIL_FUNC,
                                       GL_STENCIL_REF,
                                       GL_STENCIL_VALUE_MASK,
                                       GL_STENCIL_FAIL,
                                       GL_STENCIL_PASS_DEPTH_FAIL,
                                       GL_STENCIL_PASS_DEPTH_PASS,
                                       GL_STENCIL_BACK_FUNC,
                                       GL_STENCIL_BACK_REF,
                                       GL_STENCIL_BACK_VALUE_MASK,
                                       GL_STENCIL_BACK_FAIL,
                                       GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                                       GL_STENCIL_BACK_PASS_DEPTH_PASS,
                                       GL_STENCIL_BACK_WRITEMASK};

}  // namespace

void AddCurrentGLState(ViewPictureKey& key) {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  key.Add(&program, 1);
  // With program 0 the fixed pipeline draws and there are no uniforms to read.
  if (program != 0) AddUniforms(key, static_cast<GLuint>(program));
  for (GLenum matrix : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
    GLdouble values[16];
    glGetDoublev(matrix, values);
    key.Add(values, 16);
  }
  for (GLenum setting :
       {GL_COLOR_CLEAR_VALUE, GL_DEPTH_CLEAR_VALUE, GL_LINE_WIDTH, GL_POINT_SIZE,
        GL_POLYGON_OFFSET_FACTOR, GL_POLYGON_OFFSET_UNITS, GL_BLEND_COLOR, GL_DEPTH_RANGE,
        GL_ALPHA_TEST_REF}) {
    // Zeroed because most of these settings write fewer than four values: a line width fills one
    // and leaves three zeros.
    GLfloat values[4] = {};
    glGetFloatv(setting, values);
    key.Add(values, 4);
  }
  for (GLenum setting : kIntegerSettings) {
    // The same padding applies here: the viewport fills four values, the depth function one.
    GLint values[4] = {};
    glGetIntegerv(setting, values);
    key.Add(values, 4);
  }
  // Primitive restart is a state of its own below OpenGL 3.1.
  const GLint restart[2] = {GL::PrimitiveRestartEnabled() ? 1 : 0,
                            static_cast<GLint>(GL::PrimitiveRestartIndex())};
  key.Add(restart, 2);
  for (GLenum capability : {GL_CULL_FACE,
                            GL_SCISSOR_TEST,
                            GL_DEPTH_TEST,
                            GL_STENCIL_TEST,
                            GL_BLEND,
                            GL_POLYGON_OFFSET_FILL,
                            GL_DEPTH_CLAMP,
                            GL_MULTISAMPLE,
                            GL_DITHER,
                            GL_COLOR_LOGIC_OP,
                            GL_POLYGON_SMOOTH,
                            GL_LINE_SMOOTH,
                            GL_ALPHA_TEST,
                            GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_CLIP_PLANE0,
                            GL_CLIP_PLANE1,
                            GL_CLIP_PLANE2,
                            GL_CLIP_PLANE3,
                            GL_CLIP_PLANE4,
                            GL_CLIP_PLANE5}) {
    const GLint on = glIsEnabled(capability) == GL_TRUE ? 1 : 0;
    key.Add(&on, 1);
  }
}

WindowBox WindowBox::Joined(const WindowBox& other) const {
  // An empty box must not take part, or its corner would stretch the result.
  if (other.Empty()) return *this;
  if (Empty()) return other;
  const int32_t new_left = std::min(left, other.left), new_bottom = std::min(bottom, other.bottom);
  // Right and top edges are compared, not sizes. Left 10, width 20 joined with left 40, width 5
  // gives right edge 45 and so width 35, the gap between them included.
  const int32_t right = std::max(left + width, other.left + other.width);
  const int32_t top = std::max(bottom + height, other.bottom + other.height);
  return {new_left, new_bottom, right - new_left, top - new_bottom};
}

WindowBox WindowBox::Within(const WindowBox& other) const {
  const int32_t new_left = std::max(left, other.left), new_bottom = std::max(bottom, other.bottom);
  const int32_t right = std::min(left + width, other.left + other.width);
  const int32_t top = std::min(bottom + height, other.bottom + other.height);
  // Boxes that do not meet give a negative size, cut to 0 here: 0 to 10 within 20 to 30 would be
  // 10 - 20 = -10.
  return {new_left, new_bottom, std::max(0, right - new_left), std::max(0, top - new_bottom)};
}

WindowBox ChangedLooksPart(const std::vector<StateLook>& now, const std::vector<StateLook>& before,
                           const StateArea& area_of, const WindowBox& box) {
  WindowBox part;
  // Looks are paired by position, so both lists must name the structures in the same order.
  // Restore has already refused lists of different length.
  for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
    WindowBox touched;
    // A changed look adds nothing when it has no structure or when area_of reports no area for it.
    if (now[i] == before[i] || now[i].state == nullptr || !area_of(*now[i].state, touched))
      continue;
    part = part.Joined(touched);
  }
  // With no change the box stays empty, which tells Restore's caller that nothing is left to draw.
  return part.Within(box);
}

// Forgets the kept picture and the last drawing, so two equal drawings are needed before the next
// copy. The target itself stays for reuse.
void ViewPicture::Drop() {
  kept_ = false;
  key_ = {};
  looks_.clear();
  drawn_ = {};
  drawn_looks_.clear();
}

WindowBox ViewPicture::Restore(const ViewPictureKey& key, const std::vector<StateLook>& looks,
                               const WindowBox& box, const StateArea& area_of) {
  // Returning the whole box means nothing was copied and all of it must be drawn. Looks that
  // differ only in content pass this test, as they can be redrawn in part.
  if (!kept_ || key.Empty() || !(box == box_) || key != key_ || looks.size() != looks_.size())
    return box;
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  // The picture is stored from corner 0, 0, so it is moved back to the box's place in the window.
  Copy(target_.Framebuffer(), static_cast<GLuint>(window), {0, 0, box.width, box.height}, box);
  // The copy shows the old looks, so the area of each changed structure is handed back for
  // redrawing.
  return ChangedLooksPart(looks, looks_, area_of, box);
}

void ViewPicture::Keep(const ViewPictureKey& key, const std::vector<StateLook>& looks,
                       const WindowBox& box) {
  // A picture is copied once it was drawn twice alike: while something changes every frame the
  // copy would only cost time.
  const bool again = key == drawn_ && looks == drawn_looks_ && box == drawn_box_;
  // Recorded even when no copy follows, since the next call compares against it. The comparison
  // above must come first, or every drawing would match itself.
  drawn_ = key;
  drawn_looks_ = looks;
  drawn_box_ = box;
  // For drawings A, A, B, B the copies are made at the second A and the second B. At the first B
  // the picture of A stays kept, so Restore can still use it.
  if (!again || key.Empty() || box.width <= 0 || box.height <= 0) return;
  if (kept_ && key == key_ && looks == looks_ && box == box_) return;  // it is the kept one
  // Cleared before the target is touched, so a failed Prepare cannot leave an old key standing for
  // a picture that may be gone.
  kept_ = false;
  if (!Prepare(box)) return;
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  Copy(static_cast<GLuint>(window), target_.Framebuffer(), box, {0, 0, box.width, box.height});
  key_ = key;
  looks_ = looks;
  box_ = box;
  kept_ = true;
}

// The window's depth and stencil are copied only into the same format: 24 bits of depth beside 8
// of stencil, one sample a pixel.
bool ViewPicture::Prepare(const WindowBox& box) {
  GLint window = 0, depth_bits = 0, stencil_bits = 0, samples = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  // Only the window's own framebuffer, number 0, is accepted as the source. When this fails Keep
  // stores nothing, and views are drawn in full.
  if (window != 0 || depth_bits != 24 || stencil_bits != 8 || samples != 0) return false;
  if (target_.HasSize(box.width, box.height)) return true;
  return target_.Make(box.width, box.height);
}

// A whole-pixel copy: nothing but the scissor test touches a blit, and it is off for the copy.
void ViewPicture::Copy(GLuint from, GLuint to, const WindowBox& source,
                       const WindowBox& target) const {
  // Saves the scissor test together with the read and draw buffer choices changed below.
  GL::PushAttrib(GL_SCISSOR_BIT | GL_PIXEL_MODE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  GLint read = 0, draw = 0, draw_buffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  // Read before the bindings change, because the draw buffer belongs to the framebuffer that is
  // bound.
  glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  // The window is read from the buffer it is being drawn into, such as the back buffer; the kept
  // picture has a single colour attachment.
  glReadBuffer(from == 0 ? static_cast<GLenum>(draw_buffer) : GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  if (to != 0) glDrawBuffer(GL_COLOR_ATTACHMENT0);
  // Source and target have the same size, so no pixel is scaled. GL also demands GL_NEAREST once
  // depth or stencil is part of the copy.
  glBlitFramebuffer(source.left, source.bottom, source.left + source.width,
                    source.bottom + source.height, target.left, target.bottom,
                    target.left + target.width, target.bottom + target.height,
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  // The bindings go back before the attributes, so that the restored buffer choices reach the
  // framebuffers they were saved from.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  GL::PopAttrib();
}

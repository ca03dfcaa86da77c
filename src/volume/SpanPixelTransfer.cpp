#include "volume/SpanPixelTransfer.h"

#include <GL/glew.h>

#include <initializer_list>

#include "gui/GLNesting.h"

SpanPixelTransfer::SpanPixelTransfer(float low, float high) {
  if (!(low < high) || (low == 0.0f && high == 1.0f)) return;
  active_ = true;
  GL::PushAttrib(GL_PIXEL_MODE_BIT);
  const float scale = 1.0f / (high - low);
  const float bias = -low * scale;
  // A luminance texel is unpacked as red = green = blue = L and stored back from red; all three
  // are set so that no driver's choice of channel matters.
  for (const GLenum channel : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE})
    glPixelTransferf(channel, scale);
  for (const GLenum channel : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS})
    glPixelTransferf(channel, bias);
}

SpanPixelTransfer::~SpanPixelTransfer() {
  if (active_) GL::PopAttrib();
}

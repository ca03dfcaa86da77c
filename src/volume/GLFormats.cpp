#include "volume/GLFormats.h"

int32_t ChannelCountOfFormat(int32_t f) {
  // GL_RED .. GL_ALPHA, GL_LUMINANCE, GL_ALPHA4 .. GL_LUMINANCE16, GL_INTENSITY .. GL_INTENSITY16,
  // GL_LUMINANCE16F.
  if ((f >= 6403 && f <= 6406) || f == 6409 || (f >= 32827 && f <= 32834) ||
      (f >= 32841 && f <= 32845) || f == 34846)
    return 1;
  // GL_LUMINANCE_ALPHA, GL_LUMINANCE4_ALPHA4 .. GL_LUMINANCE16_ALPHA16.
  if (f == 6410 || (f >= 32835 && f <= 32840)) return 2;
  // GL_RGB, GL_R3_G3_B2, GL_RGB4 .. GL_RGB16, GL_RGB32F, GL_RGB16F.
  if (f == 6407 || f == 10768 || (f >= 32847 && f <= 32852) || f == 34837 || f == 34843) return 3;
  // GL_RGBA, GL_RGBA2 .. GL_RGBA16, GL_RGBA32F, GL_RGBA16F.
  if (f == 6408 || (f >= 32853 && f <= 32859) || f == 34836 || f == 34842) return 4;
  return 0;
}

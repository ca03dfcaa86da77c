// volume/GLFormats.h
// The OpenGL enum values the volume data stores and compares (pixel types, formats and internal
// formats), spelled out so that the data side needs no GL header. Values as in glext.h.
#pragma once

#include <cstdint>

namespace glformat {
constexpr int32_t kFloat = 5126;                // GL_FLOAT
constexpr int32_t kLuminance = 6409;            // GL_LUMINANCE
constexpr int32_t kLuminanceAlpha = 6410;       // GL_LUMINANCE_ALPHA
constexpr int32_t kLuminance8 = 32832;          // GL_LUMINANCE8
constexpr int32_t kLuminance16 = 32834;         // GL_LUMINANCE16
constexpr int32_t kRgb = 6407;                  // GL_RGB
constexpr int32_t kRgba = 6408;                 // GL_RGBA
constexpr int32_t kLuminance16Alpha16 = 32840;  // GL_LUMINANCE16_ALPHA16
}  // namespace glformat

// Colour channels per texel of an internal format: 1 (red, green, blue, alpha, luminance and
// intensity kinds), 2 (luminance-alpha kinds), 3 (RGB kinds), 4 (RGBA kinds); 0 for any other.
int32_t ChannelCountOfFormat(int32_t internal_format);

// atlasviews/OffscreenTarget.h
// A framebuffer of its own for a view's kept pictures: an RGBA8 colour texture beside a 24-bit
// depth and 8-bit stencil renderbuffer, the window's format, so that blits between the two copy
// pixels unchanged and the colour can be drawn as a texture. Owned by its user; GL thread only,
// with a current context.
#pragma once

#include <cstdint>

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  ~OffscreenTarget();

  bool HasSize(int32_t width, int32_t height) const;
  // Makes the target afresh at this size (its pixels undefined); false, and no target, when the
  // framebuffer cannot be completed. Leaves the caller's bindings as they were.
  bool Make(int32_t width, int32_t height);
  uint32_t Framebuffer() const { return framebuffer_; }
  uint32_t ColourTexture() const { return colour_; }

 private:
  void DeleteNames();

  uint32_t framebuffer_ = 0, colour_ = 0, depth_stencil_ = 0;
  int32_t width_ = 0, height_ = 0;
};

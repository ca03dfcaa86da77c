// atlas/KeyModelsLayer.h
// The sagittal or coronal key view's pass of the structure models, drawn into a layer of its own
// (colour with alpha, and depth and stencil for the caps of the cut) and laid over the view every
// frame. Capping every model the cut crosses is the dearest part of a key view, so the pass is
// drawn again only when its key changes: everything it is drawn from (the GL state with the
// program's uniforms, the structures and their models, the slab), which the caller gives.
// Owned by its key view; GL thread only, with a current context.
#pragma once

#include <cstdint>
#include <functional>

#include "atlas/ViewPicture.h"

class KeyModelsLayer {
 public:
  KeyModelsLayer() = default;
  KeyModelsLayer(const KeyModelsLayer&) = delete;
  KeyModelsLayer& operator=(const KeyModelsLayer&) = delete;
  ~KeyModelsLayer();

  // Runs `pass` into the layer when the key or the scissor box changed, then lays the layer over
  // the scissor box. Without a scissor box or a layer (no framebuffer) it runs `pass` directly.
  void Draw(const ViewPictureKey& key, const std::function<void()>& pass);
  int64_t PassesDrawn() const { return passes_; }

 private:
  bool Prepare(const WindowBox& box);
  void DrawPass(const WindowBox& box, const std::function<void()>& pass);
  void LayOver(const WindowBox& box) const;
  void DeleteNames();

  ViewPictureKey key_;
  WindowBox box_;
  bool drawn_ = false;
  uint32_t framebuffer_ = 0, colour_ = 0, depth_stencil_ = 0;
  int32_t width_ = 0, height_ = 0;
  int64_t passes_ = 0;
};

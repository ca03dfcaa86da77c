// atlasviews/PassLayer.h
// A view's dear pass drawn into a layer of its own (colour with alpha, and depth and stencil for
// the caps of the cut) and laid over the view every frame: the key views' pass of the structure
// models, and the main axial view's models cut to the slice. Capping every model a cut crosses
// is the dearest part of those views, so the pass is drawn again only when its key changes:
// everything it is drawn from (the GL state with the program's uniforms, the structures and their
// models, the slab), which the caller gives. Only the colour is laid over, and only over the part
// the structures can touch (the layer is transparent elsewhere, and laying a whole window's layer
// over it was the dearest step of a frame with the software driver): the window's depth and
// stencil keep what they held, so nothing drawn after the pass may test against its depth.
// Owned by its view; GL thread only, with a current context.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "atlasviews/OffscreenTarget.h"
#include "atlasviews/ViewPicture.h"

class PassLayer {
 public:
  PassLayer() = default;
  PassLayer(const PassLayer&) = delete;
  PassLayer& operator=(const PassLayer&) = delete;

  // Runs `pass` into the layer when the key, a structure's look or the view's box (the viewport,
  // cut down by the scissor box while scissoring is on) changed, then lays the part of the layer
  // the structures of `looks` can touch (area_of) over the window. The pass draws those
  // structures alone. When only looks changed (a highlight, a colour, a side shown), the pass runs
  // again over the window part the changed structures can touch alone, cleared first: each pixel
  // there is drawn as by the whole pass, and every other pixel is one no changed structure
  // touches. With an empty box or without a layer (no framebuffer) it runs `pass` directly.
  void Draw(const ViewPictureKey& key, const std::vector<StateLook>& looks,
            const StateArea& area_of, const std::function<void()>& pass);
  // Forgets the layer's picture: the next Draw runs the pass again.
  void Drop() { drawn_ = false; }
  int64_t PassesDrawn() const { return passes_; }

 private:
  bool Prepare(const WindowBox& box);
  // The pass over `part` of the box (window coordinates).
  void DrawPass(const WindowBox& box, const WindowBox& part, const std::function<void()>& pass);
  // The layer's pixels under `part` of the box onto the window's.
  void LayOver(const WindowBox& box, const WindowBox& part) const;

  ViewPictureKey key_;
  std::vector<StateLook> looks_;
  WindowBox box_;
  WindowBox touched_;  // the part of the box the structures can touch, found with the key
  bool drawn_ = false;
  OffscreenTarget target_;
  int64_t passes_ = 0;
};

// atlasviews/ViewPicture.h
// A view's last picture kept beside the window: the colour, depth and stencil of the view's
// rectangle copied into a framebuffer of its own, with the key of everything the picture was drawn
// from. While the next frame's key is the same, copying the picture back gives the window exactly
// what drawing it again would leave, depth and stencil included, for the drawing after. How each
// structure in it looked is kept apart from the key: when only looks changed, the picture is
// copied back and the part the changed structures can touch is drawn again.
// Held by the view that draws it; GL thread only, with a current context.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "atlasviews/OffscreenTarget.h"

// The values a picture is drawn from, in order. Two keys match only when every value is the same,
// bit for bit, and in the same place.
class ViewPictureKey {
 public:
  void Add(double value);
  void Add(const double* values, int32_t count);
  void Add(const float* values, int32_t count);
  void Add(const int32_t* values, int32_t count);
  void Add(const glm::dmat4& matrix);
  void Add(const void* pointer);
  bool operator==(const ViewPictureKey& other) const { return words_ == other.words_; }
  bool operator!=(const ViewPictureKey& other) const { return !(*this == other); }
  bool Empty() const { return words_.empty(); }

 private:
  std::vector<uint64_t> words_;
};

// The current program's uniforms and every GL setting a view's drawing takes from its caller
// (matrices, viewport, clear values, write masks, face and polygon modes, the draw buffer). The
// current colour is left out: the passes kept by these keys set each model's colour before drawing
// it, and the colour earlier drawing left (the last model's) would make unchanged frames differ.
void AddCurrentGLState(ViewPictureKey& key);

// A rectangle of the window in GL's coordinates (y up).
struct WindowBox {
  int32_t left = 0, bottom = 0, width = 0, height = 0;
  bool operator==(const WindowBox& other) const {
    return left == other.left && bottom == other.bottom && width == other.width &&
           height == other.height;
  }
  bool Empty() const { return width <= 0 || height <= 0; }
  // The smallest box holding both; an empty box adds nothing.
  WindowBox Joined(const WindowBox& other) const;
  // The part of this box within `other`; empty when they do not meet.
  WindowBox Within(const WindowBox& other) const;
};

class ObjectState;

// How one structure of a picture looks: its sides shown, its highlight and its colour. A change of
// these draws that structure's models alone otherwise, and leaves every other one as it was.
struct StateLook {
  const ObjectState* state = nullptr;
  std::array<int32_t, 7> values{};
  bool operator==(const StateLook& other) const {
    return state == other.state && values == other.values;
  }
  bool operator!=(const StateLook& other) const { return !(*this == other); }
};

// The window part a structure's drawing can touch; false when none of the view.
using StateArea = std::function<bool(const ObjectState&, WindowBox&)>;

// The part of `box` that the structures whose looks differ between `now` and `before` (both in
// drawing order, of the same structures) can touch; empty when none differs or none shows.
WindowBox ChangedLooksPart(const std::vector<StateLook>& now, const std::vector<StateLook>& before,
                           const StateArea& area_of, const WindowBox& box);

class ViewPicture {
 public:
  ViewPicture() = default;
  ViewPicture(const ViewPicture&) = delete;
  ViewPicture& operator=(const ViewPicture&) = delete;

  // Copies the kept picture into the box when it was drawn from this key at this box, and returns
  // the part of the box still to be drawn: empty when the structures' looks were these too, else
  // the part those whose looks differ can touch (to be cleared and drawn again: every other pixel
  // is one no changed structure touches). Without such a picture, the whole box, the window
  // untouched.
  WindowBox Restore(const ViewPictureKey& key, const std::vector<StateLook>& looks,
                    const WindowBox& box, const StateArea& area_of);
  // Keeps the window's box, drawn from this key and these looks, when the frame before was drawn
  // from the same at the same box; a picture kept before stays kept otherwise. Nothing is kept
  // (and Restore answers the whole box) while the window's depth and stencil cannot be copied.
  void Keep(const ViewPictureKey& key, const std::vector<StateLook>& looks, const WindowBox& box);
  // Forgets the picture: the next Restore answers the whole box.
  void Drop();

 private:
  bool Prepare(const WindowBox& box);
  void Copy(uint32_t from, uint32_t to, const WindowBox& source, const WindowBox& target) const;

  ViewPictureKey key_;
  std::vector<StateLook> looks_;
  WindowBox box_;
  ViewPictureKey drawn_;  // the last picture drawn, kept or not
  std::vector<StateLook> drawn_looks_;
  WindowBox drawn_box_;
  bool kept_ = false;
  OffscreenTarget target_;
};

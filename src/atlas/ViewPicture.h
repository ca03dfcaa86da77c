// atlas/ViewPicture.h
// A view's last picture kept beside the window: the colour, depth and stencil of the view's
// rectangle copied into a framebuffer of its own, with the key of everything the picture was drawn
// from. While the next frame's key is the same, copying the picture back gives the window exactly
// what drawing it again would leave, depth and stencil included, for the drawing after.
// Held by the view that draws it; GL thread only, with a current context.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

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
// (matrices, viewport, clear values, write masks, face and polygon modes, the draw buffer).
void AddCurrentGLState(ViewPictureKey& key);

// A rectangle of the window in GL's coordinates (y up).
struct WindowBox {
  int32_t left = 0, bottom = 0, width = 0, height = 0;
  bool operator==(const WindowBox& other) const {
    return left == other.left && bottom == other.bottom && width == other.width &&
           height == other.height;
  }
};

class ViewPicture {
 public:
  ViewPicture() = default;
  ViewPicture(const ViewPicture&) = delete;
  ViewPicture& operator=(const ViewPicture&) = delete;
  ~ViewPicture();

  // Copies the kept picture into the box and returns true when it was drawn from this key at this
  // box; false (the window untouched) otherwise.
  bool Restore(const ViewPictureKey& key, const WindowBox& box);
  // Keeps the window's box, drawn from this key, when the frame before was drawn from the same key
  // at the same box. Nothing is kept (and Restore answers false) while the window's depth and
  // stencil cannot be copied.
  void Keep(const ViewPictureKey& key, const WindowBox& box);
  // Forgets the picture: the next Restore answers false.
  void Drop();

 private:
  bool Prepare(const WindowBox& box);
  void Copy(uint32_t from, uint32_t to, const WindowBox& source, const WindowBox& target) const;
  void DeleteNames();

  ViewPictureKey key_;
  WindowBox box_;
  ViewPictureKey drawn_;  // the last picture drawn, kept or not
  WindowBox drawn_box_;
  bool kept_ = false;
  uint32_t framebuffer_ = 0, colour_ = 0, depth_stencil_ = 0;
  int32_t width_ = 0, height_ = 0;
};

// volume/VolumeRenderer.h
// The GPU ray caster of a scene volume set. The set makes one on demand through the installed
// factory and keeps it until it is cleared; the scene's 3D view calls Render for the current
// volume. Sections of VolumeRenderer.cpp: program slots; the scene-slice attachment; the face
// passes (entry and exit points of the block list into "FBO_3D"); the ray pass; compositing the
// result into the 3D view.
//
// Passes, all into the framebuffer "FBO_3D" (at least four attachments):
//   0 "Front"   nearest front faces of the block list: texture position rgb, scaled depth alpha
//   1 "Back"    farthest back faces, alike
//   2 "Slices"  the scene's slices ("SlicesDepth" its depth): cleared to depth 1.0 each frame
//   3 result    the chosen ray-casting program, then blended over the window's draw buffer
// While a button is held (InteractionLevel 2) every pass, the slices' too, runs at half size in
// the lower-left part of its attachment; the ray pass reads the face and slice images and the
// compositing reads the result at the matching scale. Only the compositing covers the window.
// In a frame without slices nothing shows outside the block list's projected box: every pass and
// clear then keeps to that part of its image, widened by a few pixels for the filters.
// The reduced ray pass writes its image in interleaved blocks (see "Header Interleaved Blocks":
// the rasteriser's threads then share its costly rays evenly), and the compositing reads it back
// in order through the gather program ("Volume Gather Blocks"), with no pass of its own.
//
// Held by std::shared_ptr in its VolumeTexture; keeps only a weak link back (no cycle). GL thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "volume/RayCastView.h"

class BasicVolumeTexture;
class Shader;
class VolumeBlockNode;
class VolumeTexture;
struct FrameBufferObject;

class VolumeRenderer {
 public:
  // The program slots, in the order of ReloadShaders' names; the form's methods are 1..3.
  enum Slot : int32_t { kFacesSlot = 0, kMipSlot = 1, kGreySlot = 2, kTransferSlot = 3 };
  static constexpr int32_t kSlotCount = 4;
  // The scale of every depth image of the scene: view depth times this.
  static constexpr float kDepthScale = 1.0f / 16384.0f;
  static constexpr float kTexStep = 0.4f;
  // Attachments of "FBO_3D".
  enum Attachment : int32_t { kFront = 0, kBack = 1, kSlices = 2, kResult = 3 };
  static constexpr int32_t kAttachmentCount = 4;

  // Keeps both; method 3 ("Simple"); fills the slots.
  VolumeRenderer(const std::shared_ptr<VolumeTexture>& set, std::shared_ptr<RayCastView> view);
  virtual ~VolumeRenderer();
  VolumeRenderer(const VolumeRenderer&) = delete;
  VolumeRenderer& operator=(const VolumeRenderer&) = delete;

  // Empties the slots, then fills them with the four volume programs of the program-wide shader
  // list (empty slots when the list lacks one), and keeps the chosen method; takes the gather
  // program of the reduced pass from the list too.
  virtual void ReloadShaders();
  // Unregisters every slot's program and the gather program, and empties the slots.
  virtual void ClearShaders();
  // Chosen := index when 0 <= index < number of slots; otherwise nothing changes.
  virtual void SetShader(int32_t index);
  int32_t ChosenShader() const { return chosen_; }
  const std::vector<std::shared_ptr<Shader>>& Shaders() const { return shaders_; }

  // Minus (the normalised camera position plus 0.5 in each component).
  glm::vec3 GetEye() const;

  // Draws the volume: nothing without "FBO_3D", a block list, the set, the view or the programs.
  virtual void Render(const std::shared_ptr<BasicVolumeTexture>& volume);

  // The 3D view draws the frame's slices into the "Slices" attachment between these two. Begin
  // binds the framebuffer, clears the part of the attachment that level draws into (the lower
  // left 1 / level) to transparent at depth 1.0 and sets the viewport to that part; the caller
  // draws with a projection over the whole window and restores its viewport after End. When no
  // one began it this frame, Render clears it itself, so no slices of an earlier frame show (all
  // of it, and only when slices were drawn into it since it last did).
  static void BeginSceneSlices(const FrameBufferObject& fbo, int32_t interaction_level);
  static void EndSceneSlices();

 protected:
  // The block list, or its outer faces only (the faces no two blocks share).
  virtual void DrawProxy(BasicVolumeTexture& volume, bool outer_faces);
  virtual void RenderFaces(BasicVolumeTexture& volume, const FrameBufferObject& fbo);
  // The slices fill the lower-left 1 / slices_divisor of their attachment. The image is written
  // in interleaved blocks when `interleave` has tiles.
  virtual void RayCast(BasicVolumeTexture& volume, const FrameBufferObject& fbo,
                       int32_t slices_divisor, const glm::ivec2& interleave);
  // Blends the result (the lower-left 1 / divisor of its attachment) over the window's draw
  // buffer; an image written in interleaved blocks (`interleave` has tiles) is read in order on
  // the way.
  virtual void CompositeResult(const FrameBufferObject& fbo, const glm::ivec2& interleave);

 private:
  int32_t Divisor() const;
  // The size of the image the passes cast at the current level.
  glm::ivec2 ImageSize(const FrameBufferObject& fbo) const;
  // The pixels of that image the ray pass casts: x, y, width, height.
  glm::ivec4 RayPixels(const FrameBufferObject& fbo) const;
  // The window part the block list's box covers under the current matrices, in normalised device
  // coordinates (lower x, lower y, upper x, upper y); the whole window when a corner lies at or
  // behind the eye.
  static glm::vec4 ProjectedBlocks(const VolumeBlockNode& blocks);
  // Whether the eye lies outside the volume's box [0, 1]^3 under the current model-view matrix
  // (camera, set and volume transforms).
  static bool EyeOutsideVolume();
  // The interleaved layout's tiles across and up for the ray pass's part of the reduced image, or
  // (0, 0) when the image is written as it is: at full size, without the gather program, or when
  // the layout, padded to whole tiles, would not fit the attachment.
  glm::ivec2 InterleaveTiles(const FrameBufferObject& fbo) const;

  std::weak_ptr<VolumeTexture> set_;
  std::shared_ptr<RayCastView> view_;
  std::vector<std::shared_ptr<Shader>> shaders_;
  std::shared_ptr<Shader> gather_;  // "Volume Gather Blocks"; empty when the list lacks it
  int32_t chosen_ = kTransferSlot;
  // This frame: whether the 3D view drew slices, and the part of the window its passes work in
  // (normalised device coordinates). Without slices nothing shows beyond the blocks' box, so the
  // passes keep to it; with slices they cover the whole window.
  bool slices_begun_ = false;
  glm::vec4 part_{-1, -1, 1, 1};
};

// Makes the ray caster for that set; may return nullptr. The set's owner hands it to the set.
using VolumeRendererFactory = std::function<std::shared_ptr<VolumeRenderer>(VolumeTexture& set)>;

// volume/FrameBufferObject.h
// Off-screen rendering: one framebuffer with N colour render textures (RGBA16F) of one size, each
// paired with its own depth-and-stencil texture, so that a pass can draw into any pair and a later
// pass read them as textures. The colour textures stay on colour attachments 0..N-1; only the
// depth-and-stencil texture is switched (SelectAttachment).
//
// FrameBufferObjectManager keeps the program-wide list of named framebuffers ("FBO_3D", the 3D
// view's, whose size follows the window). Held by std::shared_ptr; main thread with the context
// current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FrameBufferObject {
  ~FrameBufferObject();  // releases its GL objects

  uint32_t framebuffer = 0;
  std::vector<uint32_t> colour_textures;
  std::vector<uint32_t> depth_textures;
  int32_t width = 0, height = 0;
  bool complete = false;     // every check after creation succeeded
  bool depth_float = false;  // 32-bit float depth with 8-bit stencil (else 24-bit with 8)
};

class FrameBufferObjectManager {
 public:
  struct FrameBufferObjectInfo {
    std::string name;
    std::shared_ptr<FrameBufferObject> object;
  };

  // Makes the framebuffer and its textures (a pushed and popped attribute set). Logs the driver's
  // limits; refuses too many attachments or a size above the renderbuffer limit (nothing made).
  // A failing check logs "DANGER DANGER DANGER!" and leaves complete false.
  static void Create(FrameBufferObject& object, int32_t count, int32_t width, int32_t height);
  // The bound framebuffer's status; an incomplete one is reported (box only with a user) and
  // logged.
  static bool CheckStatus();
  // Depth texture `index` as depth and stencil, colour attachment `index` as the draw buffer; a
  // mask other than 0 clears those buffers with the clear depth. The framebuffer must be bound.
  static void SelectAttachment(int32_t index, const FrameBufferObject& object, uint32_t clear_mask,
                               float clear_depth);
  static void Release(FrameBufferObject& object);

  // The entry of that name (nullptr when none).
  std::shared_ptr<FrameBufferObject> Find(const std::string& name) const;
  // The named framebuffer at this size: made at its first use and made again whenever the size
  // differs (the window was resized).
  std::shared_ptr<FrameBufferObject> Ensure(const std::string& name, int32_t count, int32_t width,
                                            int32_t height);

  std::vector<std::shared_ptr<FrameBufferObjectInfo>> entries;
};

// The program-wide list.
FrameBufferObjectManager& TheFrameBufferObjects();

// One quad from (0, 0) to (width, height) for the window's 2D projection (y down), texture
// coordinates (0,1), (1,1), (1,0), (0,0).
void DrawScreenQuad(int32_t width, int32_t height);

// Pushes attributes (through the nesting helpers) and pops them once, at Pop or at scope end.
class GLAttribGuard {
 public:
  explicit GLAttribGuard(uint32_t mask);
  ~GLAttribGuard() { Pop(); }
  GLAttribGuard(const GLAttribGuard&) = delete;
  GLAttribGuard& operator=(const GLAttribGuard&) = delete;
  void Pop();

 private:
  bool pushed_ = false;
};

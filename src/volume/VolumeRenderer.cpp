// volume/VolumeRenderer.cpp
// Sections: program slots; the scene-slice attachment; the face passes; the ray pass;
// compositing into the 3D view.
#include "volume/VolumeRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vector_relational.hpp>

#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"
#include "volume/VolumeTexture.h"

namespace {

constexpr const char* kFrameBufferName = "FBO_3D";
// The slot programs, in slot order.
constexpr const char* kProgramNames[VolumeRenderer::kSlotCount] = {
    "Volume Octree Depth", "Volume MIP", "Volume 0D Transfer Function",
    "Volume 1D Transfer Function"};
constexpr const char* kGatherProgramName = "Volume Gather Blocks";
constexpr double kLightTiltDegrees = 30.0;
// The rasteriser tile the interleaved layout spreads the reduced image over.
constexpr int32_t kInterleaveTile = 64;
// Pixels added around the part of the window the volume covers, in each pass's own image. The
// compositing's filter reaches a texel past the pixels it covers and the ray pass's a texel past
// its own; the margins grow from the last pass to the first so that no pass reads a pixel the
// one before it left out, and keep a pixel more for rounding between the image sizes.
constexpr int32_t kCompositeMargin = 3;  // times the divisor, in window pixels
constexpr int32_t kRayMargin = 5;
constexpr int32_t kClearMargin = 7;
constexpr glm::vec4 kWholeWindow(-1, -1, 1, 1);

// The divisor the frame's slices were drawn at since the last ray cast; 0 when none were begun.
int32_t g_slices_divisor = 0;
// The framebuffer whose slice attachment is wholly transparent at depth 1.0: a frame without
// slices cleared all of it and none were drawn since. Frames without slices then need no clear.
std::weak_ptr<const FrameBufferObject> g_clean_slices;

std::shared_ptr<FrameBufferObject> SceneFrameBuffer() {
  auto fbo = TheFrameBufferObjects().Find(kFrameBufferName);
  if (!fbo || !fbo->complete || fbo->framebuffer == 0 ||
      fbo->colour_textures.size() < static_cast<std::size_t>(VolumeRenderer::kAttachmentCount))
    return nullptr;
  return fbo;
}

// The sampler `name` := `unit`, and the texture bound there: 2D for a one-slice record, else 3D.
void BindSampler(const Shader& program, const char* name, int32_t unit, uint32_t target,
                 uint32_t texture) {
  program.SetUniform1i(name, unit);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
}

void BindRecord(const Shader& program, const char* name, int32_t unit, const GLTexture& record) {
  BindSampler(program, name, unit, record.Depth() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D,
              record.Id());
}

// Leaves the framebuffer and returns to the window's draw buffer.
void UnbindFrameBuffer() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDrawBuffer(Toolkit().Window.DrawBuffer);
}

// The pixels of a `size` image that `part` (lower x, lower y, upper x, upper y in normalised
// device coordinates) covers, widened by `margin` on each side and kept within [0, limit]:
// x, y, width, height.
glm::ivec4 PartPixels(const glm::vec4& part, const glm::ivec2& size, int32_t margin,
                      const glm::ivec2& limit) {
  const glm::vec2 scale = 0.5f * glm::vec2(size);
  const glm::ivec2 low = glm::ivec2(glm::floor((glm::vec2(part.x, part.y) + 1.0f) * scale));
  const glm::ivec2 high = glm::ivec2(glm::ceil((glm::vec2(part.z, part.w) + 1.0f) * scale));
  const glm::ivec2 from = glm::clamp(low - margin, glm::ivec2(0), limit);
  const glm::ivec2 to = glm::clamp(high + margin, from, limit);
  return {from, to - from};
}

void Scissor(const glm::ivec4& pixels) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(pixels.x, pixels.y, pixels.z, pixels.w);
}

// Clears `pixels` of the slice attachment, the part the slices are drawn into and the ray pass
// reads.
void ClearSlices(const FrameBufferObject& fbo, const glm::ivec4& pixels) {
  GLAttribGuard scissor(GL_SCISSOR_BIT);
  Scissor(pixels);
  glClearColor(0, 0, 0, 0);
  FrameBufferObjectManager::SelectAttachment(
      VolumeRenderer::kSlices, fbo,
      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 1.0f);
}

// The interleaved layout: its tiles across and up, and the part of the image it holds (`rays`:
// x, y, width, height in image pixels).
void SetInterleaveUniforms(const Shader& program, const glm::ivec2& interleave,
                           const glm::ivec4& rays) {
  const glm::vec2 tiles(interleave), origin(rays.x, rays.y), size(rays.z, rays.w);
  program.SetUniform(glm::value_ptr(tiles), program.GetUniformLocation("InterleaveTiles"), 2);
  program.SetUniform(glm::value_ptr(origin), program.GetUniformLocation("InterleaveOrigin"), 2);
  program.SetUniform(glm::value_ptr(size), program.GetUniformLocation("InterleaveSize"), 2);
}

void SetFloat(const Shader& program, const char* name, float value) {
  program.SetUniform1f(name, &value);
}
void SetVec(const Shader& program, const char* name, const float* values, int32_t components) {
  program.SetUniform(values, program.GetUniformLocation(name), components);
}

}  // namespace

// ---- Program slots ------------------------------------------------------------------------------

VolumeRenderer::VolumeRenderer(const std::shared_ptr<VolumeTexture>& set,
                               std::shared_ptr<RayCastView> view)
    : set_(set), view_(std::move(view)) {
  ReloadShaders();
}

VolumeRenderer::~VolumeRenderer() { ClearShaders(); }

void VolumeRenderer::ReloadShaders() {
  ClearShaders();
  shaders_.resize(kSlotCount);
  const auto& list = TheShaderList();
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    shaders_[static_cast<std::size_t>(slot)] = ShaderManager::GetShader(list, kProgramNames[slot]);
  gather_ = ShaderManager::GetShader(list, kGatherProgramName);
  SetShader(chosen_);
}

void VolumeRenderer::ClearShaders() {
  for (const auto& shader : shaders_)
    if (shader) UnregisterShader(shader);
  shaders_.clear();
  if (gather_) UnregisterShader(gather_);
  gather_.reset();
}

void VolumeRenderer::SetShader(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(shaders_.size())) chosen_ = index;
}

glm::vec3 VolumeRenderer::GetEye() const {
  if (!view_) return glm::vec3(-0.5f);
  glm::dvec3 position = view_->CameraPosition();
  if (glm::length(position) > 0) position = glm::normalize(position);
  return -glm::vec3(position + glm::dvec3(0.5));
}

int32_t VolumeRenderer::Divisor() const {
  return view_ ? std::max(1, view_->InteractionLevel()) : 1;
}

void VolumeRenderer::Render(const std::shared_ptr<BasicVolumeTexture>& volume) {
  auto fbo = SceneFrameBuffer();
  int32_t slices_divisor = std::exchange(g_slices_divisor, 0);
  if (!fbo || !volume || !view_ || set_.expired() || !ShadersEnabled()) return;
  const VolumeBlockNode& blocks = volume->BlockTree();
  if (volume->BlockList().buffer == 0 || blocks.IsEmpty() || !volume->IsUploaded()) return;
  if (shaders_.size() != kSlotCount || !shaders_[kFacesSlot] || !shaders_[chosen_]) return;
  slices_begun_ = slices_divisor != 0;
  RenderFaces(*volume, *fbo);
  if (!slices_begun_) {
    slices_divisor = Divisor();
    if (g_clean_slices.lock() != fbo) {
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo->framebuffer);
      ClearSlices(*fbo, {0, 0, fbo->width, fbo->height});
      UnbindFrameBuffer();
      g_clean_slices = fbo;
    }
  }
  const glm::ivec2 interleave = InterleaveTiles(*fbo);
  RayCast(*volume, *fbo, slices_divisor, interleave);
  CompositeResult(*fbo, interleave);
  glUseProgram(0);
}

glm::ivec2 VolumeRenderer::ImageSize(const FrameBufferObject& fbo) const {
  return {fbo.width / Divisor(), fbo.height / Divisor()};
}

glm::ivec4 VolumeRenderer::RayPixels(const FrameBufferObject& fbo) const {
  return PartPixels(part_, ImageSize(fbo), kRayMargin, ImageSize(fbo));
}

glm::ivec2 VolumeRenderer::InterleaveTiles(const FrameBufferObject& fbo) const {
  if (Divisor() == 1 || !gather_) return {0, 0};
  const glm::ivec4 rays = RayPixels(fbo);
  const glm::ivec2 tiles = (glm::ivec2(rays.z, rays.w) + (kInterleaveTile - 1)) / kInterleaveTile;
  if (tiles.x * kInterleaveTile > fbo.width || tiles.y * kInterleaveTile > fbo.height)
    return {0, 0};
  return tiles;
}

// ---- The scene-slice attachment -----------------------------------------------------------------

void VolumeRenderer::BeginSceneSlices(const FrameBufferObject& fbo, int32_t interaction_level) {
  const int32_t divisor = std::max(1, interaction_level);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.framebuffer);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const glm::ivec2 image(fbo.width / divisor, fbo.height / divisor);
  ClearSlices(fbo, {0, 0, image});
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glViewport(0, 0, fbo.width / divisor, fbo.height / divisor);
  g_slices_divisor = divisor;
  g_clean_slices.reset();
}

void VolumeRenderer::EndSceneSlices() { UnbindFrameBuffer(); }

// ---- Face passes --------------------------------------------------------------------------------

void VolumeRenderer::DrawProxy(BasicVolumeTexture& volume, bool outer_faces) {
  DrawBlockList(volume.BlockList(), outer_faces);
}

void VolumeRenderer::RenderFaces(BasicVolumeTexture& volume, const FrameBufferObject& fbo) {
  auto set = set_.lock();
  if (!set) return;
  Shader& faces = *shaders_[kFacesSlot];
  GLAttribGuard attributes(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  GL::PushMatrix();
  SetViewportPerspective(fbo.width, fbo.height);
  GL::PushMatrix();
  glLoadIdentity();
  if (view_->DepthClamp()) glEnable(GL_DEPTH_CLAMP);
  // The camera sees the full viewport (it may capture it for picking); the passes use the part.
  glViewport(0, 0, fbo.width, fbo.height);
  view_->ApplyCamera();
  glViewport(0, 0, fbo.width / Divisor(), fbo.height / Divisor());
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);

  const glm::dvec3 extent(volume.Extents().x, volume.Extents().y, volume.Extents().z);
  glm::dmat4 model = set->GetTransform() * volume.GetRegistrationMatrix();
  model = glm::scale(glm::translate(model, -0.5 * extent), extent);
  glMultMatrixd(glm::value_ptr(model));
  // With the near and far planes clamping and the eye outside the blocks, the faces two blocks
  // share are never the nearest front or the farthest back face: the outer faces alone give every
  // ray the same ends for far less drawing. Otherwise the near plane may cut the blocks, and the
  // shared faces behind it give those rays their start.
  const bool outer_faces = view_->DepthClamp() && EyeOutsideVolume();
  // With no slices this frame, nothing shows outside the blocks: every pass keeps to them. The
  // clears too touch only the part the passes read.
  part_ = slices_begun_ ? kWholeWindow : ProjectedBlocks(volume.BlockTree());
  Scissor(PartPixels(part_, ImageSize(fbo), kClearMargin, ImageSize(fbo)));

  faces.Use();
  SetFloat(faces, "DepthScale", kDepthScale);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.framebuffer);
  glClearColor(0, 0, 0, 0);
  const uint32_t all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // The nearest front faces: where rays enter.
  FrameBufferObjectManager::SelectAttachment(kFront, fbo, all, 1.0f);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  DrawProxy(volume, outer_faces);
  // The farthest back faces: where rays leave.
  FrameBufferObjectManager::SelectAttachment(kBack, fbo, all, 0.0f);
  glDepthFunc(GL_GEQUAL);
  glCullFace(GL_FRONT);
  DrawProxy(volume, outer_faces);
  UnbindFrameBuffer();
  glUseProgram(0);

  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

glm::vec4 VolumeRenderer::ProjectedBlocks(const VolumeBlockNode& blocks) {
  glm::dmat4 projection, model_view;
  glGetDoublev(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(model_view));
  const glm::dmat4 clip = projection * model_view;
  glm::dvec2 low(1), high(-1);
  BlockCorners corners;
  blocks.Corners(corners);
  for (const auto& corner : corners) {
    const glm::dvec4 at = clip * glm::dvec4(corner[0], corner[1], corner[2], 1.0);
    // A corner at or behind the eye has no place on the screen; the near plane, clamped or not,
    // may show any part of the window.
    if (at.w <= 1e-9) return kWholeWindow;
    const glm::dvec2 device = glm::dvec2(at) / at.w;
    low = glm::min(low, device);
    high = glm::max(high, device);
  }
  return glm::vec4(glm::clamp(glm::dvec4(low, high), -1.0, 1.0));
}

bool VolumeRenderer::EyeOutsideVolume() {
  // The eye in texture coordinates: the model-view matrix maps those to the eye's space.
  glm::dmat4 model_view;
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(model_view));
  const glm::dvec4 eye = glm::inverse(model_view) * glm::dvec4(0, 0, 0, 1);
  if (eye.w == 0) return false;
  const glm::dvec3 at = glm::dvec3(eye) / eye.w;
  constexpr double kMargin = 1e-3;
  return glm::any(glm::lessThan(at, glm::dvec3(-kMargin))) ||
         glm::any(glm::greaterThan(at, glm::dvec3(1 + kMargin)));
}

// ---- Ray pass -----------------------------------------------------------------------------------

void VolumeRenderer::RayCast(BasicVolumeTexture& volume, const FrameBufferObject& fbo,
                             int32_t slices_divisor, const glm::ivec2& interleave) {
  Shader& program = *shaders_[chosen_];
  const glm::ivec2 image = ImageSize(fbo);
  const glm::ivec4 rays = RayPixels(fbo);
  // The pass covers the image, or its interleaved layout of the rays' part padded to whole tiles.
  const int32_t width = interleave.x > 0 ? interleave.x * kInterleaveTile : image.x;
  const int32_t height = interleave.y > 0 ? interleave.y * kInterleaveTile : image.y;
  GLAttribGuard attributes(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  GL::PushMatrix();
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  glViewport(0, 0, width, height);
  // The clear of a plain image takes the column and row past it too: the compositing's filter
  // reads them at the stretched image's last pixels, and they must not hold an earlier, larger
  // frame. The compositing of an interleaved image repeats the image's edge instead.
  const glm::ivec2 texture(fbo.width, fbo.height);
  if (interleave.x > 0)
    Scissor({0, 0, width, height});
  else
    Scissor(PartPixels(part_, image, kRayMargin, glm::min(texture, image + 1)));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);

  program.Use();
  BindRecord(program, "VolumeData", 0, volume.VolumeTextureRecord());
  BindRecord(program, "Transfer", 1, volume.TransferTexture());
  BindSampler(program, "Front", 2, GL_TEXTURE_2D, fbo.colour_textures[kFront]);
  BindSampler(program, "Back", 3, GL_TEXTURE_2D, fbo.colour_textures[kBack]);
  BindSampler(program, "Slices", 4, GL_TEXTURE_2D, fbo.colour_textures[kSlices]);
  BindSampler(program, "SlicesDepth", 5, GL_TEXTURE_2D, fbo.depth_textures[kSlices]);
  glActiveTexture(GL_TEXTURE5);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glActiveTexture(GL_TEXTURE0);

  const Vector3i& dims = volume.dimensions;
  const float largest = static_cast<float>(std::max({dims.x, dims.y, dims.z, 1}));
  SetFloat(program, "Threshold", volume.scan_threshold);
  float span[2] = {0, 1};
  volume.GetValueSpan(span[0], span[1]);
  SetVec(program, "TableSpan", span, 2);
  const float window[2] = {volume.GetWindowMinimum(), volume.GetWindowMaximum()};
  SetVec(program, "ValueWindow", window, 2);
  SetFloat(program, "SBand", volume.band);
  SetFloat(program, "Stepsize", kTexStep / largest);
  SetFloat(program, "TexStep", kTexStep);
  SetFloat(program, "FaceScale", 1.0f / static_cast<float>(Divisor()));
  SetFloat(program, "SliceScale", 1.0f / static_cast<float>(slices_divisor));
  const glm::vec3 eye = GetEye();
  SetVec(program, "Eye", glm::value_ptr(eye), 3);
  const glm::dvec3 camera = view_->CameraPosition();
  const glm::vec3 eye_position(camera);
  SetVec(program, "EyePos", glm::value_ptr(eye_position), 3);
  const glm::dmat4 tilt =
      glm::rotate(glm::dmat4(1.0), glm::radians(kLightTiltDegrees), glm::dvec3(-1, 0, 0));
  const glm::vec3 light(tilt * glm::dvec4(camera, 1.0));
  SetVec(program, "LightPos", glm::value_ptr(light), 3);
  const RayCastLight lighting = view_->Light();
  SetFloat(program, "Ambient", lighting.ambient);
  SetFloat(program, "Diffuse", lighting.diffuse);
  SetFloat(program, "Specular", lighting.specular);
  SetFloat(program, "Shininess", lighting.shininess);
  const auto& extents = volume.Extents();
  const glm::vec3 epsilons[3] = {
      {1.0 / extents.x, 0, 0}, {0, 1.0 / extents.y, 0}, {0, 0, 1.0 / extents.z}};
  SetVec(program, "EpsilonX", glm::value_ptr(epsilons[0]), 3);
  SetVec(program, "EpsilonY", glm::value_ptr(epsilons[1]), 3);
  SetVec(program, "EpsilonZ", glm::value_ptr(epsilons[2]), 3);
  const glm::vec4 plane(view_->ClipPlane().value_or(glm::dvec4(0, 0, 0, 1)));
  SetVec(program, "ClipPlane", glm::value_ptr(plane), 4);
  const glm::vec2 image_size(image);
  SetVec(program, "ImageSize", glm::value_ptr(image_size), 2);
  SetInterleaveUniforms(program, interleave, rays);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.framebuffer);
  // Cleared, so that pixels the program discards hold no earlier frame.
  glClearColor(0, 0, 0, 0);
  FrameBufferObjectManager::SelectAttachment(kResult, fbo,
                                             GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
  DrawScreenQuad(width, height);
  UnbindFrameBuffer();
  glUseProgram(0);
  for (int32_t unit = 5; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
  }

  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// ---- Compositing --------------------------------------------------------------------------------

void VolumeRenderer::CompositeResult(const FrameBufferObject& fbo, const glm::ivec2& interleave) {
  // The result fills the lower-left 1 / divisor of its texture; it is stretched over the view.
  const float scale = 1.0f / static_cast<float>(Divisor());
  GLAttribGuard attributes(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  GL::PushMatrix();
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  glViewport(0, 0, fbo.width, fbo.height);
  // Only the volume's part of the window, within the caller's scissor box when it has one.
  const glm::ivec2 window(fbo.width, fbo.height);
  glm::ivec4 pixels = PartPixels(part_, window, kCompositeMargin * Divisor(), window);
  if (glIsEnabled(GL_SCISSOR_TEST)) {
    glm::ivec4 box;
    glGetIntegerv(GL_SCISSOR_BOX, glm::value_ptr(box));
    const glm::ivec2 from = glm::max(glm::ivec2(pixels), glm::ivec2(box));
    const glm::ivec2 to =
        glm::max(from, glm::min(glm::ivec2(pixels) + glm::ivec2(pixels.z, pixels.w),
                                glm::ivec2(box) + glm::ivec2(box.z, box.w)));
    pixels = glm::ivec4(from, to - from);
  }
  Scissor(pixels);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A transparent pixel leaves the view as it is: it is dropped before the blend reads the view.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, fbo.colour_textures[kResult]);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // An interleaved image is read back in order right here, with no pass of its own: the program
  // filters it as the plain image is filtered, from whole texels of the layout.
  const bool gather = interleave.x > 0 && gather_;
  if (gather) {
    gather_->Use();
    const glm::vec2 size(fbo.width, fbo.height), image_size(ImageSize(fbo));
    SetInterleaveUniforms(*gather_, interleave, RayPixels(fbo));
    SetVec(*gather_, "TextureSize", glm::value_ptr(size), 2);
    SetVec(*gather_, "ImageSize", glm::value_ptr(image_size), 2);
    gather_->SetUniform1i("Interleaved", 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(scale, 0);
  glVertex2f(1, 0);
  glTexCoord2f(scale, scale);
  glVertex2f(1, 1);
  glTexCoord2f(0, scale);
  glVertex2f(0, 1);
  glEnd();
  if (gather) {
    glUseProgram(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

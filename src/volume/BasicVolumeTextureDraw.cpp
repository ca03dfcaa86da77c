// The GL side of BasicVolumeTexture: binding through a program slot or fixed-function, the three
// slice cuts, the flat slice image, the colour-coded box and the class-wide program slots.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include "core/Log.h"
#include "gui/GLNesting.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/Shader.h"
#include "volume/ShaderManager.h"
#include "volume/SpanPixelTransfer.h"

namespace {

// SetShaderSlot stores the location of name i at index i, and Bind reads the entries back through
// constants such as kVolume, so this order and that of the constants must agree.
constexpr const char* kUniformNames[] = {"Transfer",   "Threshold",    "Volume",    "Opacity",
                                         "DepthScale", "TextureColor", "TexMatrix", "TableSpan"};
// A program's position is its slot number. Bind singles out slot 1, so reordering the names
// changes which program is drawn at full opacity.
constexpr const char* kSlotPrograms[] = {"Scans 3D Volume", "DTI 3D Volume", "Objects 3D Volume"};
constexpr float kDepthScaleValue = 0.00006103515625f;  // 2^-14

// GLEW sets this flag during its initialisation; until then it reads 0 and the helpers below take
// their fallback paths.
bool DirectStateAccess() { return GLEW_EXT_direct_state_access != 0; }

// Overwrites the texture matrix of the active unit without saving the old one. Unbind therefore
// loads the identity instead of restoring anything.
void LoadTextureMatrix(const glm::dmat4& m) {
  if (DirectStateAccess()) {
    glMatrixLoaddEXT(GL_TEXTURE, glm::value_ptr(m));
    return;
  }
  // The matrix mode is put back afterwards, or the caller's next matrix call would land on the
  // texture stack.
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixd(glm::value_ptr(m));
  glMatrixMode(static_cast<GLenum>(mode));
}

GLenum TargetOf(const GLTexture& texture) {
  return texture.Depth() <= 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D;
}

// The fallback path ends with unit 0 active, whichever was active before; the direct path leaves
// the active unit alone.
void BindOnUnit(GLenum unit, const GLTexture& texture) {
  if (DirectStateAccess()) {
    glBindMultiTextureEXT(unit, TargetOf(texture), texture.Id());
    return;
  }
  glActiveTexture(unit);
  glBindTexture(TargetOf(texture), texture.Id());
  glActiveTexture(GL_TEXTURE0);
}

// A convex polygon with a 3D texture coordinate per vertex.
void DrawCutPolygon(const std::vector<CutVertex>& polygon) {
  glBegin(GL_POLYGON);
  for (const CutVertex& v : polygon) {
    // The coordinate must come before its vertex: glVertex takes whatever texture coordinate is
    // current when it is called.
    glTexCoord3d(v.coord.x, v.coord.y, v.coord.z);
    glVertex2d(v.at.x, v.at.y);
  }
  glEnd();
}

}  // namespace

// One list for all volumes, made on the first call. The weak pointers do not keep a program alive,
// so each user locks a slot and must expect null.
std::vector<std::weak_ptr<Shader>>& BasicVolumeTexture::ShaderSlots() {
  static std::vector<std::weak_ptr<Shader>> slots;
  return slots;
}

// Has to run before SetShaderSlot, which refuses every slot while the list is empty. Without a
// shader list the earlier slots stay as they were.
void BasicVolumeTexture::FillShaderSlots() {
  const std::shared_ptr<ShaderManager>& list = TheShaderList();
  if (!list) return;
  auto& slots = ShaderSlots();
  slots.clear();
  for (const char* name : kSlotPrograms) slots.push_back(ShaderManager::GetShader(list, name));
}

// Chooses the program for later Bind calls. A slot out of range, or shaders being off, leaves the
// former choice in place.
void BasicVolumeTexture::SetShaderSlot(int32_t slot) {
  if (slot < 0) return;
  const auto& slots = ShaderSlots();
  if (slot >= static_cast<int32_t>(slots.size()) || !ShadersEnabled()) return;
  shader_slot_ = slot;
  const std::shared_ptr<Shader> shader = slots[static_cast<std::size_t>(slot)].lock();
  if (!shader) return;
  // Locations belong to one linked program, so they are looked up anew with each change of slot.
  for (int i = 0; i < kUniformCount; ++i)
    uniform_locations_[i] = shader->GetUniformLocation(kUniformNames[i]);
}

// Sets up GL for drawing with this volume and notes in shader_used_ which path it took, for Unbind
// to undo. The view matrix applies first, then the volume's own, the same product that
// ClipToVolume is given.
void BasicVolumeTexture::Bind(double opacity, const glm::dmat4& view, bool use_shader) {
  const glm::dmat4 m = GetTextureMatrix() * view;
  ScopedLock lock(lock_);
  LoadTextureMatrix(m);
  std::shared_ptr<Shader> shader;
  const auto& slots = ShaderSlots();
  // If one of these conditions fails, or the slot's program is gone, shader stays null and the
  // fixed-function path is taken.
  if (use_shader && ShadersEnabled() && shader_slot_ >= 0 &&
      shader_slot_ < static_cast<int32_t>(slots.size()))
    shader = slots[static_cast<std::size_t>(shader_slot_)].lock();
  shader_used_ = shader != nullptr;
  if (!shader_used_) {
    glEnable(GL_TEXTURE_3D);
    // Without a program the opacity travels as the alpha of a white vertex colour: 0.5 * 255 =
    // 127.5 is cut to 127.
    glColor4ub(255, 255, 255, static_cast<GLubyte>(static_cast<int>(opacity * 255)));
    glBindTexture(TargetOf(volume_texture_), volume_texture_.Id());
    return;
  }
  shader->Use();
  // A sampler uniform holds the index of a texture unit, not its GL name: 0 here goes with
  // GL_TEXTURE0, and 1 below with GL_TEXTURE1.
  shader->SetUniformInt(uniform_locations_[kTransfer], 0);
  BindOnUnit(GL_TEXTURE0, TransferTexture());
  shader->SetUniform(&scan_threshold, uniform_locations_[kThreshold], 1);
  shader->SetUniformInt(uniform_locations_[kVolume], 1);
  BindOnUnit(GL_TEXTURE1, volume_texture_);
  const float shown_opacity = shader_slot_ == 1 ? 1.0f : static_cast<float>(opacity);
  shader->SetUniform(&shown_opacity, uniform_locations_[kOpacity], 1);
  shader->SetUniform(&kDepthScaleValue, uniform_locations_[kDepthScale], 1);
  uint8_t colour[4];
  GetTextureColor(colour);
  const float colour_f[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f,
                             colour[3] / 255.0f};
  shader->SetUniform(colour_f, uniform_locations_[kTextureColor], 4);
  float span[2] = {0, 1};
  GetValueSpan(span[0], span[1]);
  shader->SetUniform(span, uniform_locations_[kTableSpan], 2);
  // GLSL 1.20 has no double matrices: the texture matrix goes over as floats.
  const glm::mat4 m_f(m);
  shader->SetUniformMatrix4At(uniform_locations_[kTexMatrix], glm::value_ptr(m_f));
}

// Belongs after a Bind of the same object, whose shader_used_ decides what is switched off here.
void BasicVolumeTexture::Unbind() {
  if (shader_used_)
    glUseProgram(0);
  else
    glDisable(GL_TEXTURE_3D);
  LoadTextureMatrix(glm::dmat4(1.0));
}

// Clips before it touches GL, so a cut wholly outside the volume changes no state. With identity
// matrices an axial cut at depth 1.5 lies 0.5 beyond the upper z face, and nothing is drawn.
void BasicVolumeTexture::DrawBoundCut(const glm::dmat4& view, double opacity, CutAxis axis,
                                      double depth, const SliceRect& r) {
  const std::vector<CutVertex> inside =
      ClipToVolume(CutQuad(axis, depth, r), GetTextureMatrix() * view);
  if (inside.empty()) return;
  GL::PushMatrix();
  // Bind's colour and the polygon's texture coordinates are current values, which this bit saves.
  GL::PushAttrib(GL_CURRENT_BIT);
  Bind(opacity, view, true);
  DrawCutPolygon(inside);
  Unbind();
  GL::PopAttrib();
  GL::PopMatrix();
}

// Gives the outline DrawBoundCut would fill, by the same clipping but without drawing; empty when
// the cut misses the volume. It does not look at hidden.
std::vector<glm::dvec2> BasicVolumeTexture::CutFootprint(CutAxis axis, const glm::dmat4& view,
                                                         double depth, const SliceRect& rect) {
  std::vector<glm::dvec2> corners;
  for (const CutVertex& v : ClipToVolume(CutQuad(axis, depth, rect), GetTextureMatrix() * view))
    corners.push_back(v.at);
  return corners;
}

// A hidden volume skips the two hooks as well; a visible one runs both even if the cut turns out
// empty.
void BasicVolumeTexture::DrawAxialSlice(const glm::dmat4& view, double depth, double opacity,
                                        const SliceRect& r) {
  if (hidden) return;
  BeforeAxialSlice(view, depth, opacity, r);
  DrawBoundCut(view, opacity, CutAxis::kAxial, depth, r);
  AfterAxialSlice(view, depth, opacity, r);
}

// Here s runs along texture x and t along z, with depth fixing y.
void BasicVolumeTexture::DrawCoronalSlice(const glm::dmat4& view, double depth, double opacity,
                                          const SliceRect& r) {
  if (hidden) return;
  BeforeCoronalSlice(view, depth, opacity, r);
  DrawBoundCut(view, opacity, CutAxis::kCoronal, depth, r);
  AfterCoronalSlice(view, depth, opacity, r);
}

// Here s runs along texture y and t along z, with depth fixing x.
void BasicVolumeTexture::DrawSagittalSlice(const glm::dmat4& view, double depth, double opacity,
                                           const SliceRect& r) {
  if (hidden) return;
  BeforeSagittalSlice(view, depth, opacity, r);
  DrawBoundCut(view, opacity, CutAxis::kSagittal, depth, r);
  AfterSagittalSlice(view, depth, opacity, r);
}

// Draws one stored plane as a flat image, by slice index and without Bind or clipping. The view
// goes only to the hooks, and of r the drawing uses just the screen corners.
void BasicVolumeTexture::DrawSlice2D(const glm::dmat4& view, int32_t slice, double opacity,
                                     const SliceRect& r) {
  if (hidden || slice < 0) return;
  // Counted in 64 bits, as a product of three dimensions can pass the 32-bit range. Planes of 512
  // x 512 hold 262144 voxels, so slice 10 starts at 2621440.
  const int64_t plane = static_cast<int64_t>(dimensions.x) * dimensions.y;
  const int64_t start = slice * plane;
  // Also catches a volume without voxels, where even slice 0 starts at the end.
  if (start >= static_cast<int64_t>(voxels.size())) return;
  BeforeAxialSlice(view, slice, opacity, r);
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  // The slice is uploaded only when it changes, and cached_slice_ moves on only after a successful
  // upload, so a failed one is tried again at the next draw.
  if (slice != cached_slice_) {
    ScopedLock lock(lock_);
    // The flat slice is always drawn without a program: stored across the value span.
    float low = 0, high = 1;
    GetValueSpan(low, high);
    // Named so that it lives through the upload; a temporary would be destroyed before it.
    const SpanPixelTransfer spanned(low, high);
    if (slice_texture_.Upload(voxels.data() + start, dimensions.x, dimensions.y,
                              static_cast<uint32_t>(pixel_type),
                              static_cast<uint32_t>(pixel_format), internal_format, GL_REPEAT))
      cached_slice_ = slice;
  }
  // The opacity is taken in whole steps modulo 256, unlike the 0..1 factor of Bind: 128 passes as
  // 128.
  slice_texture_.Draw(static_cast<int>(r.x0), static_cast<int>(r.y0), static_cast<int>(r.x1),
                      static_cast<int>(r.y1),
                      static_cast<uint8_t>(static_cast<int64_t>(opacity) % 256));
  GL::PopAttrib();
  GL::PopMatrix();
  AfterAxialSlice(view, slice, opacity, r);
}

void BasicVolumeTexture::DrawBox() {
  if (hidden) return;
  UpdateCorners();
  // Faces by unit-cube corner (u, v, w); the colour of each vertex is its corner.
  static constexpr int kFaces[6][4][3] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  ScopedLock lock(lock_);
  glBegin(GL_QUADS);
  for (const auto& face : kFaces) {
    for (const auto& c : face) {
      // corners_ has to be ordered with u counting 1, v 2 and w 4: corner (1, 0, 1) is entry 5.
      const glm::dvec4& corner = corners_[c[0] + 2 * c[1] + 4 * c[2]];
      glColor3f(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
      glVertex4d(corner.x, corner.y, corner.z, corner.w);
    }
  }
  glEnd();
}

// Does nothing without a parent. The volume must itself be held by a shared_ptr, as
// shared_from_this requires.
void BasicVolumeTexture::DrawThroughParent(double opacity, double slice_spacing) {
  if (const std::shared_ptr<VolumeParent> parent = GetParent())
    parent->DrawVolume3D(shared_from_this(), opacity, slice_spacing);
}

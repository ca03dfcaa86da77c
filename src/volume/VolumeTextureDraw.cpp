// The GL side of VolumeTexture: the slice draws of its volumes, the view-aligned 3D texture
// slices and the attachment draws.
#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "gui/GLNesting.h"
#include "gui/GLPrimitiveRestart.h"
#include "volume/ViewAlignedSlices.h"
#include "volume/VolumeTexture.h"

namespace {
// Set while the attachments draw, for drawing code that behaves differently then.
bool g_drawing_attachments = false;
}  // namespace

bool DrawingAttachments() { return g_drawing_attachments; }

// A volume given as only is drawn without a check that it is uploaded or belongs to the set. Its
// hidden flag is lifted for the draw and put back under the list lock, so other threads that take
// the lock do not see the change. The loop passes hidden volumes to draw as well; a callback that
// must skip them tests the flag itself.
template <typename Draw>
void VolumeTexture::DrawEachUploaded(const VolumePtr& only, Draw draw) {
  ScopedLock lock(list_lock_);
  if (only) {
    const bool was_hidden = only->hidden;
    only->hidden = false;
    draw(*only);
    only->hidden = was_hidden;
    return;
  }
  for (const VolumePtr& volume : volumes_)
    if (volume->IsUploaded()) draw(*volume);
}

void VolumeTexture::DrawCutOfEach(CutDrawer cut, double depth, double opacity,
                                  const SliceRect& rect, const VolumePtr& only) {
  // Taken once before the loop, so all volumes of this cut share one matrix even if the transform
  // changes meanwhile.
  const glm::dmat4 view = GetSliceMatrix();
  DrawEachUploaded(only, [&](BasicVolumeTexture& v) { (v.*cut)(view, depth, opacity, rect); });
}

std::vector<std::vector<glm::dvec2>> VolumeTexture::CutFootprints(CutAxis axis, double depth,
                                                                  const SliceRect& rect) {
  const glm::dmat4 view = GetSliceMatrix();
  // Filled in list order, but a volume that is hidden, not uploaded or missed by the cut leaves no
  // entry, so a position here is no volume index.
  std::vector<std::vector<glm::dvec2>> footprints;
  DrawEachUploaded(nullptr, [&](BasicVolumeTexture& v) {
    if (v.hidden) return;
    std::vector<glm::dvec2> footprint = v.CutFootprint(axis, view, depth, rect);
    if (!footprint.empty()) footprints.push_back(std::move(footprint));
  });
  return footprints;
}

void VolumeTexture::DrawAxial(double depth, double opacity, const SliceRect& rect,
                              const VolumePtr& only) {
  BeforeAxial(depth, opacity, rect);
  DrawCutOfEach(&BasicVolumeTexture::DrawAxialSlice, depth, opacity, rect, only);
  AfterAxial(depth, opacity, rect);
}

void VolumeTexture::DrawSagittal(double depth, double opacity, const SliceRect& rect,
                                 const VolumePtr& only) {
  BeforeSagittal(depth, opacity, rect);
  DrawCutOfEach(&BasicVolumeTexture::DrawSagittalSlice, depth, opacity, rect, only);
  AfterSagittal(depth, opacity, rect);
}

void VolumeTexture::DrawCoronal(double depth, double opacity, const SliceRect& rect,
                                const VolumePtr& only) {
  BeforeCoronal(depth, opacity, rect);
  DrawCutOfEach(&BasicVolumeTexture::DrawCoronalSlice, depth, opacity, rect, only);
  AfterCoronal(depth, opacity, rect);
}

void VolumeTexture::DrawSlice2D(int32_t slice, double opacity, const SliceRect& rect) {
  // The slice number goes to the axial hooks in place of a depth: slice 12 reaches them as 12.0.
  BeforeAxial(slice, opacity, rect);
  const glm::dmat4 view = GetSliceMatrix();
  DrawEachUploaded(nullptr,
                   [&](BasicVolumeTexture& v) { v.DrawSlice2D(view, slice, opacity, rect); });
  AfterAxial(slice, opacity, rect);
}

void VolumeTexture::Draw3D(double opacity, double slice_spacing) {
  ScopedLock lock(list_lock_);
  if (volumes_.empty()) return;
  if (volumes_.size() == 1) {
    DrawVolume3D(volumes_.front(), opacity, slice_spacing);
    return;
  }
  DrawSlices3D(volumes_, opacity, slice_spacing);
}

void VolumeTexture::DrawVolume3D(const VolumePtr& volume, double opacity, double slice_spacing) {
  ScopedLock lock(list_lock_);
  if (!volume || volumes_.empty()) return;
  DrawSlices3D({volume}, opacity, slice_spacing);
}

// The matrix calls act on the current matrix mode, while the model-view matrix is what is read
// back, so the caller must have GL_MODELVIEW current. Both callers hold the list lock throughout.
void VolumeTexture::DrawSlices3D(const std::vector<VolumePtr>& volumes, double opacity,
                                 double slice_spacing) {
  const glm::dvec3 half = GetSize() / 2.0;
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  // Turn the set about its centre.
  glTranslated(-centre_offset_.x, -centre_offset_.y, -centre_offset_.z);
  // Vertices meet these calls in reverse: minus half, the transform, plus half, minus the centre
  // offset. With size 200, reference extent 300 and no translation in the transform, the set's
  // centre lands at 100 + 50 = 150, the middle of that extent.
  glTranslated(half.x, half.y, half.z);
  const glm::dmat4 transform = GetTransform();
  glMultMatrixd(glm::value_ptr(transform));
  glTranslated(-half.x, -half.y, -half.z);

  glm::dmat4 modelview(1.0);
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(modelview));
  // The slices face the viewer, so a changed matrix needs new ones. The cached matrix starts all
  // zero, which differs from any affine model-view matrix, so the first draw builds them.
  if (MatricesDiffer(modelview, cached_modelview_)) {
    cached_modelview_ = modelview;
    cached_inverse_modelview_ = glm::inverse(modelview);
    slice_vertices_ = BuildViewAlignedSlices(GetMaxSize(), slice_spacing, modelview);
  }
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, slice_vertices_.data());
  // One array serves as positions and texture coordinates. GL reads it at the draw calls, so
  // slice_vertices_ must not be resized before the last of them.
  glTexCoordPointer(4, GL_FLOAT, 0, slice_vertices_.data());

  const glm::dmat4 view = glm::translate(glm::dmat4(1.0), -half);
  const double half_opacity = opacity / 2;
  const GLsizei vertex_count = static_cast<GLsizei>(slice_vertices_.size());
  if (volumes.size() == 1) {
    volumes.front()->Bind(half_opacity, view, true);
    glDrawArrays(GL_TRIANGLES, 0, vertex_count);
    volumes.front()->Unbind();
  } else {
    // Triangle by triangle across the volumes, so that all of them blend in depth order.
    for (GLsizei first = 0; first + 3 <= vertex_count; first += 3) {
      // Twelve vertices give four rounds, with first at 0, 3, 6 and 9; in each, every shown volume
      // is bound anew to draw the same triangle.
      for (const VolumePtr& volume : volumes) {
        if (volume->hidden) continue;
        volume->Bind(half_opacity, view, true);
        glDrawArrays(GL_TRIANGLES, first, 3);
        volume->Unbind();
      }
    }
  }
  GL::PopClientAttrib();
  GL::PopAttrib();
  GL::PopMatrix();
}

namespace {
// Pushes the matrix and all attributes, enables what the models draw with and multiplies by m.
class AttachmentDrawScope {
 public:
  explicit AttachmentDrawScope(const glm::dmat4& m) {
    GL::PushMatrix();
    GL::PushAttrib(GL_ALL_ATTRIB_BITS);
    GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    GL::EnablePrimitiveRestart(0xFFFF);
    glMultMatrixd(glm::value_ptr(m));
    g_drawing_attachments = true;
  }
  // Locals are destroyed in reverse order, so the attachment lock, declared after the scope in the
  // draw methods, is released before the GL state is restored.
  ~AttachmentDrawScope() {
    g_drawing_attachments = false;
    GL::PopClientAttrib();
    GL::PopAttrib();
    GL::PopMatrix();
  }
};
}  // namespace

void VolumeTexture::DrawAttachmentsClipped(double value, const glm::dmat4& matrix) {
  const glm::dmat4 m = matrix * GetTransform();
  // The identity leaves the caller's model-view matrix as it is, because each attachment gets the
  // full matrix as an argument; DrawAttachmentsWith multiplies it into the GL matrix instead.
  AttachmentDrawScope scope(glm::dmat4(1.0));
  ScopedLock lock(attachment_lock_);
  for (const auto& attachment : attachments_)
    if (!attachment->IsEmpty()) attachment->DrawClipped(value, m);
}

bool VolumeTexture::DrawsAttachments() {
  ScopedLock lock(attachment_lock_);
  for (const auto& attachment : attachments_)
    if (!attachment->IsEmpty()) return true;
  return false;
}

void VolumeTexture::DrawAttachmentsWith(const glm::dmat4& matrix) {
  AttachmentDrawScope scope(matrix * GetTransform());
  ScopedLock lock(attachment_lock_);
  for (const auto& attachment : attachments_)
    if (!attachment->IsEmpty()) attachment->Draw();
}

void VolumeTexture::DrawAttachments() { DrawAttachmentsWith(glm::dmat4(1.0)); }

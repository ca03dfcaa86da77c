#include "atlasviews/MeshDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/BoxWindowRect.h"
#include "atlas/MeshBuffers.h"
#include "atlas/PlaneSection.h"
#include "atlas/StripIndices.h"
#include "atlas/TrianglePieces.h"
#include "atlasviews/CurrentBoxWindowRect.h"
#include "atlasviews/GLClipPlaneDrawing.h"
#include "gui/GLNesting.h"
#include "gui/GLPrimitiveRestart.h"

namespace {

// Defined below, beside the passes they make.
// Points the bound vertex array at the point and normal buffers.
void AttachPoints(MeshBuffers& gpu);
void DrawKeptPieces(const ComplexObject& model, const Rgba& color,
                    const std::vector<glm::dvec4>& mesh_planes);
void DrawClippedWith(const ComplexObject& model, const Rgba& color,
                     std::vector<GLClipPlane>& planes, const glm::dmat4* matrix);
// `covered`: the window part the mesh can reach, which the caps' stencil passes keep to.
void DrawCaps(const ComplexObject& model, const Rgba& color, std::vector<GLClipPlane>& planes,
              const glm::dmat4* matrix, const WindowRect& covered);

// The points as single-precision triples, as the buffers take them.
vtkSmartPointer<vtkFloatArray> FloatTriples(vtkDataArray* data) {
  auto floats = vtkSmartPointer<vtkFloatArray>::New();
  floats->DeepCopy(data);
  return floats;
}

// A piece ends where its box would grow wider than this part of the mesh's largest side: a thin
// slab then keeps little more than the band it cuts.
constexpr float kPieceSideFraction = 1.0f / 32;
constexpr uint32_t kPieceTriangles = 256;

GLuint MakeBuffer(GLenum target, const void* bytes, size_t size) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
  return name;
}

}  // namespace

void UploadMeshBuffers(MeshBuffers& gpu) {
  ScopedLock hold(gpu.lock);
  if (gpu.vertex_array != 0 || gpu.mesh == nullptr || gpu.mesh->GetNumberOfPoints() == 0 ||
      gpu.mesh->GetNumberOfStrips() == 0)
    return;
  const StripIndexList strips =
      BuildStripIndices(gpu.mesh->GetStrips(), gpu.mesh->GetNumberOfPoints());
  if (strips.indices.empty()) return;
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  if (array == 0) return;
  GLint previous_buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
  glBindVertexArray(array);
  // VTK may hold gpu.points as doubles; the buffer takes floats.
  auto floats = FloatTriples(gpu.mesh->GetPoints()->GetData());
  const float* points_data = floats->GetPointer(0);
  const size_t points_size = static_cast<size_t>(floats->GetNumberOfValues());
  gpu.vertex_buffer = MakeBuffer(GL_ARRAY_BUFFER, points_data, points_size * sizeof(float));
  if (vtkDataArray* normals = gpu.mesh->GetPointData()->GetNormals()) {
    auto normal_floats = FloatTriples(normals);
    gpu.normal_buffer = MakeBuffer(GL_ARRAY_BUFFER, normal_floats->GetPointer(0),
                                   normal_floats->GetNumberOfValues() * sizeof(float));
  }
  gpu.index_buffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, strips.indices.data(),
                                strips.indices.size() * sizeof(uint32_t));
  AttachPoints(gpu);
  double bounds[6];
  gpu.mesh->GetBounds(bounds);
  const float largest_side = static_cast<float>(
      std::max({bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4]}));
  gpu.pieces =
      CutIntoPieces(strips, points_data, largest_side * kPieceSideFraction, kPieceTriangles);
  glGenVertexArrays(1, &gpu.piece_array);
  glBindVertexArray(gpu.piece_array);
  gpu.piece_buffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.pieces.indices.data(),
                                gpu.pieces.indices.size() * sizeof(uint32_t));
  AttachPoints(gpu);
  gpu.points.assign(points_data, points_data + points_size);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_buffer));
  gpu.index_count = strips.count;
  gpu.restart = strips.restart;
  gpu.vertex_array = array;
}

namespace {
void AttachPoints(MeshBuffers& gpu) {
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  if (gpu.normal_buffer == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, gpu.normal_buffer);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, nullptr);
}
}  // namespace

void DeleteMeshBuffers(MeshBuffers& gpu) {
  ScopedLock hold(gpu.lock);
  for (GLuint* array : {&gpu.vertex_array, &gpu.piece_array})
    if (*array != 0) glDeleteVertexArrays(1, array);
  for (GLuint* buffer :
       {&gpu.vertex_buffer, &gpu.normal_buffer, &gpu.index_buffer, &gpu.piece_buffer})
    if (*buffer != 0) glDeleteBuffers(1, buffer);
  gpu.vertex_array = gpu.vertex_buffer = gpu.normal_buffer = gpu.index_buffer = gpu.piece_array =
      gpu.piece_buffer = 0;
}

namespace {

// The plane, given in the space `matrix` carries the mesh to (under its anchor), as a plane of the
// mesh's own space.
glm::dvec4 MeshSpacePlane(const GLClipPlane& plane, const glm::dmat4& matrix) {
  const glm::dvec4 equation(plane.equation[0], plane.equation[1], plane.equation[2],
                            plane.equation[3]);
  return equation * (glm::translate(glm::dmat4(1.0), -plane.anchor) * matrix);
}

}  // namespace

namespace {
void DrawKeptPieces(const ComplexObject& model, const Rgba& color,
                    const std::vector<glm::dvec4>& mesh_planes) {
  if (mesh_planes.empty()) return DrawMeshColored(model, color);
  glColor4ub(color[0], color[1], color[2], color[3]);
  const GLuint array = model.Buffers()->piece_array;
  if (array == 0) return;
  // The boxes are widened by what the vertex program may move a point, and a little for rounding.
  static std::vector<IndexRange> ranges;
  model.Buffers()->pieces.KeptRanges(mesh_planes, MeshVertexShiftBound() + glm::dvec3(1e-3),
                                     ranges);
  if (ranges.empty()) return;
  static std::vector<GLsizei> counts;
  static std::vector<const void*> offsets;
  counts.clear();
  offsets.clear();
  for (const IndexRange& range : ranges) {
    counts.push_back(static_cast<GLsizei>(range.count));
    offsets.push_back(
        reinterpret_cast<const void*>(std::uintptr_t{range.first} * sizeof(uint32_t)));
  }
  // Separate triangles need no restart, and the driver scans every index for it while it is on.
  const bool restarting = GL::PrimitiveRestartEnabled();
  if (restarting) GL::DisablePrimitiveRestart();
  glBindVertexArray(array);
  glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                      static_cast<GLsizei>(counts.size()));
  glBindVertexArray(0);
  if (restarting) GL::EnablePrimitiveRestart(kStripRestartIndex);
}
}  // namespace

void DrawMeshColored(const ComplexObject& model, const Rgba& color) {
  glColor4ub(color[0], color[1], color[2], color[3]);
  const GLuint array = model.Buffers()->vertex_array;
  if (array == 0) return;
  const uint32_t restart = model.Buffers()->restart;
  // A wide mesh restarts at its own index; the batch's 65535 comes back afterwards.
  if (restart != kStripRestartIndex) GL::SetPrimitiveRestartIndex(restart);
  glBindVertexArray(array);
  glDrawElements(GL_TRIANGLE_STRIP, model.Buffers()->index_count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  if (restart != kStripRestartIndex) GL::SetPrimitiveRestartIndex(kStripRestartIndex);
}

void DrawMeshTransformed(const ComplexObject& model, const Rgba& color, const glm::dmat4& matrix) {
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(matrix));
  DrawMeshColored(model, color);
  GL::PopMatrix();
}

void DrawMeshWithPlanesTransformed(const ComplexObject& model, const Rgba& color,
                                   std::vector<GLClipPlane>& planes, const glm::dmat4& matrix) {
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EnableClipPlanes(planes);
  glMultMatrixd(glm::value_ptr(matrix));
  DrawMeshColored(model, color);
  DisableClipPlanes(planes);
  GL::PopAttrib();
  GL::PopMatrix();
}

void DrawMeshClipped(const ComplexObject& model, const Rgba& color,
                     std::vector<GLClipPlane>& planes) {
  DrawClippedWith(model, color, planes, nullptr);
}

void DrawMeshClippedTransformed(const ComplexObject& model, const Rgba& color,
                                std::vector<GLClipPlane>& planes, const glm::dmat4& matrix) {
  DrawClippedWith(model, color, planes, &matrix);
}

glm::dvec3& MeshVertexShiftBound() {
  static glm::dvec3 bound{0, 0, 0};
  return bound;
}

namespace {
void DrawClippedWith(const ComplexObject& model, const Rgba& color,
                     std::vector<GLClipPlane>& planes, const glm::dmat4* matrix) {
  // A view drawn again where only some structures changed scissors that part: the meshes that
  // cannot reach it would only cost their vertices. The caps clear and fill only what they reach.
  const glm::dvec3 reach = MeshVertexShiftBound();
  WindowRect reached;
  if (model.BoundsMin().x <= model.BoundsMax().x &&
      !CurrentBoxWindowRect(model.BoundsMin() - reach, model.BoundsMax() + reach,
                            matrix != nullptr ? *matrix : glm::dmat4(1.0), reached))
    return;
  if (planes.empty()) {
    if (matrix != nullptr) {
      DrawMeshTransformed(model, color, *matrix);
    } else {
      DrawMeshColored(model, color);
    }
    return;
  }
  // A slice's slab keeps few of the models: one wholly cut away leaves nothing to draw, and its
  // stencil passes would cost two window-sized fills for nothing.
  if (model.BoundsMin().x > model.BoundsMax().x ||
      BoxClippedAway(model.BoundsMin() - reach, model.BoundsMax() + reach,
                     matrix != nullptr ? *matrix : glm::dmat4(1.0), planes))
    return;
  if (model.Open()) {
    GL::PushMatrix();
    GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnableClipPlanes(planes);
    if (matrix != nullptr) glMultMatrixd(glm::value_ptr(*matrix));
    std::vector<glm::dvec4> mesh_planes;
    for (const GLClipPlane& plane : planes)
      mesh_planes.push_back(MeshSpacePlane(plane, matrix != nullptr ? *matrix : glm::dmat4(1.0)));
    DrawKeptPieces(model, color, mesh_planes);
    DisableClipPlanes(planes);
    GL::PopAttrib();
    GL::PopMatrix();
    return;
  }
  DrawCaps(model, color, planes, matrix, reached);
}
}  // namespace

namespace {
// The stencil's low seven bits count faces, from kCountBase; its top bit marks the pixels this
// mesh has already coloured, so that its cut is laid over the slice once: the slab's two caps
// and its walls seen edge-on overlap, and each would add its alpha again.
constexpr GLint kCountBase = 63;
constexpr GLuint kCountBits = 0x7F;
constexpr GLuint kColouredBit = 0x80;

// Back to the count's start, the coloured marks kept.
void ClearCount() {
  glStencilMask(kCountBits);
  glClear(GL_STENCIL_BUFFER_BIT);
}

// From here on the faces drawn count in the stencil only: front faces up and back faces down, or
// the other way round to take them off a count.
void CountFaces(bool take_off) {
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilMask(kCountBits);
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, take_off ? GL_DECR_WRAP : GL_INCR_WRAP);
  glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, ~0u);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, take_off ? GL_INCR_WRAP : GL_DECR_WRAP);
  glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, ~0u);
}

// From here on what is drawn colours only pixels not yet coloured, and marks them.
void ColourOnce() {
  glStencilMask(kColouredBit);
  glStencilFunc(GL_EQUAL, 0, kColouredBit);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
}

// The plane filled where the count differs from its start (where it runs inside the mesh) and
// the mesh has coloured nothing yet: the coloured pixels' count is set back to its start first.
void FillCap(const GLClipPlane& plane, const Rgba& color) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilMask(kCountBits);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(kColouredBit) | kCountBase, kColouredBit);
  glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
  DrawPlaneQuad(plane);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(kColouredBit);
  glStencilFunc(GL_NOTEQUAL, kCountBase, kCountBits);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
  glColor4ub(color[0], color[1], color[2], color[3]);
  DrawPlaneQuad(plane);
}

// The section's loops as triangles fanned out from one of their points, in the mesh's space: front
// faces counting up and back faces down, each pixel ends with the loops' winding number around
// it, the count the mesh's faces on either side of the plane would leave.
void CountSection(const std::vector<PlaneSegment>& section, const glm::dmat4& mesh_to_planes) {
  if (section.empty()) return;
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(mesh_to_planes));
  const glm::dvec3 origin = section.front().from;
  glBegin(GL_TRIANGLES);
  for (const PlaneSegment& segment : section) {
    glVertex3dv(glm::value_ptr(origin));
    glVertex3dv(glm::value_ptr(segment.from));
    glVertex3dv(glm::value_ptr(segment.to));
  }
  glEnd();
  GL::PopMatrix();
}

// A closed mesh: the faces a plane keeps, counted in the stencil buffer, add up to zero where the
// plane runs outside the mesh, so the plane is filled where the count differs; then the clipped
// mesh is drawn. The loops where the plane cuts the mesh count the same, and are counted instead
// while the program leaves the points where they are. Otherwise the faces are: every line
// crosses a closed mesh as often inwards as outwards, so the faces a plane cuts away count the
// same with the sign turned; a slab's two planes share one count that way, and its caps cost the
// smaller of the planes' kept sides and the slab, where each plane on its own would cost both
// kept sides.
void DrawCaps(const ComplexObject& model, const Rgba& color, std::vector<GLClipPlane>& planes,
              const glm::dmat4* matrix, const WindowRect& covered) {
  const glm::dvec3 reach = MeshVertexShiftBound();
  // Each pass draws only the pieces its planes do not cut away whole.
  const glm::dmat4 to_planes = matrix != nullptr ? *matrix : glm::dmat4(1.0);
  std::vector<glm::dvec4> mesh_planes;
  for (const GLClipPlane& plane : planes) mesh_planes.push_back(MeshSpacePlane(plane, to_planes));
  const auto draw_kept = [&](const std::vector<glm::dvec4>& kept_by) {
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(to_planes));
    DrawKeptPieces(model, color, kept_by);
    GL::PopMatrix();
  };
  // Inside the saved state: the clear value must not leak into the next frame's clear.
  GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_SCISSOR_BIT);
  glClearStencil(kCountBase);
  glEnable(GL_SCISSOR_TEST);
  glScissor(covered.x, covered.y, covered.width, covered.height);
  glStencilMask(~0u);
  glClear(GL_STENCIL_BUFFER_BIT);  // no pixel coloured by this mesh yet
  glEnable(GL_STENCIL_TEST);
  // Both faces must reach the stencil count, and the cap faces the viewer whichever way it winds.
  const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  glDisable(GL_CULL_FACE);
  if (reach == glm::dvec3(0)) {
    // The program moves no point, so each plane's cut is known here: its loops count in place of
    // all the faces on one side of it.
    for (size_t i = 0; i < planes.size(); ++i) {
      ClearCount();
      CountFaces(false);
      CountSection(
          PlaneSection(model.Buffers()->pieces, model.Buffers()->points.data(), mesh_planes[i]),
          to_planes);
      FillCap(planes[i], color);
    }
  } else if (planes.size() == 2 && FormSlab(planes[0], planes[1])) {
    // The plane whose kept side holds fewer triangles is counted on its own; taking the slab's
    // faces off that count leaves those beyond the slab on the other side: the other plane's count
    // with its sign turned, which the cap's test does not mind.
    const glm::dvec3 widened = reach + glm::dvec3(1e-3);
    const size_t first = model.Buffers()->pieces.KeptIndexCount({mesh_planes[0]}, widened) <=
                                 model.Buffers()->pieces.KeptIndexCount({mesh_planes[1]}, widened)
                             ? 0
                             : 1;
    ClearCount();
    EnableClipPlane(static_cast<int32_t>(first), planes[first]);
    CountFaces(false);
    draw_kept({mesh_planes[first]});
    DisableClipPlanes(planes);
    FillCap(planes[first], color);
    EnableClipPlanes(planes);
    CountFaces(true);
    draw_kept(mesh_planes);
    DisableClipPlanes(planes);
    FillCap(planes[1 - first], color);
  } else {
    for (size_t i = 0; i < planes.size(); ++i) {
      ClearCount();
      EnableClipPlane(static_cast<int32_t>(i), planes[i]);
      CountFaces(false);
      draw_kept({mesh_planes[i]});
      glDisable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
      planes[i].number = -1;
      FillCap(planes[i], color);
    }
  }
  if (culling) glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  EnableClipPlanes(planes);
  ColourOnce();
  draw_kept(mesh_planes);
  DisableClipPlanes(planes);
  GL::PopAttrib();
}

}  // namespace

#include "atlas/ComplexObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkModifiedBSPTree.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkStripper.h>
#include <vtkTriangleFilter.h>
#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "atlas/BoxWindowRect.h"
#include "atlas/LegacyPolyDataReader.h"
#include "atlas/OpenSurfaceTest.h"
#include "atlas/PlaneSection.h"
#include "atlas/StripIndices.h"
#include "atlas/TrianglePieces.h"
#include "gui/GLNesting.h"
#include "gui/GLTaskQueue.h"
#include "platform/CurrentGLContext.h"

struct ComplexObject::GpuMesh {
  LazyLock lock;  // guards everything below
  vtkSmartPointer<vtkPolyData> mesh = vtkSmartPointer<vtkPolyData>::New();
  GLuint vertex_array = 0;
  GLuint vertex_buffer = 0;
  GLuint normal_buffer = 0;
  GLuint index_buffer = 0;
  int32_t index_count = 0;
  uint32_t restart = kStripRestartIndex;
  // The clipped draws take the same triangles from short pieces, so that they can leave out what a
  // plane cuts away whole: a second array over the same points with the pieces' index buffer.
  GLuint piece_array = 0;
  GLuint piece_buffer = 0;
  TrianglePieces pieces;
  std::vector<float> points;  // x, y, z as the buffer holds them: where planes cut the mesh

  ~GpuMesh() { lock.Destroy(); }
  void Upload();
  // Points the bound vertex array at the point and normal buffers.
  void AttachPoints();
  void DeleteNames();
};

namespace {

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

void ComplexObject::GpuMesh::Upload() {
  ScopedLock hold(lock);
  if (vertex_array != 0 || mesh == nullptr || mesh->GetNumberOfPoints() == 0 ||
      mesh->GetNumberOfStrips() == 0)
    return;
  const StripIndexList strips = BuildStripIndices(mesh->GetStrips(), mesh->GetNumberOfPoints());
  if (strips.indices.empty()) return;
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  if (array == 0) return;
  GLint previous_buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
  glBindVertexArray(array);
  // VTK may hold points as doubles; the buffer takes floats.
  auto floats = FloatTriples(mesh->GetPoints()->GetData());
  const float* points_data = floats->GetPointer(0);
  const size_t points_size = static_cast<size_t>(floats->GetNumberOfValues());
  vertex_buffer = MakeBuffer(GL_ARRAY_BUFFER, points_data, points_size * sizeof(float));
  if (vtkDataArray* normals = mesh->GetPointData()->GetNormals()) {
    auto normal_floats = FloatTriples(normals);
    normal_buffer = MakeBuffer(GL_ARRAY_BUFFER, normal_floats->GetPointer(0),
                               normal_floats->GetNumberOfValues() * sizeof(float));
  }
  index_buffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, strips.indices.data(),
                            strips.indices.size() * sizeof(uint32_t));
  AttachPoints();
  double bounds[6];
  mesh->GetBounds(bounds);
  const float largest_side =
      static_cast<float>(std::max({bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4]}));
  pieces = CutIntoPieces(strips, points_data, largest_side * kPieceSideFraction, kPieceTriangles);
  glGenVertexArrays(1, &piece_array);
  glBindVertexArray(piece_array);
  piece_buffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, pieces.indices.data(),
                            pieces.indices.size() * sizeof(uint32_t));
  AttachPoints();
  points.assign(points_data, points_data + points_size);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_buffer));
  index_count = strips.count;
  restart = strips.restart;
  vertex_array = array;
}

void ComplexObject::GpuMesh::AttachPoints() {
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  if (normal_buffer == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, normal_buffer);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, nullptr);
}

namespace {

// The plane, given in the space `matrix` carries the mesh to (under its anchor), as a plane of the
// mesh's own space.
glm::dvec4 MeshSpacePlane(const GLClipPlane& plane, const glm::dmat4& matrix) {
  const glm::dvec4 equation(plane.equation[0], plane.equation[1], plane.equation[2], plane.equation[3]);
  return equation * (glm::translate(glm::dmat4(1.0), -plane.anchor) * matrix);
}

}  // namespace

void ComplexObject::DrawKeptPieces(const Rgba& color, const std::vector<glm::dvec4>& mesh_planes) {
  if (mesh_planes.empty()) return DrawColored(color);
  glColor4ub(color[0], color[1], color[2], color[3]);
  const GLuint array = gpu_->piece_array;
  if (array == 0) return;
  // The boxes are widened by what the vertex program may move a point, and a little for rounding.
  static std::vector<IndexRange> ranges;
  gpu_->pieces.KeptRanges(mesh_planes, VertexShiftBound() + glm::dvec3(1e-3), ranges);
  if (ranges.empty()) return;
  static std::vector<GLsizei> counts;
  static std::vector<const void*> offsets;
  counts.clear();
  offsets.clear();
  for (const IndexRange& range : ranges) {
    counts.push_back(static_cast<GLsizei>(range.count));
    offsets.push_back(reinterpret_cast<const void*>(std::uintptr_t{range.first} * sizeof(uint32_t)));
  }
  // Separate triangles need no restart, and the driver scans every index for it while it is on.
  const bool restarting = glIsEnabled(GL_PRIMITIVE_RESTART) == GL_TRUE;
  if (restarting) glDisable(GL_PRIMITIVE_RESTART);
  glBindVertexArray(array);
  glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                      static_cast<GLsizei>(counts.size()));
  glBindVertexArray(0);
  if (restarting) glEnable(GL_PRIMITIVE_RESTART);
}

void ComplexObject::GpuMesh::DeleteNames() {
  ScopedLock hold(lock);
  for (GLuint* array : {&vertex_array, &piece_array})
    if (*array != 0) glDeleteVertexArrays(1, array);
  for (GLuint* buffer : {&vertex_buffer, &normal_buffer, &index_buffer, &piece_buffer})
    if (*buffer != 0) glDeleteBuffers(1, buffer);
  vertex_array = vertex_buffer = normal_buffer = index_buffer = piece_array = piece_buffer = 0;
}

ComplexObject::ComplexObject()
    : gpu_(std::make_shared<GpuMesh>()),
      cell_locator_(vtkSmartPointer<vtkModifiedBSPTree>::New()) {}

ComplexObject::ComplexObject(const char* model_text, size_t length) : ComplexObject() {
  ScopedLock hold(lock_);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  std::string refusal;
  if (ReadLegacyPolyData(model_text, length, mesh, refusal)) SetPolyData(mesh, false);
}

ComplexObject::~ComplexObject() {
  // The GL names may only be deleted on the GL thread; the queue holds the record until then.
  if (gpu_->vertex_array != 0) {
    GLTaskQueue::Shared().Post([gpu = gpu_] {
      if (platform::IsGLContextCurrent()) gpu->DeleteNames();
    });
  }
  lock_.Destroy();
}

void ComplexObject::SetPolyData(vtkPolyData* input, bool skip_open_test) {
  if (input == nullptr) return;
  if (input->GetNumberOfPoints() == 0) return;
  ScopedLock hold(lock_);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  if (input->GetNumberOfStrips() > 0) {
    mesh->DeepCopy(input);
  } else {
    // Normals before stripping: the normals filter breaks strips back into triangles.
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputData(input);
    auto stripper = vtkSmartPointer<vtkStripper>::New();
    vtkDataArray* normals = input->GetPointData()->GetNormals();
    if (normals != nullptr && normals->GetNumberOfTuples() > 0) {
      stripper->SetInputConnection(triangles->GetOutputPort());
    } else {
      auto with_normals = vtkSmartPointer<vtkPolyDataNormals>::New();
      with_normals->SetInputConnection(triangles->GetOutputPort());
      with_normals->ComputePointNormalsOn();
      stripper->SetInputConnection(with_normals->GetOutputPort());
    }
    stripper->Update();
    // The pipeline is dropped here, so its output's arrays need no copy.
    mesh->ShallowCopy(stripper->GetOutput());
  }
  double bounds[6];
  mesh->GetBounds(bounds);
  for (int i = 0; i < 3; ++i) {
    bounds_min_[i] = bounds[2 * i];
    bounds_max_[i] = std::max(bounds[2 * i + 1], bounds[2 * i]);
  }
  // The locator is built by the first pick: most models of an area are never picked, and
  // building it for each was a large part of loading them.
  cell_locator_->SetDataSet(mesh);
  cell_locator_->LazyEvaluationOff();
  cell_locator_->AutomaticOff();
  cell_locator_built_ = false;
  if (!skip_open_test) open_ = HasOpenEdges(input);
  {
    ScopedLock hold_gpu(gpu_->lock);
    gpu_->mesh = mesh;
  }
  GLTaskQueue::Shared().Post([gpu = gpu_] {
    if (platform::IsGLContextCurrent()) gpu->Upload();
  });
}

void ComplexObject::UploadBuffers() {
  if (platform::IsGLContextCurrent()) gpu_->Upload();
}

bool ComplexObject::HasGeometry() {
  ScopedLock hold(gpu_->lock);
  return gpu_->mesh != nullptr && gpu_->mesh->GetNumberOfStrips() > 0;
}

vtkSmartPointer<vtkPolyData> ComplexObject::Mesh() const {
  ScopedLock hold(gpu_->lock);
  return gpu_->mesh;
}

uint32_t ComplexObject::VertexArray() const { return gpu_->vertex_array; }
int32_t ComplexObject::IndexCount() const { return gpu_->index_count; }
uint32_t ComplexObject::RestartIndex() const { return gpu_->restart; }

bool ComplexObject::IntersectSegment(const glm::dvec3& start, const glm::dvec3& end, double& t,
                                     glm::dvec3& point, glm::dvec3& cell_parameters, int& sub_id) {
  ScopedLock hold(lock_);
  if (cell_locator_->GetDataSet() == nullptr) return false;
  if (!cell_locator_built_) {
    cell_locator_->BuildLocator();
    cell_locator_built_ = true;
  }
  double a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
  double x[3], pcoords[3];
  const bool hit = cell_locator_->IntersectWithLine(a, b, 0.001, t, x, pcoords, sub_id) != 0;
  point = {x[0], x[1], x[2]};
  cell_parameters = {pcoords[0], pcoords[1], pcoords[2]};
  return hit;
}

void ComplexObject::DrawColored(const Rgba& color) {
  glColor4ub(color[0], color[1], color[2], color[3]);
  const GLuint array = gpu_->vertex_array;
  if (array == 0) return;
  const uint32_t restart = gpu_->restart;
  // A wide mesh restarts at its own index; the batch's 65535 comes back afterwards.
  if (restart != kStripRestartIndex) glPrimitiveRestartIndex(restart);
  glBindVertexArray(array);
  glDrawElements(GL_TRIANGLE_STRIP, gpu_->index_count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  if (restart != kStripRestartIndex) glPrimitiveRestartIndex(kStripRestartIndex);
}

void ComplexObject::DrawTransformed(const Rgba& color, const glm::dmat4& matrix) {
  GL::PushMatrix();
  glMultMatrixd(glm::value_ptr(matrix));
  DrawColored(color);
  GL::PopMatrix();
}

void ComplexObject::DrawWithPlanesTransformed(const Rgba& color, std::vector<GLClipPlane>& planes,
                                              const glm::dmat4& matrix) {
  GL::PushMatrix();
  GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EnableClipPlanes(planes);
  glMultMatrixd(glm::value_ptr(matrix));
  DrawColored(color);
  DisableClipPlanes(planes);
  GL::PopAttrib();
  GL::PopMatrix();
}

void ComplexObject::DrawClipped(const Rgba& color, std::vector<GLClipPlane>& planes) {
  DrawClippedWith(color, planes, nullptr);
}

void ComplexObject::DrawClippedTransformed(const Rgba& color, std::vector<GLClipPlane>& planes,
                                           const glm::dmat4& matrix) {
  DrawClippedWith(color, planes, &matrix);
}

glm::dvec3& ComplexObject::VertexShiftBound() {
  static glm::dvec3 bound{0, 0, 0};
  return bound;
}

void ComplexObject::DrawClippedWith(const Rgba& color, std::vector<GLClipPlane>& planes,
                                    const glm::dmat4* matrix) {
  // A view drawn again where only some structures changed scissors that part: the meshes that
  // cannot reach it would only cost their vertices. The caps clear and fill only what they reach.
  const glm::dvec3 reach = VertexShiftBound();
  WindowRect reached;
  if (bounds_min_.x <= bounds_max_.x &&
      !CurrentBoxWindowRect(bounds_min_ - reach, bounds_max_ + reach, matrix != nullptr ? *matrix : glm::dmat4(1.0),
                            reached))
    return;
  if (planes.empty()) {
    if (matrix != nullptr) {
      DrawTransformed(color, *matrix);
    } else {
      DrawColored(color);
    }
    return;
  }
  // A slice's slab keeps few of the models: one wholly cut away leaves nothing to draw, and its
  // stencil passes would cost two window-sized fills for nothing.
  if (bounds_min_.x > bounds_max_.x ||
      BoxClippedAway(bounds_min_ - reach, bounds_max_ + reach, matrix != nullptr ? *matrix : glm::dmat4(1.0), planes))
    return;
  if (open_) {
    GL::PushMatrix();
    GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnableClipPlanes(planes);
    if (matrix != nullptr) glMultMatrixd(glm::value_ptr(*matrix));
    std::vector<glm::dvec4> mesh_planes;
    for (const GLClipPlane& plane : planes)
      mesh_planes.push_back(MeshSpacePlane(plane, matrix != nullptr ? *matrix : glm::dmat4(1.0)));
    DrawKeptPieces(color, mesh_planes);
    DisableClipPlanes(planes);
    GL::PopAttrib();
    GL::PopMatrix();
    return;
  }
  DrawCaps(color, planes, matrix, reached);
}

namespace {
constexpr GLint kStencilBase = 127;

// From here on the faces drawn count in the stencil only: front faces up and back faces down, or
// the other way round to take them off a count.
void CountFaces(bool take_off) {
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, take_off ? GL_DECR_WRAP : GL_INCR_WRAP);
  glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, ~0u);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, take_off ? GL_INCR_WRAP : GL_DECR_WRAP);
  glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, ~0u);
}

// The plane filled where the count differs from the clear value: where it runs inside the mesh.
void FillCap(const GLClipPlane& plane, const Rgba& color) {
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(GL_NOTEQUAL, kStencilBase, ~0u);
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

}  // namespace

// A closed mesh: the faces a plane keeps, counted in the stencil buffer, add up to zero where the
// plane runs outside the mesh, so the plane is filled where the count differs; then the clipped
// mesh is drawn. The loops where the plane cuts the mesh count the same, and are counted instead
// while the program leaves the points where they are. Otherwise the faces are: every line
// crosses a closed mesh as often inwards as outwards, so the faces a plane cuts away count the
// same with the sign turned; a slab's two planes share one count that way, and its caps cost the
// smaller of the planes' kept sides and the slab, where each plane on its own would cost both
// kept sides.
void ComplexObject::DrawCaps(const Rgba& color, std::vector<GLClipPlane>& planes,
                             const glm::dmat4* matrix, const WindowRect& covered) {
  const glm::dvec3 reach = VertexShiftBound();
  // Each pass draws only the pieces its planes do not cut away whole.
  const glm::dmat4 to_planes = matrix != nullptr ? *matrix : glm::dmat4(1.0);
  std::vector<glm::dvec4> mesh_planes;
  for (const GLClipPlane& plane : planes) mesh_planes.push_back(MeshSpacePlane(plane, to_planes));
  const auto draw_kept = [&](const std::vector<glm::dvec4>& kept_by) {
    GL::PushMatrix();
    glMultMatrixd(glm::value_ptr(to_planes));
    DrawKeptPieces(color, kept_by);
    GL::PopMatrix();
  };
  // Inside the saved state: the clear value must not leak into the next frame's clear.
  GL::PushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_SCISSOR_BIT);
  glClearStencil(kStencilBase);
  glEnable(GL_SCISSOR_TEST);
  glScissor(covered.x, covered.y, covered.width, covered.height);
  glEnable(GL_STENCIL_TEST);
  // Both faces must reach the stencil count, and the cap faces the viewer whichever way it winds.
  const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  glDisable(GL_CULL_FACE);
  if (reach == glm::dvec3(0)) {
    // The program moves no point, so each plane's cut is known here: its loops count in place of
    // all the faces on one side of it.
    for (size_t i = 0; i < planes.size(); ++i) {
      glClear(GL_STENCIL_BUFFER_BIT);
      CountFaces(false);
      CountSection(PlaneSection(gpu_->pieces, gpu_->points.data(), mesh_planes[i]), to_planes);
      FillCap(planes[i], color);
    }
  } else if (planes.size() == 2 && FormSlab(planes[0], planes[1])) {
    // The plane whose kept side holds fewer triangles is counted on its own; taking the slab's
    // faces off that count leaves those beyond the slab on the other side: the other plane's count
    // with its sign turned, which the cap's test does not mind.
    const glm::dvec3 widened = reach + glm::dvec3(1e-3);
    const size_t first =
        gpu_->pieces.KeptIndexCount({mesh_planes[0]}, widened) <= gpu_->pieces.KeptIndexCount({mesh_planes[1]}, widened)
            ? 0
            : 1;
    glClear(GL_STENCIL_BUFFER_BIT);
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
      glClear(GL_STENCIL_BUFFER_BIT);
      EnableClipPlane(static_cast<int32_t>(i), planes[i]);
      CountFaces(false);
      draw_kept({mesh_planes[i]});
      glDisable(GL_CLIP_PLANE0 + static_cast<GLenum>(i));
      planes[i].number = -1;
      FillCap(planes[i], color);
    }
  }
  glDisable(GL_STENCIL_TEST);
  if (culling) glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  EnableClipPlanes(planes);
  draw_kept(mesh_planes);
  DisableClipPlanes(planes);
  GL::PopAttrib();
}

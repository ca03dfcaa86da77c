// atlas/ComplexObject.h
// A triangle mesh held as VTK polygon data and drawn from one vertex array object as indexed
// triangle strips: in any colour, under a 4 x 4 matrix, and clipped by user clip planes with the
// cut faces of a closed mesh capped. A cell locator, built by the first pick, answers picking rays.
// SetPolyData and IntersectSegment may run on any thread under the object's lock; the buffers are
// made once, on the GL thread, by a task that SetPolyData posts to the GL task queue. The task and
// the object share the GPU record, so the task stays valid after the object is gone; destruction
// posts the deletion of the GL names to the same queue. Drawing runs on the GL thread only; the
// caller enables primitive restart (index 65535) around a batch of draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "atlas/GLClipPlane.h"
#include "atlas/RenderObject.h"
#include "core/LazyLock.h"

struct WindowRect;
class vtkModifiedBSPTree;
class vtkPolyData;

class ComplexObject : public RenderObject {
 public:
  ComplexObject();
  // Reads a mesh in VTK's legacy text format from memory; stays empty when the text is damaged.
  ComplexObject(const char* model_text, size_t length);
  ~ComplexObject() override;

  void Draw() override {}
  void DrawDefault() override { DrawColored(Color); }

  // Takes the mesh (stripped, with point normals) and posts the buffer upload; nothing for a
  // missing input or one without points. Unless skip_open_test, Open tells whether the input has
  // boundary edges.
  virtual void SetPolyData(vtkPolyData* input, bool skip_open_test);
  // True when the mesh has at least one triangle strip.
  virtual bool HasGeometry();
  virtual void DrawClippedTransformed(const Rgba& color, std::vector<GLClipPlane>& planes,
                                      const glm::dmat4& matrix);
  virtual void DrawClipped(const Rgba& color, std::vector<GLClipPlane>& planes);
  virtual void DrawTransformed(const Rgba& color, const glm::dmat4& matrix);
  virtual void DrawColored(const Rgba& color);
  // Clipped without caps.
  virtual void DrawWithPlanesTransformed(const Rgba& color, std::vector<GLClipPlane>& planes,
                                         const glm::dmat4& matrix);

  // How far the current program may move a vertex along each axis (the displacement tool's reach;
  // 0 while nothing moves): the clipped draws widen the mesh's box by it before leaving it out.
  // GL thread.
  static glm::dvec3& VertexShiftBound();

  // The first crossing of the segment with the mesh (tolerance 0.001).
  bool IntersectSegment(const glm::dvec3& start, const glm::dvec3& end, double& t,
                        glm::dvec3& point, glm::dvec3& cell_parameters, int& sub_id);

  // GL thread: makes the buffers once when a context is current and the mesh has strips.
  void UploadBuffers();

  vtkSmartPointer<vtkPolyData> Mesh() const;
  glm::dvec3 BoundsMin() const { return bounds_min_; }
  glm::dvec3 BoundsMax() const { return bounds_max_; }
  bool Open() const { return open_; }
  uint32_t VertexArray() const;
  int32_t IndexCount() const;
  uint32_t RestartIndex() const;

  // The GPU side of one mesh, shared by the object and its queued upload and deletion tasks.
  struct GpuMesh;

 private:
  void DrawClippedWith(const Rgba& color, std::vector<GLClipPlane>& planes,
                       const glm::dmat4* matrix);
  // `covered`: the window part the mesh can reach, which the caps' stencil passes keep to.
  void DrawCaps(const Rgba& color, std::vector<GLClipPlane>& planes, const glm::dmat4* matrix,
                const WindowRect& covered);
  // DrawColored for the pieces that are not wholly on the cut-away side of one of the planes
  // (given in the mesh's own space); the whole mesh without planes.
  void DrawKeptPieces(const Rgba& color, const std::vector<glm::dvec4>& mesh_planes);

  LazyLock lock_;
  std::shared_ptr<GpuMesh> gpu_;
  vtkSmartPointer<vtkModifiedBSPTree> cell_locator_;
  bool cell_locator_built_ = false;
  glm::dvec3 bounds_min_{1e299, 1e299, 1e299};
  glm::dvec3 bounds_max_{-1e299, -1e299, -1e299};
  bool open_ = false;
};

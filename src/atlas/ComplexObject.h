// atlas/ComplexObject.h
// A triangle mesh held as VTK polygon data, stripped, with its bounds and whether it is open. A
// cell locator, built by the first pick, answers picking rays. The views draw it
// (atlasviews/MeshDrawing.h). SetPolyData and IntersectSegment may run on any thread under the
// object's lock; SetPolyData hands the mesh record to the atlas services, which make its GPU copy
// on the GL thread; the record is shared, so that work stays valid after the object is gone, and
// destruction hands the record back for its GL names to be deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "atlas/RenderObject.h"
#include "core/LazyLock.h"

struct MeshBuffers;
class vtkModifiedBSPTree;
class vtkPolyData;

class ComplexObject : public RenderObject {
 public:
  ComplexObject();
  // Reads a mesh in VTK's legacy text format from memory; stays empty when the text is damaged.
  ComplexObject(const char* model_text, size_t length);
  ~ComplexObject() override;

  // A mesh draws through the views' mesh drawing, not through its render object.
  void Draw() override {}
  void DrawDefault() override {}

  // Takes the mesh (stripped, with point normals) and hands it on for its GPU copy; nothing for a
  // missing input or one without points. Unless skip_open_test, Open tells whether the input has
  // boundary edges.
  virtual void SetPolyData(vtkPolyData* input, bool skip_open_test);
  // True when the mesh has at least one triangle strip.
  virtual bool HasGeometry();

  // The first crossing of the segment with the mesh (tolerance 0.001).
  bool IntersectSegment(const glm::dvec3& start, const glm::dvec3& end, double& t,
                        glm::dvec3& point, glm::dvec3& cell_parameters, int& sub_id);

  vtkSmartPointer<vtkPolyData> Mesh() const;
  glm::dvec3 BoundsMin() const { return bounds_min_; }
  glm::dvec3 BoundsMax() const { return bounds_max_; }
  bool Open() const { return open_; }
  uint32_t VertexArray() const;
  int32_t IndexCount() const;
  uint32_t RestartIndex() const;
  // The mesh record the GPU copy is made from; shared with the work that makes and deletes it.
  const std::shared_ptr<MeshBuffers>& Buffers() const { return gpu_; }

 private:
  LazyLock lock_;
  std::shared_ptr<MeshBuffers> gpu_;
  vtkSmartPointer<vtkModifiedBSPTree> cell_locator_;
  bool cell_locator_built_ = false;
  glm::dvec3 bounds_min_{1e299, 1e299, 1e299};
  glm::dvec3 bounds_max_{-1e299, -1e299, -1e299};
  bool open_ = false;
};

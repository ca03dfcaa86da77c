/*
 * Turns incoming polygon data into a stripped mesh with normals, then shares it with three users:
 * the bounds, the picking locator and the mesh record behind the GPU copy. Two locks are involved:
 * lock_ covers taking a mesh and picking, while the record's own lock covers its mesh pointer.
 * Where both are held, lock_ is taken first, and new code has to keep that order to avoid a
 * deadlock.
 */
#include "atlas/ComplexObject.h"

#include <algorithm>
#include <string>

#include <vtkCellArray.h>
#include <vtkModifiedBSPTree.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkStripper.h>
#include <vtkTriangleFilter.h>

#include "atlas/AtlasServices.h"
#include "atlas/LegacyPolyDataReader.h"
#include "atlas/MeshBuffers.h"
#include "atlas/OpenSurfaceTest.h"

ComplexObject::ComplexObject()
    : gpu_(std::make_shared<MeshBuffers>()),
      cell_locator_(vtkSmartPointer<vtkModifiedBSPTree>::New()) {}

ComplexObject::ComplexObject(const char* model_text, size_t length) : ComplexObject() {
  // SetPolyData takes this lock again on the same thread, so the lock has to allow re-entry.
  ScopedLock hold(lock_);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  std::string refusal;
  if (ReadLegacyPolyData(model_text, length, mesh, refusal)) SetPolyData(mesh, false);
}

// A record that never got a vertex array has no GL names to delete, so it is simply released with
// the last shared pointer.
ComplexObject::~ComplexObject() {
  // The GL names may only be deleted on the GL thread; the views keep the record until then.
  if (gpu_->vertex_array != 0) TheAtlasServices().MeshDropped(gpu_);
  lock_.Destroy();
}

// A null or pointless input returns before anything changes, so the previous mesh, bounds and open
// flag stay in force. An input that already has strips is copied as it is, and no normals are
// computed for it.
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
      // Normals that came with the input are kept; computing them again would replace the model's
      // own shading.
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
  // VTK gives the bounds as min and max pairs per axis. The max keeps the box from being inverted:
  // a pair of 1 and -1, VTK's mark for unset bounds, becomes 1 and 1.
  for (int i = 0; i < 3; ++i) {
    bounds_min_[i] = bounds[2 * i];
    bounds_max_[i] = std::max(bounds[2 * i + 1], bounds[2 * i]);
  }
  // The locator is built by the first pick: most models of an area are never picked, and
  // building it for each was a large part of loading them.
  cell_locator_->SetDataSet(mesh);
  cell_locator_->LazyEvaluationOff();
  cell_locator_->AutomaticOff();
  // Makes the next pick build the tree again; without this it would go on using the tree of the
  // previous mesh.
  cell_locator_built_ = false;
  // Tests the input as given, not the stripped mesh. When the test is skipped, the flag keeps its
  // earlier value.
  if (!skip_open_test) open_ = HasOpenEdges(input);
  {
    ScopedLock hold_gpu(gpu_->lock);
    gpu_->mesh = mesh;
  }
  // Called after the record's lock is released, with the new mesh already in place, though lock_
  // is still held.
  TheAtlasServices().MeshChanged(gpu_);
}

bool ComplexObject::HasGeometry() {
  ScopedLock hold(gpu_->lock);
  return gpu_->mesh != nullptr && gpu_->mesh->GetNumberOfStrips() > 0;
}

// The returned smart pointer keeps the mesh alive even if SetPolyData puts another in the record
// meanwhile.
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
  // Built under lock_, so two picks at once cannot both build the tree.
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

// atlas/MeshBuffers.h
// One mesh as its GPU copy is made from it: the stripped mesh, and once the views have uploaded it
// (on the GL thread) the names of its vertex arrays and buffers, its strip index count and restart
// index, and the short pieces the clipped draws take. Shared by the mesh's owner and the GL tasks
// that upload and delete it, so a queued task stays valid after the owner is gone.
// Any thread under `lock`; the names are made and deleted on the GL thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/StripIndices.h"
#include "atlas/TrianglePieces.h"
#include "core/LazyLock.h"

struct MeshBuffers {
  LazyLock lock;  // guards everything below
  vtkSmartPointer<vtkPolyData> mesh = vtkSmartPointer<vtkPolyData>::New();
  uint32_t vertex_array = 0;
  uint32_t vertex_buffer = 0;
  uint32_t normal_buffer = 0;
  uint32_t index_buffer = 0;
  int32_t index_count = 0;
  uint32_t restart = kStripRestartIndex;
  // The clipped draws take the same triangles from short pieces, so that they can leave out what a
  // plane cuts away whole: a second array over the same points with the pieces' index buffer.
  uint32_t piece_array = 0;
  uint32_t piece_buffer = 0;
  TrianglePieces pieces;
  std::vector<float> points;  // x, y, z as the buffer holds them: where planes cut the mesh

  MeshBuffers() = default;
  MeshBuffers(const MeshBuffers&) = delete;
  MeshBuffers& operator=(const MeshBuffers&) = delete;
  ~MeshBuffers() { lock.Destroy(); }
};

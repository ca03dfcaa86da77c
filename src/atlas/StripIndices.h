// atlas/StripIndices.h
// Turns a mesh's triangle strips into one index list for a single primitive-restart draw. Strips
// of 2 points or fewer draw nothing and are left out. The restart index is 65535, the value every
// strip pass enables; a mesh with more than 65535 points has a vertex 65535, so it gets the
// largest 32-bit value instead and its draw switches the restart index for itself.
#pragma once

#include <cstdint>
#include <vector>

#include <vtkType.h>

class vtkCellArray;

constexpr uint32_t kStripRestartIndex = 65535;
constexpr uint32_t kWideStripRestartIndex = 0xFFFFFFFFu;

struct StripIndexList {
  std::vector<uint32_t> indices;  // strips, each followed by the restart index
  int32_t count = 0;              // indices drawn: all but the last restart index
  uint32_t restart = kStripRestartIndex;
};

// The restart index a mesh of `point_count` points must use.
uint32_t RestartIndexFor(vtkIdType point_count);
StripIndexList BuildStripIndices(vtkCellArray* strips, vtkIdType point_count);

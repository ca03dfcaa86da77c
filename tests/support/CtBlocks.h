// support/CtBlocks.h
// A tiny CT series with known values for the window, threshold and ray-cast tests: a cube of
// 12 x 4 x 4 voxels in Hounsfield units, air in the left third, 1000 in the middle, 3071 in the
// right (or the three values given). Header only; for test programs that link the volumes.
#pragma once

#include <itkImage.h>

#include "volume/ImportDicomSeries.h"

struct Blocks {
  float left = -1024.0f, middle = 1000.0f, right = 3071.0f;
};

// `side` millimetres along each axis.
inline FloatVolume::Pointer CtBlocks(Blocks values = {}, double side = 1.0) {
  FloatVolume::Pointer image = FloatVolume::New();
  FloatVolume::SizeType size;
  size[0] = 12;
  size[1] = 4;
  size[2] = 4;
  image->SetRegions(FloatVolume::RegionType(size));
  image->Allocate();
  const double spacing[3] = {side / 12, side / 4, side / 4};
  image->SetSpacing(spacing);
  float* voxel = image->GetBufferPointer();
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 12; ++x)
        *voxel++ = x < 4 ? values.left : x < 8 ? values.middle : values.right;
  return image;
}

// A value of the series' own (HU for a CT) as a DICOM series keeps it: value / 255.
inline float Stored(float value) { return value / 255.0f; }

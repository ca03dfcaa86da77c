// volume/SeriesSetFormat.h
// The volume cache file's byte layout (see SeriesSetFormat.cpp), apart from the volume class so
// that the reader can be checked on its own. Stateless; any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "core/CompressedBuffer.h"
#include "volume/VolumeVectors.h"

// Every field of the file except the voxels.
struct SeriesSetFields {
  std::string name, cache_key;
  Vector3i dimensions;
  Vector3d spacing, translation, rotation, scale;
  int32_t pixel_type = 0, pixel_format = 0, internal_format = 0, range = 0;
  double minimum = 0, maximum = 0;
};

// Writes the whole file; false when the stream failed.
bool WriteSeriesSet(std::ostream& out, const SeriesSetFields& fields,
                    const CompressedBuffer& voxels);
// Reads a whole file of `size` bytes. Every length is checked against the bytes left, the voxel
// block must inflate to exactly 4 * x * y * z bytes of positive dimensions, and a block stored
// without compression (length -1) holds no voxels. False, with a log line naming source, the
// field and its value, on any failure; fields and voxels are then partly written and unusable.
bool ReadSeriesSet(std::istream& in, uint64_t size, const std::string& source,
                   SeriesSetFields& fields, std::vector<float>& voxels);

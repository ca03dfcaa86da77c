// The volume cache file of a BasicVolumeTexture: the volume's fields in and out of the layout of
// SeriesSetFormat, under the volume lock.
#include <fstream>

#include "core/CompressedBuffer.h"
#include "core/Log.h"
#include "core/ReplacementStream.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/SeriesSetFormat.h"

bool BasicVolumeTexture::SaveSetFile(std::string path,
                                     const std::shared_ptr<BasicVolumeTexture>& volume) {
  if (!volume || volume->voxels.empty()) return false;
  BasicVolumeTexture& v = *volume;
  v.ComputeCacheKey();
  ScopedLock lock(v.lock_);
  const CompressedBuffer block =
      CompressedBuffer::Compress(v.voxels.data(), v.voxels.size() * sizeof(float),
                                 CompressedBuffer::Packing::kParallel);
  if (block.compressed_length < 0)
    return false;  // logged by Compress; a file without voxels is never a hit

  // Written beside the file and moved into place whole: a full disk or a kill leaves the cache
  // there was (or none), never a cut file that keeps the disk full and is rebuilt at every start.
  ReplacementStream out(path);
  const SeriesSetFields fields{v.name,         v.cache_key,       v.dimensions, v.spacing,
                               v.translation,  v.rotation,        v.scale,      v.pixel_type,
                               v.pixel_format, v.internal_format, v.range,      v.minimum,
                               v.maximum};
  WriteSeriesSet(out, fields, block);
  const std::string problem = out.Commit();
  if (!problem.empty()) {
    LOG_FAILURE("BasicVolumeTexture::SaveSetFile", path + ": " + problem);
    return false;
  }
  return true;
}

bool BasicVolumeTexture::LoadSetFile(const std::string& path,
                                     const std::shared_ptr<BasicVolumeTexture>& volume) {
  if (!volume) return false;
  ScopedLock lock(volume->lock_);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return false;
  return LoadSetStream(in, static_cast<uint64_t>(size), path, *volume);
}

bool BasicVolumeTexture::LoadSetStream(std::istream& in, uint64_t size, const std::string& source,
                                       BasicVolumeTexture& volume) {
  ScopedLock lock(volume.lock_);
  SeriesSetFields r;
  std::vector<float> voxels;
  if (!ReadSeriesSet(in, size, source, r, voxels)) return false;  // the volume stays as it was
  volume.name = std::move(r.name);
  volume.cache_key = std::move(r.cache_key);
  volume.dimensions = r.dimensions;
  volume.spacing = r.spacing;
  volume.translation = r.translation;
  volume.rotation = r.rotation;
  volume.scale = r.scale;
  volume.voxels = std::move(voxels);
  volume.pixel_type = r.pixel_type;
  volume.pixel_format = r.pixel_format;
  volume.internal_format = r.internal_format;
  volume.range = r.range;
  volume.minimum = r.minimum;
  volume.maximum = r.maximum;
  return true;
}

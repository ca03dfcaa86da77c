// The volume cache file ("Series.<hash>.set", and the template scans in the same form), version 1,
// little-endian, no padding:
//   int32 version | string name | string cache key | int32[3] dimensions | double[3] spacing |
//   double[3] translation | double[3] rotation | double[3] scale |
//   compressed voxels (int32 compressed length, int32 byte count 4*x*y*z, zlib level 9) |
//   int32 pixel type | int32 pixel format | int32 internal format | int32 range |
//   double minimum | double maximum
// A string is uint32 length + 1, uint32 length, the text and a zero byte.
#include <cstdint>
#include <cstring>
#include <fstream>

#include "core/CompressedBuffer.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "volume/BasicVolumeTexture.h"

namespace {
constexpr int32_t kSetFileVersion = 1;
constexpr const char* kLoadTag = "BasicVolumeTexture::LoadSetFile";

void WriteBytes(std::ostream& out, const void* bytes, std::size_t count) {
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

// Little-endian writes of fixed-width values (the processor is little-endian; the layout says so).
void WriteInt32(std::ostream& out, int32_t value) { WriteBytes(out, &value, sizeof value); }
void WriteDouble(std::ostream& out, double value) { WriteBytes(out, &value, sizeof value); }
void WriteVector(std::ostream& out, const Vector3d& v) {
  WriteDouble(out, v.x);
  WriteDouble(out, v.y);
  WriteDouble(out, v.z);
}

// Reads fields in order and knows how many bytes are left, so that no length is believed beyond
// what the file holds. The first failure is kept as the reason.
class SetFileReader {
 public:
  SetFileReader(std::istream& in, uint64_t size) : in_(in), left_(size) {}

  bool Bytes(const char* field, void* target, std::size_t count) {
    if (!reason_.empty()) return false;
    if (count > left_)
      return Fail(FormatString("%s needs %zu bytes, %llu left", field, count,
                               static_cast<unsigned long long>(left_)));
    in_.read(static_cast<char*>(target), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(in_.gcount()) != count)
      return Fail(FormatString("%s: the file ends early", field));
    left_ -= count;
    return true;
  }
  bool Int32(const char* field, int32_t& value) { return Bytes(field, &value, sizeof value); }
  bool Double(const char* field, double& value) { return Bytes(field, &value, sizeof value); }
  bool Vector(const char* field, Vector3d& v) {
    return Double(field, v.x) && Double(field, v.y) && Double(field, v.z);
  }

  bool String(const char* field, std::string& text) {
    if (!reason_.empty()) return false;
    uint32_t block = 0;
    if (left_ < 8)
      return Fail(FormatString("%s: the file ends within the string's lengths", field));
    const std::istream::pos_type start = in_.tellg();
    if (!in_.read(reinterpret_cast<char*>(&block), sizeof block))
      return Fail(FormatString("%s: read error", field));
    in_.seekg(start);
    if (block > left_ - 8 || block > kMaxLengthPrefixedBlock)
      return Fail(FormatString("%s: string of %u bytes, %llu left", field, block,
                               static_cast<unsigned long long>(left_ - 8)));
    ReadLengthPrefixedString(in_, text);
    if (!in_) return Fail(FormatString("%s: read error", field));
    left_ -= 8 + static_cast<uint64_t>(block);
    return true;
  }

  bool Voxels(const Vector3i& dimensions, std::vector<float>& voxels) {
    if (!reason_.empty()) return false;
    const std::istream::pos_type start = in_.tellg();
    int32_t fields[2] = {0, 0};
    if (!Bytes("voxel block", fields, sizeof fields)) return false;
    if (fields[0] < 0)
      return Fail(
          FormatString("voxel block stored uncompressed (length %d): no voxels", fields[0]));
    if (static_cast<uint64_t>(fields[0]) > left_)
      return Fail(FormatString("voxel block of %d bytes, %llu left", fields[0],
                               static_cast<unsigned long long>(left_)));
    const bool positive = dimensions.x > 0 && dimensions.y > 0 && dimensions.z > 0;
    const int64_t plane = positive ? static_cast<int64_t>(dimensions.x) * dimensions.y : 0;
    const int64_t count =
        plane <= INT32_MAX ? plane * dimensions.z : 0;  // no overflow: both below 2^31
    if (!positive || count * 4 != fields[1])
      return Fail(FormatString("voxel block of %d bytes for %d x %d x %d voxels", fields[1],
                               dimensions.x, dimensions.y, dimensions.z));
    in_.seekg(start);
    const CompressedBuffer block = CompressedBuffer::Read(in_);
    if (block.data.size() != static_cast<std::size_t>(fields[1]))
      return Fail(FormatString("voxel block does not inflate to %d bytes", fields[1]));
    left_ -= static_cast<uint64_t>(fields[0]);  // the two length fields are already counted
    voxels.resize(static_cast<std::size_t>(count));
    std::memcpy(voxels.data(), block.data.data(), block.data.size());
    return true;
  }

  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(const std::string& reason) {
    reason_ = reason;
    return false;
  }

  std::istream& in_;
  uint64_t left_;
  std::string reason_;
};

// Everything the file holds, read apart from the volume so that a failed load changes nothing.
struct SetFileRecord {
  std::string name, cache_key;
  Vector3i dimensions;
  Vector3d spacing, translation, rotation, scale;
  std::vector<float> voxels;
  int32_t pixel_type = 0, pixel_format = 0, internal_format = 0, range = 0;
  double minimum = 0, maximum = 0;
};
}  // namespace

bool BasicVolumeTexture::SaveSetFile(std::string path,
                                     const std::shared_ptr<BasicVolumeTexture>& volume) {
  if (!volume || volume->voxels.empty()) return false;
  BasicVolumeTexture& v = *volume;
  v.ComputeCacheKey();
  ScopedLock lock(v.lock_);
  const CompressedBuffer block =
      CompressedBuffer::Compress(v.voxels.data(), v.voxels.size() * sizeof(float));
  if (block.compressed_length < 0)
    return false;  // logged by Compress; a file without voxels is never a hit

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  WriteInt32(out, kSetFileVersion);
  WriteLengthPrefixedString(out, v.name);
  WriteLengthPrefixedString(out, v.cache_key);
  WriteInt32(out, v.dimensions.x);
  WriteInt32(out, v.dimensions.y);
  WriteInt32(out, v.dimensions.z);
  WriteVector(out, v.spacing);
  WriteVector(out, v.translation);
  WriteVector(out, v.rotation);
  WriteVector(out, v.scale);
  block.Write(out);
  WriteInt32(out, v.pixel_type);
  WriteInt32(out, v.pixel_format);
  WriteInt32(out, v.internal_format);
  WriteInt32(out, v.range);
  WriteDouble(out, v.minimum);
  WriteDouble(out, v.maximum);
  out.close();
  if (!out) {
    LOG_FAILURE("BasicVolumeTexture::SaveSetFile",
                path + ": the file could not be written completely");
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
  SetFileReader reader(in, size);
  int32_t version = 0;
  if (!reader.Int32("version", version)) {
    LOG_FAILURE(kLoadTag, source + ": " + reader.Reason());
    return false;
  }
  if (version != kSetFileVersion) {
    LOG_FAILURE(kLoadTag, FormatString("%s: version %d, expected %d", source.c_str(), version,
                                       kSetFileVersion));
    return false;
  }
  SetFileRecord r;
  const bool read =
      reader.String("name", r.name) && reader.String("cache key", r.cache_key) &&
      reader.Int32("dimensions", r.dimensions.x) && reader.Int32("dimensions", r.dimensions.y) &&
      reader.Int32("dimensions", r.dimensions.z) && reader.Vector("spacing", r.spacing) &&
      reader.Vector("translation", r.translation) && reader.Vector("rotation", r.rotation) &&
      reader.Vector("scale", r.scale) && reader.Voxels(r.dimensions, r.voxels) &&
      reader.Int32("pixel type", r.pixel_type) && reader.Int32("pixel format", r.pixel_format) &&
      reader.Int32("internal format", r.internal_format) && reader.Int32("range", r.range) &&
      reader.Double("minimum", r.minimum) && reader.Double("maximum", r.maximum);
  if (!read) {
    LOG_FAILURE(kLoadTag, source + ": " + reader.Reason());
    return false;
  }
  volume.name = std::move(r.name);
  volume.cache_key = std::move(r.cache_key);
  volume.dimensions = r.dimensions;
  volume.spacing = r.spacing;
  volume.translation = r.translation;
  volume.rotation = r.rotation;
  volume.scale = r.scale;
  volume.voxels = std::move(r.voxels);
  volume.pixel_type = r.pixel_type;
  volume.pixel_format = r.pixel_format;
  volume.internal_format = r.internal_format;
  volume.range = r.range;
  volume.minimum = r.minimum;
  volume.maximum = r.maximum;
  return true;
}

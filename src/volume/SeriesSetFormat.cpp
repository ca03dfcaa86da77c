// The volume cache file ("Series.<hash>.set", and the template scans in the same form), version 1,
// little-endian, no padding:
//   int32 version | string name | string cache key | int32[3] dimensions | double[3] spacing |
//   double[3] translation | double[3] rotation | double[3] scale |
//   compressed voxels (int32 compressed length, int32 byte count 4*x*y*z, zlib level 9) |
//   int32 pixel type | int32 pixel format | int32 internal format | int32 range |
//   double minimum | double maximum
// A string is uint32 length + 1, uint32 length, the text and a zero byte.
#include "volume/SeriesSetFormat.h"

#include <algorithm>
#include <new>

#include <zlib.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "platform/MemoryAdvice.h"

namespace {
constexpr int32_t kSetFileVersion = 1;
// Deflate's largest expansion (1032 bytes out of one), the bound CompressedBuffer::Read holds to:
// a larger voxel count belongs to no real block and is refused before anything is allocated.
constexpr int64_t kMaxInflateRatio = 1032;
constexpr uint32_t kInflatePiece = 1u << 20;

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
    if (count <= 0 || fields[1] % 4 != 0 || count != fields[1] / 4)
      return Fail(FormatString("voxel block of %d bytes for %d x %d x %d voxels", fields[1],
                               dimensions.x, dimensions.y, dimensions.z));
    if (static_cast<int64_t>(fields[1]) > static_cast<int64_t>(fields[0]) * kMaxInflateRatio)
      return Fail(
          FormatString("voxel block of %d bytes cannot inflate to %d bytes", fields[0], fields[1]));
    try {
      // A scan's voxels are hundreds of megabytes: backed by huge pages, their first touch while
      // inflating costs a fraction of what small pages cost.
      voxels.reserve(static_cast<std::size_t>(count));
      platform::AdviseHugePages(voxels.data(), static_cast<std::size_t>(count) * sizeof(float));
      voxels.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      return Fail(FormatString("no memory for a voxel block of %d bytes", fields[1]));
    }
    return Inflate(static_cast<uint32_t>(fields[0]), reinterpret_cast<uint8_t*>(voxels.data()),
                   static_cast<uint32_t>(fields[1]));
  }

  const std::string& Reason() const { return reason_; }

 private:
  // Inflates the next packed bytes straight into destination, which must come out exactly full.
  // The packed bytes pass through one small piece buffer, so memory follows the voxels alone.
  bool Inflate(uint32_t packed, uint8_t* destination, uint32_t expected) {
    z_stream stream{};
    int result = inflateInit(&stream);
    if (result != Z_OK) {
      LogZlibError(result);
      return Fail("voxel block: zlib does not start");
    }
    std::vector<uint8_t> piece(std::min<uint32_t>(packed, kInflatePiece));
    stream.next_out = destination;
    stream.avail_out = expected;
    uint32_t unread = packed;
    while (unread > 0 && result == Z_OK) {
      const uint32_t count = std::min<uint32_t>(unread, kInflatePiece);
      if (!Bytes("voxel block", piece.data(), count)) break;
      unread -= count;
      stream.next_in = piece.data();
      stream.avail_in = count;
      result = inflate(&stream, unread == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (!reason_.empty()) return false;
    if (result != Z_STREAM_END || produced != expected) {
      if (result != Z_STREAM_END && result != Z_OK) LogZlibError(result);
      return Fail(FormatString("voxel block does not inflate to %u bytes", expected));
    }
    // Bytes after the end of the zlib stream still belong to the block.
    in_.ignore(unread);
    left_ -= unread;
    return true;
  }

  bool Fail(const std::string& reason) {
    reason_ = reason;
    return false;
  }

  std::istream& in_;
  uint64_t left_;
  std::string reason_;
};

}  // namespace

bool WriteSeriesSet(std::ostream& out, const SeriesSetFields& f, const CompressedBuffer& voxels) {
  WriteInt32(out, kSetFileVersion);
  WriteLengthPrefixedString(out, f.name);
  WriteLengthPrefixedString(out, f.cache_key);
  WriteInt32(out, f.dimensions.x);
  WriteInt32(out, f.dimensions.y);
  WriteInt32(out, f.dimensions.z);
  WriteVector(out, f.spacing);
  WriteVector(out, f.translation);
  WriteVector(out, f.rotation);
  WriteVector(out, f.scale);
  const bool voxels_written = voxels.Write(out);
  WriteInt32(out, f.pixel_type);
  WriteInt32(out, f.pixel_format);
  WriteInt32(out, f.internal_format);
  WriteInt32(out, f.range);
  WriteDouble(out, f.minimum);
  WriteDouble(out, f.maximum);
  return voxels_written && static_cast<bool>(out);
}

bool ReadSeriesSet(std::istream& in, uint64_t size, const std::string& source, SeriesSetFields& f,
                   std::vector<float>& voxels) {
  constexpr const char* kTag = "BasicVolumeTexture::LoadSetFile";
  SetFileReader reader(in, size);
  int32_t version = 0;
  if (!reader.Int32("version", version)) {
    LOG_FAILURE(kTag, source + ": " + reader.Reason());
    return false;
  }
  if (version != kSetFileVersion) {
    LOG_FAILURE(kTag, FormatString("%s: version %d, expected %d", source.c_str(), version,
                                   kSetFileVersion));
    return false;
  }
  const bool read =
      reader.String("name", f.name) && reader.String("cache key", f.cache_key) &&
      reader.Int32("dimensions", f.dimensions.x) && reader.Int32("dimensions", f.dimensions.y) &&
      reader.Int32("dimensions", f.dimensions.z) && reader.Vector("spacing", f.spacing) &&
      reader.Vector("translation", f.translation) && reader.Vector("rotation", f.rotation) &&
      reader.Vector("scale", f.scale) && reader.Voxels(f.dimensions, voxels) &&
      reader.Int32("pixel type", f.pixel_type) && reader.Int32("pixel format", f.pixel_format) &&
      reader.Int32("internal format", f.internal_format) && reader.Int32("range", f.range) &&
      reader.Double("minimum", f.minimum) && reader.Double("maximum", f.maximum);
  if (!read) LOG_FAILURE(kTag, source + ": " + reader.Reason());
  return read;
}

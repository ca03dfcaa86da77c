#include "atlasgen/AtlasWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/Encryptor.h"

namespace atlasgen {

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutUInt32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutRecord(std::vector<uint8_t>& out, const Outline& o, Fault fault, bool first) {
  for (int32_t value : {0, o.slice, o.layer, 0, o.uid, o.pathNumber, o.pathStep, 0}) PutInt32(out, value);
  uint32_t stored = std::max<uint32_t>(o.storedNameBytes, static_cast<uint32_t>(o.name.size()));
  if (first && fault == Fault::LongStream) stored = 1u << 20;  // zeros: inflates far past five times the file
  PutUInt32(out, stored);
  PutUInt32(out, first && fault == Fault::OverlongName ? stored + 7 : static_cast<uint32_t>(o.name.size()));
  out.insert(out.end(), o.name.begin(), o.name.end());
  out.insert(out.end(), stored - o.name.size(), 0);
  PutInt32(out, o.kind);
  PutInt32(out, o.drawOrder);
  int32_t points = static_cast<int32_t>(o.points.size());
  if (first && fault == Fault::NegativePointCount) points = -3;
  if (first && fault == Fault::OverlongPointCount) points = 0x10000000;
  PutInt32(out, points);
  PutInt32(out, static_cast<int32_t>(o.triangles.size()));
  for (const auto& p : o.points) PutFloat(out, p[0]), PutFloat(out, p[1]);
  for (const auto& t : o.triangles)
    for (float value : t) PutFloat(out, value);
}

std::vector<uint8_t> FaultyStream(const std::vector<Outline>& outlines, Fault fault) {
  std::vector<uint8_t> out;
  int32_t count = static_cast<int32_t>(outlines.size());
  if (fault == Fault::CountZero) count = 0;
  if (fault == Fault::NegativeCount) count = -4;
  if (fault == Fault::OverlongCount) count = 0x7ffffff0;
  PutInt32(out, count);
  for (std::size_t i = 0; i < outlines.size(); ++i) PutRecord(out, outlines[i], fault, i == 0);
  return out;
}

Outline Square(int32_t slice, int32_t layer, int32_t uid, const std::string& name, float x, float y, float side) {
  Outline o;
  o.slice = slice, o.layer = layer, o.uid = uid, o.name = name, o.drawOrder = uid % 7;
  o.points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  o.triangles = {{x, y, x + side, y, x + side, y + side}, {x, y, x + side, y + side, x, y + side}};
  return o;
}

}  // namespace

void PutInt32(std::vector<uint8_t>& out, int32_t value) { PutUInt32(out, static_cast<uint32_t>(value)); }

void PutString(std::vector<uint8_t>& out, const std::string& text) {
  PutUInt32(out, static_cast<uint32_t>(text.size()));
  PutUInt32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> OutlineStream(const std::vector<Outline>& outlines) { return FaultyStream(outlines, Fault::None); }

std::vector<uint8_t> Scrambled(const std::vector<uint8_t>& body) {
  const std::string& header = Encryptor::CurrentKeys().header;
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(out.data() + kStreamHeaderSize, static_cast<int32_t>(body.size()));
  return out;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(length);
  compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 9);
  out.resize(length);
  return out;
}

void WriteTable(const std::string& path, const std::vector<uint8_t>& plain_body, const std::vector<uint8_t>& unscrambled_tail) {
  std::vector<uint8_t> bytes = Scrambled(plain_body);
  bytes.insert(bytes.end(), unscrambled_tail.begin(), unscrambled_tail.end());
  Save(path, bytes);
}

void WriteBodyArea(const std::string& base, const Geometry& g, const std::vector<Outline>& outlines,
                   const std::vector<std::array<int, 3>>& layer_colors, Fault fault) {
  const std::string area = std::to_string(g.area);
  std::ofstream colors((std::filesystem::create_directories(base + "/Viewer"), base + "/Viewer/colors" + area + ".cfg"));
  colors << layer_colors.size() << "\n";
  for (const auto& c : layer_colors) colors << c[0] << " " << c[1] << " " << c[2] << "\n";
  std::filesystem::create_directories(base + "/Viewer/Scans");
  std::ofstream xml(base + "/Viewer/Scans/SliceThicknesses.xml");
  xml << "<SliceThicknesses>\n  <BodyArea Area=\"1\" SliceThickness=\"1\" SliceStart=\"1\" SliceEnd=\"9\"/>\n"
      << "  <BodyArea Area=\"" << area << "\" SliceThickness=\"" << g.sliceThickness << "\" SliceStart=\"" << g.sliceStart
      << "\" SliceEnd=\"" << g.sliceEnd << "\" ScaleX=\"" << g.scaleX << "\" ScaleY=\"" << g.scaleY << "\" ScaleZ=\""
      << g.scaleZ << "\"/>\n</SliceThicknesses>\n";
  const std::string path = base + "/Viewer/Zodu/B" + area + ".zip";
  const std::vector<uint8_t> stream = FaultyStream(outlines, fault);
  if (fault == Fault::EmptyFile) return Save(path + ".tiny", {});
  if (fault == Fault::OnlyUncompressed) return Save(path, Scrambled(stream));
  std::vector<uint8_t> packed = Deflated(stream);
  if (fault == Fault::TruncatedStream) packed.resize(packed.size() / 2);
  if (fault == Fault::WrongKey) {
    DescramblerKeys keys = Encryptor::CurrentKeys();
    const DescramblerKeys kept = keys;
    keys.seed ^= 0x5a5a5a;
    Encryptor::Configure(keys);
    Save(path + ".tiny", Scrambled(packed));
    Encryptor::Configure(kept);
    return;
  }
  Save(path + ".tiny", Scrambled(packed));
}

std::vector<Outline> SyntheticOutlines(const Geometry& g, int32_t structures) {
  std::vector<Outline> out;
  for (int32_t slice = g.sliceStart; slice <= g.sliceEnd; ++slice) {
    Outline reference = Square(slice, 0, 5004664, "Reference", 20, 20, 470);
    reference.kind = 1;
    out.push_back(reference);
    for (int32_t s = 0; s < structures; ++s) {
      const int32_t layer = 1 + s % 4;
      const float x = 8 + static_cast<float>((s * 37) % 480), y = 8 + static_cast<float>((s * 53) % 480);
      Outline o = Square(slice, layer, 1000 + s, "Structure " + std::to_string(s), x, y, 12 + s % 9);
      o.kind = s % 5 == 3 ? 3 : s % 5 == 4 ? 1 : 0;
      if (s % 11 == 0) o.storedNameBytes = static_cast<uint32_t>(o.name.size()) + 16;
      if (s % 13 == 0) o.pathNumber = 1 + s % 3, o.pathStep = slice;
      out.push_back(std::move(o));
    }
    out.push_back(Square(slice, 2, 900, "Across the midline", 236, 200, 40));
    Outline point = Square(slice, 3, 901, "One point", 100, 100, 1);
    point.points.resize(1);
    point.triangles.clear();
    out.push_back(point);
  }
  std::stable_sort(out.begin(), out.end(), [](const Outline& a, const Outline& b) {
    return a.slice != b.slice ? a.slice < b.slice : a.layer < b.layer;
  });
  return out;
}

}  // namespace atlasgen

// atlasdump: reads an atlas folder back into the manifest form, from the file formats alone
// (nothing of the program's loader is used: only the descrambler and zlib), and prints it or
// compares it with a manifest.
//   atlasdump FOLDER [--area N] [--check MANIFEST]
// Exit status: 0 read (and equal), 1 a file does not decode, 3 the manifest differs, 2 usage.
#include <tinyxml.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlasgen/Manifest.h"
#include "core/AesCipher.h"
#include "core/DataKeys.h"
#include "core/Encryptor.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Broken(path + ": cannot be read");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A little-endian cursor over bytes that refuses to run past the end.
class Cursor {
 public:
  Cursor(Bytes bytes, std::string name) : bytes_(std::move(bytes)), name_(std::move(name)) {}
  void Need(uint64_t n) {
    if (n > bytes_.size() - at_)
      throw Broken(name_ + ": needs " + std::to_string(n) + " bytes at " + std::to_string(at_));
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::string Raw(uint32_t n) {
    Need(n);
    std::string text(reinterpret_cast<const char*>(&bytes_[at_]), n);
    at_ += n;
    return text;
  }
  uint8_t U8() {
    Need(1);
    return bytes_[at_++];
  }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  std::string Text() {
    const uint32_t stored = U32(), length = U32();
    if (length > stored) throw Broken(name_ + ": text length above its stored size");
    Need(stored);
    std::string text(reinterpret_cast<const char*>(&bytes_[at_]), length);
    at_ += stored;
    return text;
  }
  int32_t Count(uint64_t smallest) {
    const int32_t n = I32();
    if (n < 0) throw Broken(name_ + ": negative count");
    Need(static_cast<uint64_t>(n) * smallest);
    return n;
  }
  void Skip(uint64_t n) {
    Need(n);
    at_ += n;
  }
  bool Done() const { return at_ == bytes_.size(); }
  // Plain bytes after the point where the scrambling stops (the layer pairs).
  Bytes& Raw() { return bytes_; }
  std::size_t At() const { return at_; }

 private:
  Bytes bytes_;
  std::string name_;
  std::size_t at_ = 0;
};

// Header off, body descrambled from a reset keystream; scrambled_length limits the descrambled
// part (the rest is stored plain).
Bytes Unscramble(const std::string& path, std::size_t scrambled_length = SIZE_MAX) {
  Bytes bytes = ReadAll(path);
  if (bytes.size() < kStreamHeaderSize) throw Broken(path + ": shorter than its header");
  Bytes body(bytes.begin() + kStreamHeaderSize, bytes.end());
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(body.data(), static_cast<int32_t>(std::min(body.size(), scrambled_length)));
  return body;
}

Bytes Inflate(const Bytes& packed, const std::string& path) {
  z_stream z{};
  inflateInit(&z);
  Bytes out;
  unsigned char chunk[1 << 16];
  z.next_in = const_cast<Bytes::value_type*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  int code = Z_OK;
  while (code == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    code = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (code == Z_BUF_ERROR) break;
  }
  inflateEnd(&z);
  if (code != Z_STREAM_END) throw Broken(path + ": the zlib stream does not end");
  return out;
}

void ReadOutlines(const std::string& zodu, atlasgen::Manifest& m) {
  const std::string path = zodu + "B" + std::to_string(m.area) + ".zip";
  std::ifstream compressed(path + ".tiny");
  Cursor in(compressed ? Inflate(Unscramble(path + ".tiny"), path) : Unscramble(path), path);
  const int32_t count = in.Count(56);
  for (int32_t i = 0; i < count; ++i) {
    atlasgen::ManifestOutline o;
    in.I32();
    o.slice = in.I32(), o.layer = in.I32();
    in.I32();
    o.uid = in.I32(), o.pathNumber = in.I32(), o.pathStep = in.I32();
    in.I32();
    o.name = in.Text();
    o.kind = in.I32(), o.drawOrder = in.I32();
    const int32_t points = in.I32(), triangles = in.I32();
    if (points < 0 || triangles < 0) throw Broken(path + ": negative point or triangle count");
    o.points = static_cast<uint32_t>(points), o.triangles = static_cast<uint32_t>(triangles);
    for (uint64_t k = 0;
         k < static_cast<uint64_t>(points) * 2 + static_cast<uint64_t>(triangles) * 6; ++k)
      o.coordinateSum += in.F32();
    m.outlines.push_back(std::move(o));
  }
  if (!in.Done()) throw Broken(path + ": bytes after the last record");
}

void ReadTables(const std::string& zodu, atlasgen::Manifest& m) {
  {
    Cursor in(Unscramble(zodu + "bocolors1.tss"), "bocolors1.tss");
    in.Skip(8);
    for (int32_t n = in.Count(8); n > 0; --n) {
      const int32_t uid = in.I32();
      std::array<int, 4> c;
      for (int& v : c) v = in.U8();
      m.structureColors.push_back({uid, c});
    }
  }
  {
    Cursor in(Unscramble(zodu + "avoidancestructures.tss"), "avoidancestructures.tss");
    for (int32_t uid; !in.Done() && (uid = in.I32()) != 0;) m.avoidance.push_back(uid);
  }
  {
    Cursor in(Unscramble(zodu + "L.tss", 12), "L.tss");
    in.Skip(8);
    for (int32_t n = in.Count(8); n > 0; --n) {
      const int32_t uid = in.I32();
      m.layers.push_back({uid, in.I32()});
    }
  }
  {
    Cursor in(Unscramble(zodu + "snames2.tss"), "snames2.tss");
    in.Skip(8);
    for (int32_t n = in.Count(25); n > 0; --n) {
      atlasgen::ManifestName name;
      name.uid = in.I32();
      in.U8();
      name.name = in.Text();
      name.searchName = in.Text();
      for (int32_t k = in.Count(8); k > 0; --k) name.alternatives.push_back(in.Text());
      m.names.push_back(std::move(name));
    }
  }
  {
    Cursor in(Unscramble(zodu + "diaginfo2.tss"), "diaginfo2.tss");
    for (int32_t n = in.Count(12); n > 0; --n) {
      const int32_t id = in.I32();
      m.diagnosticGroups.push_back({id, in.Text()});
    }
    for (int32_t n = in.Count(17); n > 0; --n) {
      const int32_t uid = in.I32();
      in.U8();
      in.I32();
      m.diagnosticEntries.push_back({uid, in.Text()});
    }
    for (int section = 0; section < 2; ++section)
      for (int32_t n = in.Count(8); n > 0; --n) {
        in.I32();
        in.Skip(static_cast<uint64_t>(in.Count(4)) * 4);
      }
  }
  {
    Cursor in(Unscramble(zodu + "tumors.tss"), "tumors.tss");
    for (int32_t n = in.Count(52); n > 0; --n) {
      atlasgen::ManifestTumor t;
      in.U8(), in.U8();
      t.bodyArea = in.I32();
      t.site = in.Text(), t.cellType = in.Text(), t.tCategory = in.Text(), t.nCategory = in.Text();
      t.firstValue = in.I32(), t.secondValue = in.I32();
      in.U8(), in.U8();
      in.Skip(static_cast<uint64_t>(in.Count(8)) * 8);
      m.tumors.push_back(std::move(t));
    }
  }
}

// The element file: deciphered with the element key, one zlib stream of records.
void ReadElements(const std::string& zodu, int32_t area, atlasgen::Manifest& m) {
  const std::string path = zodu + "Z" + std::to_string(area) + ".zip.tiny";
  Bytes bytes = ReadAll(path);
  if (bytes.size() < 32) throw Broken(path + ": shorter than 32 bytes");
  const AesCipher cipher(ElementKeyText(), ElementChainingText(), 1);
  if (!cipher.DecryptBuffer(bytes, bytes)) throw Broken(path + ": does not decipher");
  Cursor head(bytes, path);
  const uint32_t packed = head.U32(), size = head.U32();
  const std::string stream = head.Raw(packed);
  Bytes plain(size);
  uLongf produced = size;
  if (uncompress(plain.data(), &produced, reinterpret_cast<const Bytef*>(stream.data()), packed) !=
          Z_OK ||
      produced != size)
    throw Broken(path + ": the record stream does not inflate (wrong key?)");
  Cursor records(plain, path);
  for (int32_t n = records.Count(8); n-- > 0;) {
    const int32_t uid = records.I32();
    const int32_t length = records.Count(1);
    const std::string text = records.Raw(static_cast<uint32_t>(length));
    const size_t points = text.find("POINTS ");
    if (points == std::string::npos)
      throw Broken(path + ": model of UID " + std::to_string(uid) + " has no POINTS");
    m.elements.push_back(
        {uid, static_cast<uint32_t>(length),
         static_cast<uint32_t>(std::strtoul(text.c_str() + points + 7, nullptr, 10))});
  }
}

// The saved scene state: the structures its "Dazo" element shows.
void ReadScene(const std::string& zodu, int32_t area, atlasgen::Manifest& m) {
  const std::string path = zodu + "Dazo" + std::to_string(area) + ".xml";
  TiXmlDocument xml(path.c_str());
  const TiXmlElement* dazo =
      xml.LoadFile() && xml.RootElement() ? xml.RootElement()->FirstChildElement("Dazo") : nullptr;
  const TiXmlElement* list = dazo != nullptr ? dazo->FirstChildElement("VisibilityList") : nullptr;
  if (list == nullptr) throw Broken(path + ": no Dazo/VisibilityList");
  for (const TiXmlElement* o = list->FirstChildElement("Object"); o;
       o = o->NextSiblingElement("Object")) {
    int uid = 0;
    if (o->QueryIntAttribute("UID", &uid) != TIXML_SUCCESS)
      throw Broken(path + ": an Object without a UID");
    m.sceneShown.push_back(uid);
  }
}

atlasgen::Manifest Dump(const std::string& base, int32_t area) {
  atlasgen::Manifest m;
  m.area = area;
  TiXmlDocument xml((base + "/Viewer/Scans/SliceThicknesses.xml").c_str());
  if (!xml.LoadFile() || xml.RootElement() == nullptr)
    throw Broken("SliceThicknesses.xml does not read");
  for (const TiXmlElement* e = xml.RootElement()->FirstChildElement("BodyArea"); e;
       e = e->NextSiblingElement("BodyArea")) {
    if (e->Attribute("Area") == nullptr ||
        std::string(e->Attribute("Area")) != std::to_string(area))
      continue;
    e->QueryDoubleAttribute("SliceThickness", &m.sliceThickness);
    e->QueryIntAttribute("SliceStart", &m.sliceStart);
    e->QueryIntAttribute("SliceEnd", &m.sliceEnd);
    e->QueryDoubleAttribute("ScaleX", &m.scaleX);
    e->QueryDoubleAttribute("ScaleY", &m.scaleY);
    e->QueryDoubleAttribute("ScaleZ", &m.scaleZ);
  }
  std::ifstream colors(base + "/Viewer/colors" + std::to_string(area) + ".cfg");
  int count = 0;
  colors >> count;
  for (std::array<int, 3> c; count-- > 0 && colors >> c[0] >> c[1] >> c[2];)
    m.layerColors.push_back(c);
  const std::string zodu = base + "/Viewer/Zodu/";
  ReadOutlines(zodu, m);
  ReadTables(zodu, m);
  ReadElements(zodu, area, m);
  ReadScene(zodu, area, m);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: atlasdump FOLDER [--area N] [--check MANIFEST]\n");
    return 2;
  }
  int32_t area = 5;
  std::string check;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--area") == 0)
      area = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--check") == 0)
      check = argv[i + 1];
    else
      return std::fprintf(stderr, "unknown option: %s\n", argv[i]), 2;
  }
  std::string text;
  try {
    text = atlasgen::ManifestJson(Dump(argv[1], area));
  } catch (const Broken& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  if (check.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::ifstream in(check, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (expected == text) return 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < std::min(expected.size(), text.size()) && expected[i] == text[i]; ++i)
    line += text[i] == '\n';
  std::fprintf(stderr, "the atlas differs from %s from line %zu on\n", check.c_str(), line);
  return 3;
}

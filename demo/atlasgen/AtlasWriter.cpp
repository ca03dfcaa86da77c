#include "atlasgen/AtlasWriter.h"

#include "atlasgen/ElementWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "atlasgen/InfoTableWriter.h"
#include "atlasgen/LogicTableWriter.h"
#include "atlasgen/OutputFile.h"
#include "core/Encryptor.h"

namespace atlasgen {

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) { WriteOutputFile(path, bytes); }

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutUInt32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The largest name block the loader reads.
constexpr uint32_t kLargestNameBlock = 1u << 20;

// `padded`: the name is a block of kLargestNameBlock bytes, zeros after the text (long-stream).
void PutRecord(std::vector<uint8_t>& out, const Outline& o, Fault fault, bool first, bool padded) {
  int32_t layer = o.layer;
  if (first && fault == Fault::HugeLayer) layer = 0x7fffffff;
  if (first && fault == Fault::NegativeLayer) layer = -5;
  for (int32_t value : {0, o.slice, layer, 0, o.uid, o.pathNumber, o.pathStep, 0})
    PutInt32(out, value);
  uint32_t stored = std::max<uint32_t>(o.storedNameBytes, static_cast<uint32_t>(o.name.size()));
  if (padded) stored = kLargestNameBlock;
  PutUInt32(out, stored);
  PutUInt32(out, first && fault == Fault::OverlongName ? stored + 7
                                                       : static_cast<uint32_t>(o.name.size()));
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

std::vector<uint8_t> FaultyStream(const std::vector<Outline>& outlines, Fault fault);

// How many records the long-stream fault pads, from the first: enough zeros that the stream
// inflates past five times its file, over six times what the rest deflates to (one padded name
// fell below that once the atlas passed a megabyte); one at the least.
std::size_t LongStreamPaddedRecords(const std::vector<Outline>& outlines) {
  const std::size_t rest = Deflated(FaultyStream(outlines, Fault::None)).size();
  return 6 * rest / kLargestNameBlock + 1;
}

std::vector<uint8_t> FaultyStream(const std::vector<Outline>& outlines, Fault fault) {
  const std::size_t padded = fault == Fault::LongStream ? LongStreamPaddedRecords(outlines) : 0;
  std::vector<uint8_t> out;
  int32_t count = static_cast<int32_t>(outlines.size());
  if (fault == Fault::CountZero) count = 0;
  if (fault == Fault::NegativeCount) count = -4;
  if (fault == Fault::OverlongCount) count = 0x7ffffff0;
  PutInt32(out, count);
  for (std::size_t i = 0; i < outlines.size(); ++i)
    PutRecord(out, outlines[i], fault, i == 0, i < padded);
  if (fault == Fault::CutMidRecord && !outlines.empty())
    out.resize(out.size() -
               (outlines.back().points.size() * 8 + outlines.back().triangles.size() * 24) / 2 - 1);
  return out;
}

// Sub-pixel jitter from a fixed sequence, so that the same atlas is written on every run and the
// coordinates compress like real tracings do, not like a grid.
float Jitter() {
  static uint32_t state = 12345;
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 0.5f;
}

Outline Square(int32_t slice, int32_t layer, int32_t uid, const std::string& name, float x, float y,
               float side) {
  Outline o;
  o.slice = slice, o.layer = layer, o.uid = uid, o.name = name, o.drawOrder = uid % 7;
  const std::array<float, 2> a{x + Jitter(), y + Jitter()}, b{x + side + Jitter(), y + Jitter()},
      c{x + side + Jitter(), y + side + Jitter()}, d{x + Jitter(), y + side + Jitter()};
  o.points = {a, b, c, d};
  o.triangles = {{a[0], a[1], b[0], b[1], c[0], c[1]}, {a[0], a[1], c[0], c[1], d[0], d[1]}};
  return o;
}

// A round shape of `corners` jittered points around (x, y), filled as a fan from its first point.
Outline Round(int32_t slice, int32_t layer, int32_t uid, const std::string& name, float x, float y,
              float radius, int corners) {
  Outline o;
  o.slice = slice, o.layer = layer, o.uid = uid, o.name = name, o.drawOrder = uid % 7;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * 3.14159265358979 * i / corners;
    o.points.push_back({x + radius * static_cast<float>(std::cos(angle)) + Jitter(),
                        y + radius * static_cast<float>(std::sin(angle)) + Jitter()});
  }
  for (int i = 1; i + 1 < corners; ++i)
    o.triangles.push_back({o.points[0][0], o.points[0][1], o.points[i][0], o.points[i][1],
                           o.points[i + 1][0], o.points[i + 1][1]});
  return o;
}

}  // namespace

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  PutUInt32(out, static_cast<uint32_t>(value));
}

void PutString(std::vector<uint8_t>& out, const std::string& text) {
  PutUInt32(out, static_cast<uint32_t>(text.size()));
  PutUInt32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> OutlineStream(const std::vector<Outline>& outlines) {
  return FaultyStream(outlines, Fault::None);
}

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

void WriteTable(const std::string& path, const std::vector<uint8_t>& plain_body,
                const std::vector<uint8_t>& unscrambled_tail) {
  std::vector<uint8_t> bytes = Scrambled(plain_body);
  bytes.insert(bytes.end(), unscrambled_tail.begin(), unscrambled_tail.end());
  Save(path, bytes);
}

void WriteBodyArea(const std::string& base, const Geometry& g, const std::vector<Outline>& outlines,
                   const std::vector<std::array<int, 3>>& layer_colors, Fault fault) {
  const std::string area = std::to_string(g.area);
  std::ostringstream colors;
  colors << layer_colors.size() << "\n";
  for (const auto& c : layer_colors) colors << c[0] << " " << c[1] << " " << c[2] << "\n";
  WriteOutputFile(base + "/Viewer/colors" + area + ".cfg", colors.str());
  std::ostringstream xml;
  xml << "<SliceThicknesses>\n  <BodyArea Area=\"1\" SliceThickness=\"1\" SliceStart=\"1\" "
         "SliceEnd=\"9\"/>\n"
      << "  <BodyArea Area=\"" << area << "\" SliceThickness=\"" << g.sliceThickness
      << "\" SliceStart=\"" << g.sliceStart << "\" SliceEnd=\"" << g.sliceEnd << "\" ScaleX=\""
      << g.scaleX << "\" ScaleY=\"" << g.scaleY << "\" ScaleZ=\"" << g.scaleZ << "\"";
  if (g.texture)
    xml << ">\n    <Texture WindowCenter=\"" << g.windowCenter << "\" WindowWidth=\"" << g.windowWidth
        << "\"/>\n  </BodyArea>\n</SliceThicknesses>\n";
  else
    xml << "/>\n</SliceThicknesses>\n";
  WriteOutputFile(base + "/Viewer/Scans/SliceThicknesses.xml", xml.str());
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
    // A changed seed of valid keys is always taken; the kept keys were in use a moment ago.
    (void)Encryptor::Configure(keys);
    Save(path + ".tiny", Scrambled(packed));
    (void)Encryptor::Configure(kept);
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
      const float x = 8 + static_cast<float>((s * 37) % 480),
                  y = 8 + static_cast<float>((s * 53) % 480);
      // A round structure near the far edges moves in just enough to stay inside the 512 x 512
      // template grid, jitter included.
      const float radius = static_cast<float>(6 + s % 9), far = 511.0f - radius;
      const int32_t uid = kFirstStructureUid + s;
      Outline o = s % 13 == 0 ? Square(slice, layer, uid, "Structure " + std::to_string(s), x, y, 3)
                              : Round(slice, layer, uid, "Structure " + std::to_string(s),
                                      std::min(x + 12, far), std::min(y + 12, far), radius, 16);
      o.drawOrder = (6 + s) % 7;  // cycling with the structure number, as the fixtures expect
      o.kind = s % 5 == 3 ? 3 : s % 5 == 4 ? 1 : 0;
      if (s % 11 == 0) o.storedNameBytes = static_cast<uint32_t>(o.name.size()) + 16;
      if (s % 13 == 0) o.pathNumber = 1 + s % 3, o.pathStep = slice;
      out.push_back(std::move(o));
    }
    Outline midline = Square(slice, 2, kMidlineSquareUid, "Across the midline", 236, 200, 40);
    midline.drawOrder = 4;
    out.push_back(midline);
    Outline point = Square(slice, 3, kOnePointUid, "One point", 100, 100, 1);
    point.drawOrder = 5;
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

namespace atlasgen {

namespace {

double CoordinateSum(const Outline& o) {
  double sum = 0;
  for (const auto& p : o.points) sum += p[0], sum += p[1];
  for (const auto& t : o.triangles)
    for (float v : t) sum += v;
  return sum;
}

}  // namespace

void WriteStructureTables(const std::string& zodu, Manifest& m, Fault fault,
                          const std::vector<int32_t>& entry_groups) {
  std::vector<uint8_t> colors;
  PutInt32(colors, 0), PutInt32(colors, 0);
  PutInt32(colors, static_cast<int32_t>(m.structureColors.size()));
  for (const auto& [uid, c] : m.structureColors) {
    PutInt32(colors, uid);
    for (int v : c) colors.push_back(static_cast<uint8_t>(v));
  }
  WriteTable(zodu + "bocolors1.tss", colors);

  // Avoidance structures: the list ends at 0; what follows is not part of it.
  std::vector<uint8_t> avoidance;
  for (int32_t uid : m.avoidance) PutInt32(avoidance, uid);
  for (int32_t uid : {0, kFirstStructureUid + 9}) PutInt32(avoidance, uid);
  WriteTable(zodu + "avoidancestructures.tss", avoidance);

  // Layers: the pairs are stored plain.
  std::vector<uint8_t> layer_head, layer_pairs;
  if (fault == Fault::LayerTableHugeLayer) m.layers.front().second = 0x7fffffff;
  if (fault == Fault::LayerTableNegativeLayer) m.layers.front().second = -5;
  PutInt32(layer_head, 0), PutInt32(layer_head, 0),
      PutInt32(layer_head, fault == Fault::LayerTableHugeCount
                               ? 0x7fffffff
                               : static_cast<int32_t>(m.layers.size()));
  for (const auto& [uid, layer] : m.layers)
    PutInt32(layer_pairs, uid), PutInt32(layer_pairs, layer);
  if (fault == Fault::LayerTableCut) layer_pairs.resize(layer_pairs.size() - 5);
  WriteTable(zodu + "L.tss", layer_head, layer_pairs);

  // Names, each with its flag byte.
  std::vector<uint8_t> names;
  PutInt32(names, 0), PutInt32(names, 0), PutInt32(names, static_cast<int32_t>(m.names.size()));
  for (std::size_t s = 0; s < m.names.size(); ++s) {
    const ManifestName& n = m.names[s];
    PutInt32(names, n.uid);
    names.push_back(n.fromOutline ? 1 : 0);
    PutString(names, n.name);
    PutString(names, n.searchName);
    PutInt32(names, static_cast<int32_t>(n.alternatives.size()));
    for (const std::string& a : n.alternatives) PutString(names, a);
  }
  WriteTable(zodu + "snames2.tss", names);

  // Diagnostic information: the groups, the entries (in the given groups, else in the groups in
  // turn), one link list each naming the next two UIDs.
  std::vector<uint8_t> diag;
  PutInt32(diag, static_cast<int32_t>(m.diagnosticGroups.size()));
  for (const auto& [id, name] : m.diagnosticGroups) PutInt32(diag, id), PutString(diag, name);
  PutInt32(diag, static_cast<int32_t>(m.diagnosticEntries.size()));
  for (std::size_t i = 0; i < m.diagnosticEntries.size(); ++i) {
    PutInt32(diag, m.diagnosticEntries[i].first);
    diag.push_back(0);
    PutInt32(diag, i < entry_groups.size()          ? entry_groups[i]
                   : m.diagnosticGroups.empty() ? 0
                                                : m.diagnosticGroups[i % m.diagnosticGroups.size()].first);
    PutString(diag, m.diagnosticEntries[i].second);
  }
  for (int section = 0; section < 2; ++section) {
    PutInt32(diag, static_cast<int32_t>(m.diagnosticEntries.size()));
    for (const auto& entry : m.diagnosticEntries) {
      PutInt32(diag, entry.first), PutInt32(diag, 2), PutInt32(diag, entry.first + 1),
          PutInt32(diag, entry.first + 2);
    }
  }
  WriteTable(zodu + "diaginfo2.tss", diag);

  std::vector<uint8_t> tumors;
  PutInt32(tumors, static_cast<int32_t>(m.tumors.size()));
  for (const ManifestTumor& t : m.tumors) {
    tumors.push_back(1), tumors.push_back(1);
    PutInt32(tumors, t.bodyArea);
    for (const std::string* text : {&t.site, &t.cellType, &t.tCategory, &t.nCategory})
      PutString(tumors, *text);
    PutInt32(tumors, t.firstValue), PutInt32(tumors, t.secondValue);
    tumors.push_back(0), tumors.push_back(0);
    PutInt32(tumors, 1);
    for (int i = 0; i < 8; ++i) tumors.push_back(static_cast<uint8_t>(i));
  }
  WriteTable(zodu + "tumors.tss", tumors);
}

std::vector<std::array<int, 3>> SyntheticLayerColors() {
  return {{255, 0, 0}, {0, 128, 0}, {200, 200, 255}, {90, 90, 90}, {10, 20, 30}};
}

Manifest WriteBodyAreaWithManifest(const std::string& base, const Geometry& g,
                                   const std::vector<Outline>& outlines,
                                   const std::vector<std::array<int, 3>>& layer_colors,
                                   Fault fault) {
  Manifest m;
  m.area = g.area, m.sliceThickness = g.sliceThickness, m.sliceStart = g.sliceStart,
  m.sliceEnd = g.sliceEnd;
  m.scaleX = g.scaleX, m.scaleY = g.scaleY, m.scaleZ = g.scaleZ;
  m.layerColors = layer_colors;
  WriteBodyArea(base, g, outlines, m.layerColors, fault);
  for (const Outline& o : outlines)
    m.outlines.push_back({o.slice, o.layer, o.uid, o.pathNumber, o.pathStep, o.kind, o.drawOrder,
                          o.name, static_cast<uint32_t>(o.points.size()),
                          static_cast<uint32_t>(o.triangles.size()), CoordinateSum(o)});
  return m;
}

Manifest WriteAtlas(const std::string& base, const Geometry& g, int32_t structures, Fault fault) {
  std::vector<Outline> outlines = SyntheticOutlines(g, structures);
  if (fault == Fault::SlicesOutOfOrder)
    std::stable_partition(outlines.begin(), outlines.end(),
                          [&](const Outline& o) { return o.slice != g.sliceStart; });
  if (fault == Fault::LayersOutOfOrder)
    std::stable_sort(outlines.begin(), outlines.end(), [](const Outline& a, const Outline& b) {
      return a.slice != b.slice ? a.slice < b.slice : a.layer > b.layer;
    });
  Manifest m = WriteBodyAreaWithManifest(base, g, outlines, SyntheticLayerColors(), fault);
  const std::string zodu = base + "/Viewer/Zodu/";

  // Structure colours: every tenth structure, and the first one twice (the first colour counts).
  for (int32_t s = 0; s < structures; s += 10)
    m.structureColors.push_back({kFirstStructureUid + s, {s % 256, 40, 200, 255}});
  if (!m.structureColors.empty()) m.structureColors.push_back({kFirstStructureUid, {1, 2, 3, 255}});
  m.avoidance = {kFirstStructureUid + 2, kFirstStructureUid + 7};
  // Layers: every fifth structure and one UID without outlines.
  for (int32_t s = 0; s < structures; s += 5)
    m.layers.push_back({kFirstStructureUid + s, 1 + s % 3});
  m.layers.push_back({kLayerOnlyUid, 2});
  // Names: every structure, with a further name for every third. Every second entry is written
  // without its flag, as if not made from an outline, so that the search's skip has cases.
  for (int32_t s = 0; s < structures; ++s) {
    m.names.push_back({kFirstStructureUid + s,
                       s % 2 == 1,
                       "Structure " + std::to_string(s),
                       "structure" + std::to_string(s),
                       {}});
    if (s % 3 == 0) m.names.back().alternatives.push_back("Alias " + std::to_string(s));
  }
  // Diagnostic information: two groups, an entry for every seventh structure.
  m.diagnosticGroups = {{1, "Organs"}, {2, "Vessels"}};
  for (int32_t s = 0; s < structures; s += 7)
    m.diagnosticEntries.push_back({kFirstStructureUid + s, "Finding " + std::to_string(s)});
  m.tumors = {{g.area, 11, 12, "Lung", "Adenocarcinoma", "2", "0"},
              {g.area, 21, 22, "Liver", "Metastasis", "1", "1"}};
  WriteStructureTables(zodu, m, fault);
  WriteInfoTable(zodu + "pallisform" + std::to_string(g.area) + ".tss", DemoHierarchy(structures));
  WriteLogicTable(zodu + "I.tss", DemoLogicRecords());

  // Element models: closed boxes in slice coordinates for every tenth structure from the fourth,
  // the first of them a sphere of more than 65535 points; the saved scene shows three of them.
  std::vector<ElementModel> models;
  const double depth = (g.sliceEnd - g.sliceStart + 1) * g.sliceThickness;
  for (int32_t s = 3; s < structures; s += 10) {
    const double x = g.scaleX * (0.2 + 0.6 * (s % 7) / 7.0), y = g.scaleY * 0.5, z = depth * 0.5;
    const double half = std::max(1.0, std::min({g.scaleX, g.scaleY, depth}) / 20);
    models.push_back(s == 3 ? SphereModel(kFirstStructureUid + s, {x, y, z}, half, 259, 260)
                            : BoxModel(kFirstStructureUid + s, {x - half, y - half, z - half},
                                       {x + half, y + half, z + half}));
    m.elements.push_back({models.back().uid, static_cast<uint32_t>(models.back().text.size()),
                          models.back().points});
  }
  WriteElementFile(zodu + "Z" + std::to_string(g.area) + ".zip.tiny", models);
  for (size_t i = 0; i < models.size() && i < 3; ++i) m.sceneShown.push_back(models[i].uid);
  // And filled outlines: the square across the midline and three round structures.
  for (int32_t s : {5, 10, 16})
    if (s < structures) m.sceneShown.push_back(kFirstStructureUid + s);
  m.sceneShown.push_back(kMidlineSquareUid);
  // Strong colours, one per shown structure in turn, that stand out on a grey scan.
  constexpr std::array<std::array<int, 3>, 7> kSceneColors = {{{255, 40, 40}, {40, 220, 40}, {60, 90, 255},
                                                               {255, 220, 0}, {255, 0, 255}, {0, 230, 230},
                                                               {255, 140, 0}}};
  std::vector<SceneObject> shown;
  for (int32_t uid : m.sceneShown) shown.push_back({uid, kSceneColors[shown.size() % kSceneColors.size()]});
  // The 3D view beside the axial one, turned 30 degrees each way, seen from the area's diagonal.
  // The axial view is the one the clinical tools' GL tests' 320 x 240 window opens a scene with:
  // panned (the scene-then-forms check needs a pan) and zoomed onto a few units beside the centre,
  // where no coloured structure lies, so that the coloured pixels those tests count are the 3D
  // view's models.
  CurrentDrawSettings view;
  view.Enabled2D = true;
  view.Enabled3D = true;
  view.Rotate3DHorizontalDegrees = 30;
  view.Rotate3DVerticalDegrees = 30;
  view.TranslateZ3D = static_cast<float>(std::sqrt(g.scaleX * g.scaleX + g.scaleY * g.scaleY + g.scaleZ * g.scaleZ));
  view.Opacity3DBezier = 0.75f;
  SetWindowAxialView(view, 320, 240);
  // The models below x = 0.6 of the scan are cut away in the 3D view.
  WriteSceneState(zodu + "Dazo" + std::to_string(g.area) + ".xml", (g.sliceStart + g.sliceEnd) / 2, shown, view,
                  {0, 0.6});
  return m;
}

}  // namespace atlasgen

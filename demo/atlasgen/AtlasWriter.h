// atlasgen/AtlasWriter.h
// Writes a synthetic atlas in the program's data formats from its own writer code (it shares only
// the descrambler and zlib with the program): the outline file of a body area, its colours file,
// its entry in SliceThicknesses.xml, and the scrambled tables. Faults write damaged files, some of
// which the loader refuses and some of which it reads (FaultModes.h says which). Every file goes
// through atlasgen/OutputFile.h: the first that cannot be written is thrown as OutputNotWritten.
// Main thread (the descrambler is process-wide).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "atlasgen/Manifest.h"

namespace atlasgen {

// Structure s of the synthetic atlas has UID kFirstStructureUid + s: the info panel's table takes
// no structure UID below 5,000,000. The two special outlines and the one layer UID without outlines
// sit above the structures' range.
constexpr int32_t kFirstStructureUid = 5000000;
constexpr int32_t kMidlineSquareUid = 5900000;
constexpr int32_t kOnePointUid = 5900001;
constexpr int32_t kLayerOnlyUid = 5977777;

struct Outline {
  int32_t slice = 0, layer = 0, uid = 0, pathNumber = 0, pathStep = 0, kind = 0, drawOrder = 0;
  std::string name;
  uint32_t storedNameBytes = 0;                 // above the name's length: padding after the text
  std::vector<std::array<float, 2>> points;     // template pixels
  std::vector<std::array<float, 6>> triangles;  // three corners
};

// Damage or an unusual order written into the outline file of a body area or the layer table.
enum class Fault {
  None,
  OnlyUncompressed,  // "B<n>.zip" (scrambled records, no zlib) without its ".tiny" twin
  EmptyFile,
  CountZero,
  TruncatedStream,  // the zlib stream cut in half
  LongStream,       // a stream that inflates to more than five times the file (valid)
  WrongKey,         // scrambled with another seed
  NegativeCount,
  OverlongCount,
  NegativePointCount,
  OverlongPointCount,
  OverlongName,      // a text length above its stored byte count
  SlicesOutOfOrder,  // the first slice's records written after the last slice's (WriteAtlas)
  LayersOutOfOrder,  // each slice's records written from the highest layer down (WriteAtlas)
  HugeLayer,         // the first record's layer is 2^31 - 1
  NegativeLayer,     // the first record's layer is -5
  CutMidRecord,      // a valid stream that ends inside the last record's points
  // Damage to the layer table L.tss instead of the outline file (WriteAtlas):
  LayerTableHugeLayer,      // the first pair's layer is 2^31 - 1
  LayerTableNegativeLayer,  // the first pair's layer is -5
  LayerTableHugeCount,      // a pair count of 2^31 - 1 over the real pairs
  LayerTableCut,            // the file ends inside the last pair
};

struct Geometry {
  int32_t area = 5;
  double sliceThickness = 2.0;
  int32_t sliceStart = 1, sliceEnd = 120;
  double scaleX = 400, scaleY = 300, scaleZ = 240;
  // The scan's first window ("Texture" of the scan description), in the volume's value units.
  bool texture = false;
  double windowCenter = 0, windowWidth = 0;
};

// The decoded outline stream: int32 count, then each record, little-endian.
std::vector<uint8_t> OutlineStream(const std::vector<Outline>& outlines);
// Header (10 bytes, plain) and the body scrambled from a reset keystream.
std::vector<uint8_t> Scrambled(const std::vector<uint8_t>& body);
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes);

// Writes <base>/Viewer/Zodu/B<area>.zip[.tiny], <base>/Viewer/Scans/SliceThicknesses.xml and
// <base>/Viewer/colors<area>.cfg.
void WriteBodyArea(const std::string& base, const Geometry& geometry,
                   const std::vector<Outline>& outlines,
                   const std::vector<std::array<int, 3>>& layer_colors, Fault fault = Fault::None);
// Writes the body area as WriteBodyArea does and returns the manifest of what was written: the
// area's geometry, its layer colours and every outline.
Manifest WriteBodyAreaWithManifest(const std::string& base, const Geometry& geometry,
                                   const std::vector<Outline>& outlines,
                                   const std::vector<std::array<int, 3>>& layer_colors,
                                   Fault fault = Fault::None);
// A scrambled table: header, then the body as given (the caller scrambles field by field by
// building the body plain; the whole body is scrambled in one run, which equals per field).
void WriteTable(const std::string& path, const std::vector<uint8_t>& plain_body,
                const std::vector<uint8_t>& unscrambled_tail = {});
// Little-endian field builders for table bodies.
void PutInt32(std::vector<uint8_t>& out, int32_t value);
void PutString(std::vector<uint8_t>& out, const std::string& text);

// A realistic area: slices ascending, layers ascending within each slice, structures of every
// outline kind (filled on both sides, across the midline, open and closed lines, a path of small
// squares, the reference outline on every slice, a one-point record, a long name).
std::vector<Outline> SyntheticOutlines(const Geometry& geometry, int32_t structures);

// A whole synthetic atlas under base: the body area of the geometry with `structures` structures
// on every slice, its colours and scan description, and every table. Returns what was written.
Manifest WriteAtlas(const std::string& base, const Geometry& geometry, int32_t structures,
                    Fault fault = Fault::None);
// The structure tables of a body area under the Zodu folder (ending in "/") from what the
// manifest lists: colours, avoidance structures, layers, names, diagnostic information and
// tumours. Each diagnostic entry i goes into group entry_groups[i], or without one into the
// groups in turn. Layer-table faults change the manifest's layers as they are written.
void WriteStructureTables(const std::string& zodu, Manifest& manifest, Fault fault = Fault::None,
                          const std::vector<int32_t>& entry_groups = {});
// The layer colours WriteAtlas uses.
std::vector<std::array<int, 3>> SyntheticLayerColors();

}  // namespace atlasgen

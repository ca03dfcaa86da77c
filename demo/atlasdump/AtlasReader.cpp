/*
 * Reads one atlas folder into a manifest and, when asked, compares the manifest's JSON text with
 * an expected one. CheckAtlas calls ReadAtlas, which runs the file readers one after another over
 * a single Reader; they fill the same manifest and stop at the first Broken. A scrambled table
 * passes from ReadAll through Unscramble into a ByteCursor, and a packed outline file goes through
 * Inflate in between. What the loader would tolerate becomes a note and reading goes on, while
 * what it would refuse is thrown and becomes the Refused verdict. The descrambler's keystream is
 * shared by the process, so files are descrambled one at a time.
 */
#include "atlasdump/AtlasReader.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "atlasdump/ByteCursor.h"
#include "atlasdump/ModelText.h"
#include "core/AesCipher.h"
#include "core/DataKeys.h"
#include "core/Encryptor.h"
#include "core/ToolFiles.h"

namespace atlasdump {
namespace {

// The loader files a layer into lists it sizes by the layer: it takes none above this one.
constexpr int32_t kHighestLayer = 1023;
// The outline file's stream is read into five times the file's length by readers of the format
// that do not grow their buffer.
constexpr uint64_t kInflateRatio = 5;
// Eight int32 fields, an empty name, kind, order and the two counts.
constexpr uint64_t kSmallestOutline = 8 * 4 + 8 + 4 * 4;

// One atlas folder being read: where its files are and what has been noted so far.
struct Reader {
  std::string folder;
  AtlasReading reading;

  // Names stay relative to the folder because the same string opens the file and names it in
  // messages.
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // A folder of a file's name opens as a file: reading it throws, or TinyXML takes its length
  // for exabytes.
  bool IsFile(const std::string& name) const {
    // With the error code a missing or unreachable path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(Path(name), error);
  }
  void Note(const std::string& text) { reading.notes.push_back(text); }

  // The whole file; a file that cannot be read is refused with the system's reason.
  Bytes ReadAll(const std::string& name) const {
    Bytes bytes;
    // ReadAllBytes answers with an empty string on success and with the reason otherwise.
    if (const std::string why = ReadAllBytes(Path(name), bytes); !why.empty())
      throw Broken(name + ": " + why);
    return bytes;
  }

  // The header off and the body descrambled from a reset keystream; scrambled_length limits the
  // descrambled part (the rest is stored plain).
  Bytes Unscramble(const std::string& name, Bytes bytes,
                   std::size_t scrambled_length = SIZE_MAX) const {
    // A file of exactly the header's length passes and gives an empty body; the first read from
    // the cursor then reports what is lacking.
    if (bytes.size() < kStreamHeaderSize)
      throw Broken(name + ": " + std::to_string(bytes.size()) +
                   " bytes, shorter than its 10-byte header");
    Bytes body(bytes.begin() + kStreamHeaderSize, bytes.end());
    // Decrypt goes on from wherever the shared keystream stands, so without this reset the result
    // would depend on the files descrambled before.
    Encryptor::ResetKeystream();
    // With a limit of 12 and a body of 100 bytes, bytes 0 to 11 are descrambled and the other 88
    // stay as stored. The default limit covers the whole body.
    Encryptor::Decrypt(body.data(), static_cast<int32_t>(std::min(body.size(), scrambled_length)));
    return body;
  }
  Bytes Unscramble(const std::string& name, std::size_t scrambled_length = SIZE_MAX) const {
    return Unscramble(name, ReadAll(name), scrambled_length);
  }
};

// Inflates a whole zlib stream of unknown length by collecting 64 KiB chunks until zlib reports
// the end. Bytes that follow the end of the stream are ignored.
Bytes Inflate(const Bytes& packed, const std::string& name) {
  z_stream z{};
  // The zeroed struct matters here: zlib reads its allocator fields and takes null as a request
  // for its defaults.
  if (inflateInit(&z) != Z_OK) throw Broken(name + ": zlib does not start");
  Bytes out;
  std::vector<unsigned char> chunk(1 << 16);
  // zlib declares its input pointer without const by default but does not write through it.
  z.next_in = const_cast<Bytes::value_type*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  int code = Z_OK;
  // Input that runs out early does not loop for ever: the next call can make no progress and
  // returns Z_BUF_ERROR, which ends the loop.
  while (code == Z_OK) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    code = inflate(&z, Z_NO_FLUSH);
    // Only the filled part of the chunk is appended: with 5,536 of 65,536 bytes still available,
    // 60,000 are taken.
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
  }
  // The zlib state is released before the result is judged, so the two throws below do not leak
  // it.
  inflateEnd(&z);
  if (code == Z_BUF_ERROR)
    throw Broken(name + ": the compressed stream is cut short (" + std::to_string(out.size()) +
                 " bytes inflated)");
  if (code != Z_STREAM_END)
    throw Broken(name + ": the compressed stream does not inflate (wrong key or damaged file)");
  return out;
}

// Refuses NaN only; infinities pass. A single NaN would also turn the whole coordinate sum into
// NaN. The cursor is passed just to name the file and record in the message.
void CheckCoordinate(const ByteCursor& in, float value, const std::string& field,
                     const std::string& what) {
  if (std::isnan(value)) in.Fail(field, what + " is NaN");
}

// The area's entry in the scan descriptions: the first "BodyArea" element and its following
// siblings are visited, and the first whose "Area" is the number in decimal is taken.
void ReadDescription(const Reader& reader, atlasgen::Manifest& m) {
  const std::string name = "Viewer/Scans/SliceThicknesses.xml";
  TiXmlDocument xml(reader.Path(name).c_str());
  reader.ReadAll(name);  // a folder or a missing file is refused with the system's reason
  if (!reader.IsFile(name) || !xml.LoadFile())
    throw Broken(name + ": cannot be read: " + xml.ErrorDesc());
  const TiXmlElement* root = xml.RootElement();
  // A root of another name is treated like a missing one, so both end in the same refusal below.
  const TiXmlElement* e = root != nullptr && std::string(root->Value()) == "SliceThicknesses"
                              ? root->FirstChildElement("BodyArea")
                              : nullptr;
  if (e == nullptr)
    throw Broken(name + ": no \"BodyArea\" element under a \"SliceThicknesses\" root");
  // The comparison is on text, so area 5 matches "5" but not "05" or " 5".
  const std::string wanted = std::to_string(m.area);
  // The unnamed sibling call visits elements of any name, so only the first element has to be a
  // "BodyArea". When no entry matches, the manifest keeps its initial values and nothing is
  // refused.
  for (; e != nullptr; e = e->NextSiblingElement()) {
    const char* area = e->Attribute("Area");
    if (area == nullptr || wanted != area) continue;
    // TinyXML leaves the target untouched when an attribute is missing, so such a field keeps the
    // value it had in the manifest.
    e->QueryDoubleAttribute("SliceThickness", &m.sliceThickness);
    e->QueryIntAttribute("SliceStart", &m.sliceStart);
    e->QueryIntAttribute("SliceEnd", &m.sliceEnd);
    e->QueryDoubleAttribute("ScaleX", &m.scaleX);
    e->QueryDoubleAttribute("ScaleY", &m.scaleY);
    e->QueryDoubleAttribute("ScaleZ", &m.scaleZ);
    break;
  }
}

// The colour file is optional: if it does not open, the count stays 0 and no colours are added.
void ReadLayerColors(const Reader& reader, atlasgen::Manifest& m) {
  std::ifstream colors(reader.Path("Viewer/colors" + std::to_string(m.area) + ".cfg"));
  int count = 0;
  colors >> count;
  // Stops at the announced count or at the first triple that cannot be read in full. A count of 3
  // followed by two triples gives two colours, and a negative count gives none.
  for (std::array<int, 3> c; count-- > 0 && colors >> c[0] >> c[1] >> c[2];)
    m.layerColors.push_back(c);
}

// Reads one outline and leaves the cursor at the start of the next. The sequence of reads is the
// record's layout, so reserved fields must be read too, and no read may be moved. Of the
// coordinates only the counts and the sum are kept.
atlasgen::ManifestOutline ReadOutline(ByteCursor& in, int32_t index, Reader& reader) {
  atlasgen::ManifestOutline o;
  // The record is named by its index until the UID is known, then renamed below so that later
  // messages carry both.
  in.Record("outline record " + std::to_string(index));
  in.I32("reserved field 1");
  o.slice = in.I32("slice"), o.layer = in.I32("layer");
  in.I32("reserved field 4");
  o.uid = in.I32("UID"), o.pathNumber = in.I32("path number"), o.pathStep = in.I32("path step");
  in.I32("reserved field 8");
  in.Record("outline record " + std::to_string(index) + " (UID " + std::to_string(o.uid) + ")");
  // The two bad directions differ: layer 1024 is refused, while layer -1 is only noted and the
  // outline is still kept.
  if (o.layer > kHighestLayer)
    in.Fail("layer", std::to_string(o.layer) + " is above the highest layer 1023");
  if (o.layer < 0)
    reader.Note(in.Where("layer") + ": " + std::to_string(o.layer) +
                " is negative; the loader files the outline into no layer");
  o.name = in.Text("name");
  o.kind = in.I32("kind"), o.drawOrder = in.I32("draw order");
  const int32_t points = in.I32("point count"), triangles = in.I32("triangle count");
  // Both signs are checked before the casts below, which would turn a negative count into an
  // enormous one.
  if (points < 0) in.Fail("point count", std::to_string(points) + " is negative");
  if (triangles < 0) in.Fail("triangle count", std::to_string(triangles) + " is negative");
  // A point is two floats (8 bytes) and a triangle three corners of two floats (24 bytes). For 10
  // points and 8 triangles that is 80 + 192 = 272 bytes. In 64 bits even the largest counts cannot
  // overflow.
  const uint64_t needed = static_cast<uint64_t>(points) * 8 + static_cast<uint64_t>(triangles) * 24;
  if (needed > in.Left())
    in.Fail("point count", std::to_string(points) + " points and " + std::to_string(triangles) +
                               " triangles need " + std::to_string(needed) + " bytes, " +
                               std::to_string(in.Left()) + " left");
  o.points = static_cast<uint32_t>(points), o.triangles = static_cast<uint32_t>(triangles);
  for (int32_t p = 0; p < points; ++p) {
    const std::string field = "point " + std::to_string(p);
    for (const char* axis : {"x", "y"}) {
      const float v = in.F32(field.c_str());
      CheckCoordinate(in, v, field, axis);
      o.coordinateSum += v;
    }
  }
  for (int32_t t = 0; t < triangles; ++t) {
    const std::string field = "triangle " + std::to_string(t);
    for (int k = 0; k < 6; ++k) {
      const float v = in.F32(field.c_str());
      // The six floats are x and y of corners 0 to 2 in turn, so k = 5 is named "corner 2 y".
      CheckCoordinate(in, v, field, "corner " + std::to_string(k / 2) + (k % 2 ? " y" : " x"));
      o.coordinateSum += v;
    }
  }
  return o;
}

// The outline file: "B<n>.zip.tiny" (scrambled zlib stream) when it exists, else "B<n>.zip"
// (scrambled records), as the loader chooses.
void ReadOutlines(Reader& reader, atlasgen::Manifest& m) {
  const std::string plain = "Viewer/Zodu/B" + std::to_string(m.area) + ".zip";
  const std::string packed = plain + ".tiny";
  // The packed file wins when both exist. When neither does, the message names the packed one.
  const bool inflate = reader.Exists(packed);
  const std::string name = inflate ? packed : plain;
  if (!inflate && !reader.Exists(plain)) throw Broken(packed + ": the outline file is missing");
  // Kept unchanged beside the descrambled copy because the ratio check below needs the stored
  // length, header included.
  const Bytes file = reader.ReadAll(name);
  if (file.empty()) throw Broken(name + ": the file is empty; the loader reads no outlines");
  Bytes stream = reader.Unscramble(name, file);
  if (inflate) {
    stream = Inflate(stream, name);
    // A file of 1,000 bytes may inflate to 5,000 without a note; 5,001 bytes bring one. The stream
    // is read in full either way.
    if (stream.size() > kInflateRatio * file.size())
      reader.Note(name + ": the outline stream inflates to " + std::to_string(stream.size()) +
                  " bytes, more than five times the file's " + std::to_string(file.size()) +
                  "; the loader reads it whole, a reader that stops at five times would cut it");
  }
  // The stream is moved into the cursor, so from here on its bytes are reached through the cursor
  // alone.
  ByteCursor in(std::move(stream), name);
  const int32_t count = in.I32("outline count");
  if (count < 1)
    throw Broken(name + ": outline count " + std::to_string(count) +
                 ": a count below 1 ends the load");
  // Checked before any record is read, so a damaged count fails at once with its own message: 10
  // outlines need at least 560 bytes. Records with names, points or triangles are checked again as
  // they are read.
  if (static_cast<uint64_t>(count) * kSmallestOutline > in.Left())
    throw Broken(name + ": outline count " + std::to_string(count) + " needs at least " +
                 std::to_string(static_cast<uint64_t>(count) * kSmallestOutline) + " bytes, " +
                 std::to_string(in.Left()) + " left");
  for (int32_t i = 0; i < count; ++i) m.outlines.push_back(ReadOutline(in, i, reader));
  if (!in.Done())
    reader.Note(name + ": " + std::to_string(in.Left()) +
                " bytes after the last record; the loader does not read them");
}

// The layer table: a scrambled head, then plain (UID, layer) pairs. The loader keeps the whole
// pairs before a cut and skips a pair whose layer is above the highest.
void ReadLayers(Reader& reader, atlasgen::Manifest& m) {
  const std::string name = "Viewer/Zodu/L.tss";
  // The 12 scrambled bytes are the 8-byte header and the 4-byte pair count; descrambling further
  // would garble the plain pairs.
  ByteCursor in(reader.Unscramble(name, 12), name);
  in.Skip(8, "header");
  const int32_t count = in.I32("pair count");
  // The count is not tested against the bytes left, as Count would do, because a table that is cut
  // short is accepted here.
  if (count < 0) in.Fail("pair count", std::to_string(count) + " is negative");
  for (int32_t i = 0; i < count; ++i) {
    // With a count of 5 and 20 bytes of pairs, pairs 0 and 1 are read, 4 bytes remain at pair 2,
    // and the loop notes the cut and stops.
    if (in.Left() < 8) {
      reader.Note(name + ": pair " + std::to_string(i) + ": the file is cut short there; the " +
                  "loader keeps the " + std::to_string(i) + " whole pairs before it");
      break;
    }
    const int32_t uid = in.I32("UID");
    in.Record("pair " + std::to_string(i) + " (UID " + std::to_string(uid) + ")");
    const int32_t layer = in.I32("layer");
    // The pair is noted and still added below, so the manifest shows what the file holds and not
    // what the loader keeps.
    if (layer > kHighestLayer)
      reader.Note(in.Where("layer") + ": " + std::to_string(layer) +
                  " is above the highest layer 1023; the loader skips the pair");
    m.layers.push_back({uid, layer});
  }
}

// Reads the fixed-name tables under Zodu, each in its own block so that its cursor is gone before
// the next file is opened. The second argument of Count is the size of the smallest possible
// record, with texts and lists empty; it has to change whenever the fields read in the loop
// change.
void ReadTables(Reader& reader, atlasgen::Manifest& m) {
  const std::string zodu = "Viewer/Zodu/";
  {
    ByteCursor in(reader.Unscramble(zodu + "bocolors1.tss"), zodu + "bocolors1.tss");
    in.Skip(8, "header");
    // 8 bytes are the UID and four colour bytes.
    for (int32_t n = in.Count("colour count", 8), i = 0; i < n; ++i) {
      in.Record("colour " + std::to_string(i));
      const int32_t uid = in.I32("UID");
      std::array<int, 4> c;
      for (int& v : c) v = in.U8("colour");
      m.structureColors.push_back({uid, c});
    }
  }
  {
    ByteCursor in(reader.Unscramble(zodu + "avoidancestructures.tss"),
                  zodu + "avoidancestructures.tss");
    // This list has no count: it ends at a zero UID, which is not stored, or at the end of the
    // data. A tail of one to three bytes is refused, since a UID needs four.
    for (int32_t uid; !in.Done() && (uid = in.I32("UID")) != 0;) m.avoidance.push_back(uid);
  }
  ReadLayers(reader, m);
  {
    ByteCursor in(reader.Unscramble(zodu + "snames2.tss"), zodu + "snames2.tss");
    in.Skip(8, "header");
    // 25 bytes are the UID (4), the flag (1), two empty texts (8 each) and the further name count
    // (4).
    for (int32_t n = in.Count("name count", 25), i = 0; i < n; ++i) {
      in.Record("name record " + std::to_string(i));
      atlasgen::ManifestName name;
      name.uid = in.I32("UID");
      in.Record("name record " + std::to_string(i) + " (UID " + std::to_string(name.uid) + ")");
      name.fromOutline = in.U8("flag") != 0;
      name.name = in.Text("name");
      name.searchName = in.Text("search name");
      // An empty text still takes 8 bytes, its two length fields.
      for (int32_t k = in.Count("further name count", 8); k > 0; --k)
        name.alternatives.push_back(in.Text("further name"));
      m.names.push_back(std::move(name));
    }
  }
  {
    ByteCursor in(reader.Unscramble(zodu + "diaginfo2.tss"), zodu + "diaginfo2.tss");
    // 12 bytes are the ID and an empty name.
    for (int32_t n = in.Count("group count", 12), i = 0; i < n; ++i) {
      in.Record("group " + std::to_string(i));
      const int32_t id = in.I32("ID");
      m.diagnosticGroups.push_back({id, in.Text("name")});
    }
    // Cleared so that a bad entry count is not reported as part of the last group.
    in.Record("");
    // 17 bytes are the UID (4), the flag (1), the group (4) and an empty name (8). Flag and group
    // are read only to reach the name.
    for (int32_t n = in.Count("entry count", 17), i = 0; i < n; ++i) {
      in.Record("entry " + std::to_string(i));
      const int32_t uid = in.I32("UID");
      in.U8("flag");
      in.I32("group");
      m.diagnosticEntries.push_back({uid, in.Text("name")});
    }
    // The two link sections are walked to prove that their counts fit the file; nothing from them
    // reaches the manifest.
    for (int section = 0; section < 2; ++section) {
      in.Record("link section " + std::to_string(section));
      for (int32_t n = in.Count("list count", 8); n > 0; --n) {
        in.I32("UID");
        // Count has already refused a link count that does not fit, so the skip stays inside the
        // file.
        in.Skip(static_cast<uint64_t>(in.Count("link count", 4)) * 4, "links");
      }
    }
  }
  {
    ByteCursor in(reader.Unscramble(zodu + "tumors.tss"), zodu + "tumors.tss");
    // 52 bytes are four flags (4), the body area (4), four empty texts (32), two values (8) and
    // the block count (4).
    for (int32_t n = in.Count("tumour count", 52), i = 0; i < n; ++i) {
      in.Record("tumour " + std::to_string(i));
      atlasgen::ManifestTumor t;
      in.U8("flag"), in.U8("flag");
      t.bodyArea = in.I32("body area");
      t.site = in.Text("site"), t.cellType = in.Text("cell type");
      t.tCategory = in.Text("T category"), t.nCategory = in.Text("N category");
      t.firstValue = in.I32("first value"), t.secondValue = in.I32("second value");
      in.U8("flag"), in.U8("flag");
      in.Skip(static_cast<uint64_t>(in.Count("block count", 8)) * 8, "blocks");
      m.tumors.push_back(std::move(t));
    }
  }
}

// The element file: deciphered with the element key, one zlib stream of records, each a model
// text that the loader's mesh reader takes on trust.
void ReadElements(Reader& reader, atlasgen::Manifest& m) {
  const std::string name = "Viewer/Zodu/Z" + std::to_string(m.area) + ".zip.tiny";
  Bytes bytes = reader.ReadAll(name);
  if (bytes.size() < 32)
    throw Broken(name + ": " + std::to_string(bytes.size()) + " bytes, shorter than 32");
  const AesCipher cipher(ElementKeyText(), ElementChainingText(), 1);
  // The buffer is deciphered in place, so the stored bytes are gone afterwards.
  if (!cipher.DecryptBuffer(bytes, bytes)) throw Broken(name + ": does not decipher");
  ByteCursor head(std::move(bytes), name);
  // These two lengths lead the deciphered data. Raw refuses a compressed length that passes the
  // end, and bytes after the stream are not looked at.
  const uint32_t packed = head.U32("compressed length"), size = head.U32("inflated length");
  const std::string stream = head.Raw(packed, "compressed stream");
  Bytes plain(size);
  uLongf produced = size;
  // uncompress fails when the data outgrows the announced length; comparing produced with size
  // also refuses data that falls short of it.
  if (uncompress(plain.data(), &produced, reinterpret_cast<const Bytef*>(stream.data()), packed) !=
          Z_OK ||
      produced != size)
    throw Broken(name + ": the record stream does not inflate (wrong key or damaged file)");
  ByteCursor records(std::move(plain), name);
  for (int32_t n = records.Count("element count", 8), i = 0; i < n; ++i) {
    records.Record("element record " + std::to_string(i));
    const int32_t uid = records.I32("UID");
    records.Record("element record " + std::to_string(i) + " (UID " + std::to_string(uid) + ")");
    // At one byte per unit Count serves as a length check: it refuses a negative length and one
    // past the end, which makes the cast below lossless.
    const int32_t length = records.Count("model length", 1);
    const std::string text = records.Raw(static_cast<uint32_t>(length), "model");
    // A bad model throws from here with the file, record and UID in front, because Where supplies
    // the prefix.
    const ModelSummary model = CheckModelText(text, records.Where("model"));
    if (!model.checked)
      reader.Note(records.Where("model") + ": BINARY; its points and cells are not checked");
    // The model text is dropped; its length and point count stand for it. A BINARY model has its
    // point count as well, since that is read before the check stops.
    m.elements.push_back({uid, static_cast<uint32_t>(length), model.points});
  }
}

// The saved scene state: the structures its "Dazo" element shows.
void ReadScene(const Reader& reader, atlasgen::Manifest& m) {
  const std::string name = "Viewer/Zodu/Dazo" + std::to_string(m.area) + ".xml";
  TiXmlDocument xml(reader.Path(name).c_str());
  reader.ReadAll(name);  // a folder or a missing file is refused with the system's reason
  // Each failing step gives null, so a file that does not parse, a missing root, a missing "Dazo"
  // and a missing list share the one refusal below.
  const TiXmlElement* dazo = reader.IsFile(name) && xml.LoadFile() && xml.RootElement()
                                 ? xml.RootElement()->FirstChildElement("Dazo")
                                 : nullptr;
  const TiXmlElement* list = dazo != nullptr ? dazo->FirstChildElement("VisibilityList") : nullptr;
  if (list == nullptr) throw Broken(name + ": no Dazo/VisibilityList");
  for (const TiXmlElement* o = list->FirstChildElement("Object"); o;
       o = o->NextSiblingElement("Object")) {
    // UIDs are kept in file order, duplicates included, and an empty list is accepted.
    int uid = 0;
    if (o->QueryIntAttribute("UID", &uid) != TIXML_SUCCESS)
      throw Broken(name + ": an Object without a UID");
    m.sceneShown.push_back(uid);
  }
}

// Line `number` (from 1) of text, quoted without its indent and end.
std::string Line(const std::string& text, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < number && start != std::string::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // Reached when one text stops where the other goes on, so there is no line to quote.
  if (start == std::string::npos || start >= text.size()) return "the end";
  start = text.find_first_not_of(' ', start);
  return "\"" + text.substr(start, text.find('\n', start) - start) + "\"";
}

}  // namespace

// Runs the readers in a fixed order; since the first Broken ends the read, that order decides
// which of several problems is reported.
AtlasReading ReadAtlas(const std::string& folder, int32_t area) {
  // Named as given: every file below would be "cannot be read" for the same reason.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw Broken(folder + ": no such folder");
  Reader reader{folder, {}};
  atlasgen::Manifest& m = reader.reading.manifest;
  // Must be set before the readers run, because they build file names such as "B5.zip" from it and
  // look up the area's description by it.
  m.area = area;
  ReadDescription(reader, m);
  ReadLayerColors(reader, m);
  ReadOutlines(reader, m);
  ReadTables(reader, m);
  ReadElements(reader, m);
  ReadScene(reader, m);
  // A member of a local is not moved by a plain return, so without the move the manifest and notes
  // would be copied.
  return std::move(reader.reading);
}

// Turns a Broken into the Refused verdict with its text as a message. Otherwise the manifest text
// is always returned, even when it differs, so the caller can use it.
CheckResult CheckAtlas(const std::string& folder, int32_t area, const std::string& expected,
                       const std::string& expected_name) {
  CheckResult result;
  try {
    AtlasReading reading = ReadAtlas(folder, area);
    result.messages = std::move(reading.notes);
    result.manifest = atlasgen::ManifestJson(reading.manifest);
  } catch (const Broken& failure) {
    result.verdict = Verdict::Refused;
    result.messages.push_back(failure.what());
    return result;
  }
  // Whether to compare hangs on the name, not on the expected text: an empty expected text with a
  // name is still compared.
  if (expected_name.empty() || expected == result.manifest) return result;
  std::size_t line = 1;
  for (std::size_t i = 0;
       i < std::min(expected.size(), result.manifest.size()) && expected[i] == result.manifest[i];
       ++i)
    line += expected[i] == '\n';
  result.verdict = Verdict::Differs;
  result.messages.push_back(expected_name + ": the atlas differs from line " +
                            std::to_string(line) + " on: expected " + Line(expected, line) +
                            ", read " + Line(result.manifest, line));
  return result;
}

}  // namespace atlasdump

// atlasgen/ElementWriter.h
// Writes a body area's element file ("Viewer/Zodu/Z<n>.zip.tiny") from its own writer code: the
// records (int32 UID, int32 length, a VTK legacy polygon-data text), packed as one compressed
// stream and enciphered with the element key. Faults write the damaged files the loader must
// refuse. Also writes a saved scene state ("Dazo") that shows some structures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace atlasgen {

struct ElementModel {
  int32_t uid = 0;
  std::string text;     // VTK legacy polygon data, ASCII
  uint32_t points = 0;  // as declared in the text
};

enum class ElementFault {
  None,
  ShortFile,       // 31 bytes
  WrongKey,        // enciphered with another key
  OverlongRecord,  // the last record declares more bytes than are left
};

// A closed box from lo to hi (12 triangles, outward faces).
ElementModel BoxModel(int32_t uid, const std::array<double, 3>& lo,
                      const std::array<double, 3>& hi);
// A closed latitude-longitude sphere of rings x segments points plus the two poles.
ElementModel SphereModel(int32_t uid, const std::array<double, 3>& centre, double radius,
                         int32_t rings, int32_t segments);
// int32 count, then the records, little-endian.
std::vector<uint8_t> ElementStream(const std::vector<ElementModel>& models);
// The stream compressed and enciphered (AES, chained) with the element key and chaining texts;
// empty when that failed.
std::vector<uint8_t> EncipheredElements(const std::vector<uint8_t>& stream,
                                        const std::string& key_text,
                                        const std::string& chaining_text);
// Writes the file with the program's current element key; false when it could not be written.
bool WriteElementFile(const std::string& path, const std::vector<ElementModel>& models,
                      ElementFault fault = ElementFault::None);
// <root><Dazo><BodyArea SliceNumber/><DrawSettings Enabled3D="1" TranslateZ3D/><VisibilityList>
// with each UID shown on both sides in the given colour, and beside "Dazo" the clip-plane form's
// state with the plane of its first row on (across x at 0.6, keeping the higher side); the 3D
// view's camera stands `view_distance` from the area's centre. False when it could not be written.
bool WriteSceneState(const std::string& path, int32_t slice_number,
                     const std::vector<int32_t>& shown_uids, double view_distance);

}  // namespace atlasgen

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

// A triangle mesh as a model text: points in slice coordinates, triangles as point indices.
ElementModel MeshModel(int32_t uid, const std::vector<std::array<double, 3>>& points,
                       const std::vector<std::array<int32_t, 3>>& triangles);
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
struct SceneObject {
  int32_t uid = 0;
  std::array<int, 3> color{};
  int alpha = 255;
};
// The 3D view's camera: its distance from the area's centre and its turns (degrees) about the body's
// long axis and towards looking from above.
struct SceneCamera {
  double distance = 0;
  double horizontalDegrees = 30;
  double verticalDegrees = 30;
};
// A row of the clip-plane form: row i cuts across axis i / 2 and keeps side i % 2 (0 the higher).
struct SceneClipPlane {
  int32_t row = 0;
  double fraction = 0.6;
};
// <root><Dazo><BodyArea SliceNumber/><DrawSettings Enabled3D="1" .../><VisibilityList> with each
// object shown on both sides in its colour, and beside "Dazo" the clip-plane form's state with the
// given row's plane on; the 3D view seen through `camera`. False when it could not be written.
bool WriteSceneState(const std::string& path, int32_t slice_number,
                     const std::vector<SceneObject>& shown, const SceneCamera& camera,
                     const SceneClipPlane& clip_plane);

}  // namespace atlasgen

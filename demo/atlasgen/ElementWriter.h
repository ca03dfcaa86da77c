// atlasgen/ElementWriter.h
// Writes a body area's element file ("Viewer/Zodu/Z<n>.zip.tiny") from its own writer code: the
// records (int32 UID, int32 length, a VTK legacy polygon-data text), packed as one compressed
// stream and enciphered with the element key. Faults write the damaged files the loader must
// refuse. Also writes a saved scene state ("Dazo") that shows some structures, with the program's
// own code for its view settings and colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "atlas/CurrentDrawSettings.h"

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
// Writes the file with the program's current element key; false when it could not be enciphered.
// A file that cannot be written is thrown as OutputNotWritten (atlasgen/OutputFile.h).
bool WriteElementFile(const std::string& path, const std::vector<ElementModel>& models,
                      ElementFault fault = ElementFault::None);
struct SceneObject {
  int32_t uid = 0;
  std::array<int, 3> color{};
  int alpha = 255;
};
// A row of the clip-plane form: row i cuts across axis i / 2 and keeps side i % 2 (0 the higher).
struct SceneClipPlane {
  int32_t row = 0;
  double fraction = 0.6;
};
// The 2D pan and zoom that a window of width x height pixels opens a scene with when the scene
// leaves them out (a third of the window, 0.75 x height / sqrt 3 pixels a unit).
void SetWindowAxialView(CurrentDrawSettings& view, int width, int height);
// The 2D zoom and pan that fit a scaleX x scaleY slice into a window of width x height pixels
// from its top-left corner, as the program fits the axial view when it lays out the scene.
void FitAxialView(CurrentDrawSettings& view, double scaleX, double scaleY, int width, int height);
// A scene as the program saves it: <Document> with who made it, when and where, holding
// <Dazo><BodyArea SliceNumber/><DrawSettings .../><VisibilityList> with each object shown on both
// sides in its colour, and beside "Dazo" the clip-plane form's state with the given row's plane
// on. Every view setting is written from `view`, so the caller sets each one the scene means to
// have (the 2D pan and zoom too: a default record leaves the axial view unpanned at one pixel a
// unit). A file that cannot be written is thrown as OutputNotWritten; true otherwise.
bool WriteSceneState(const std::string& path, int32_t slice_number,
                     const std::vector<SceneObject>& shown, const CurrentDrawSettings& view,
                     const SceneClipPlane& clip_plane);

}  // namespace atlasgen

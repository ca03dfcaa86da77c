/*
 * Builds triangle meshes as ASCII VTK text, packs them into one enciphered element file, and saves
 * the scene that shows them as XML. The box and sphere builders lay out points and triangles and
 * leave the text to the mesh builder. The file writer takes the models through a plain stream,
 * compression and cipher, each held whole in memory, so a failed stage leaves the disk untouched.
 * The axial view helpers just change the settings they are handed, so they must run before the
 * scene is saved with them.
 */
#include "atlasgen/ElementWriter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "atlas/ColorElement.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlasgen/AtlasWriter.h"
#include "atlasgen/OutputFile.h"
#include "core/AesCipher.h"
#include "core/CompressedBuffer.h"
#include "core/DataKeys.h"
#include "core/HostInfo.h"
#include "core/Paths.h"
#include "core/XmlFile.h"

namespace atlasgen {

using Point = std::array<double, 3>;
using Triangle = std::array<int32_t, 3>;

// Corner indices are zero-based and written unchecked, so each must be below points.size().
// Coordinates are narrowed to float.
ElementModel MeshModel(int32_t uid, const std::vector<Point>& points,
                       const std::vector<Triangle>& triangles) {
  std::ostringstream out;
  // Every digit of a float, so that the program reads the mesh as written: with six, points a
  // rounding apart read back as one, which its closed-mesh test then merges.
  out.precision(std::numeric_limits<float>::max_digits10);
  out << "# vtk DataFile Version 3.0\nelement " << uid << "\nASCII\nDATASET POLYDATA\nPOINTS "
      << points.size() << " float\n";
  for (const Point& p : points)
    out << static_cast<float>(p[0]) << ' ' << static_cast<float>(p[1]) << ' '
        << static_cast<float>(p[2]) << '\n';
  // The second number counts the integers that follow: four per triangle, the corner count 3 and
  // three indices, so 12 triangles give 48.
  out << "POLYGONS " << triangles.size() << ' ' << triangles.size() * 4 << '\n';
  for (const Triangle& t : triangles) out << "3 " << t[0] << ' ' << t[1] << ' ' << t[2] << '\n';
  return {uid, out.str(), static_cast<uint32_t>(points.size())};
}

ElementModel BoxModel(int32_t uid, const Point& lo, const Point& hi) {
  std::vector<Point> points;
  // The bits of i choose the corner: bit 0 picks x, bit 1 y, bit 2 z. Corner 5 (binary 101) is hi
  // x, lo y, hi z. The quads below rely on this numbering.
  for (int i = 0; i < 8; ++i)
    points.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  // Corners run counter-clockwise seen from outside, so with lo below hi on each axis the faces
  // point outwards.
  const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Triangle> triangles;
  for (const auto& q : quads)
    triangles.push_back({q[0], q[1], q[2]}), triangles.push_back({q[0], q[2], q[3]});
  return MeshModel(uid, points, triangles);
}

// Points are numbered north pole, rings from top to bottom, south pole: rings * segments + 2 in
// all. A closed surface needs at least one ring and three segments.
ElementModel SphereModel(int32_t uid, const Point& centre, double radius, int32_t rings,
                         int32_t segments) {
  std::vector<Point> points;
  points.push_back({centre[0], centre[1], centre[2] + radius});
  for (int32_t r = 1; r <= rings; ++r) {
    // Dividing by rings + 1 keeps the rings off the poles: three rings lie at 45, 90 and 135
    // degrees.
    const double polar = M_PI * r / (rings + 1);
    for (int32_t s = 0; s < segments; ++s) {
      const double around = 2 * M_PI * s / segments;
      points.push_back({centre[0] + radius * std::sin(polar) * std::cos(around),
                        centre[1] + radius * std::sin(polar) * std::sin(around),
                        centre[2] + radius * std::cos(polar)});
    }
  }
  const int32_t south = static_cast<int32_t>(points.size());
  points.push_back({centre[0], centre[1], centre[2] - radius});
  // The remainder closes each ring without a duplicate point: with 8 segments, at(2, 8) is 9, the
  // same as at(2, 0).
  auto at = [segments](int32_t ring, int32_t s) {
    return 1 + (ring - 1) * segments + (s % segments);
  };
  std::vector<Triangle> triangles;
  for (int32_t s = 0; s < segments; ++s) {
    triangles.push_back({0, at(1, s), at(1, s + 1)});
    for (int32_t r = 1; r < rings; ++r) {
      triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
      triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
    // The ring corners run the other way round than in the north cap, so that this cap faces
    // outwards too.
    triangles.push_back({south, at(rings, s + 1), at(rings, s)});
  }
  return MeshModel(uid, points, triangles);
}

// Layout: the model count, then for each model its UID, its text length and the text itself
// without a terminator, so a reader finds the next record by the length alone.
std::vector<uint8_t> ElementStream(const std::vector<ElementModel>& models) {
  std::vector<uint8_t> out;
  PutInt32(out, static_cast<int32_t>(models.size()));
  for (const ElementModel& m : models) {
    PutInt32(out, m.uid);
    PutInt32(out, static_cast<int32_t>(m.text.size()));
    out.insert(out.end(), m.text.begin(), m.text.end());
  }
  return out;
}

// Compression comes first because enciphered bytes hardly compress. An empty result means that
// either step failed.
std::vector<uint8_t> EncipheredElements(const std::vector<uint8_t>& stream,
                                        const std::string& key_text,
                                        const std::string& chaining_text) {
  std::ostringstream packed;
  if (!CompressedBuffer::Compress(stream.data(), stream.size()).Write(packed)) return {};
  const std::string bytes = packed.str();
  std::vector<uint8_t> plain(bytes.begin(), bytes.end()), enciphered;
  const AesCipher cipher(key_text, chaining_text, 1);
  if (!cipher.EncryptBuffer(plain, enciphered)) return {};
  return enciphered;
}

bool WriteElementFile(const std::string& path, const std::vector<ElementModel>& models,
                      ElementFault fault) {
  std::vector<uint8_t> stream = ElementStream(models);
  // Damaged before compression and enciphering, so both still succeed and just the record's length
  // is wrong. A 50-byte text claims 150 bytes, written low byte first.
  if (fault == ElementFault::OverlongRecord && !models.empty()) {
    // The last record's length field grows past the end of the stream.
    const size_t last_length = stream.size() - models.back().text.size() - 4;
    const int32_t longer = static_cast<int32_t>(models.back().text.size()) + 100;
    for (int i = 0; i < 4; ++i) stream[last_length + i] = static_cast<uint8_t>(longer >> (8 * i));
  }
  DataKeys keys = CurrentDataKeys();
  // Swapping between '0' and '1' guarantees a different character whatever the key starts with;
  // just this local copy changes.
  if (fault == ElementFault::WrongKey) keys.element_key[0] = keys.element_key[0] == '0' ? '1' : '0';
  std::vector<uint8_t> bytes =
      EncipheredElements(stream, ElementKeyText(keys), ElementChainingText(keys));
  if (bytes.empty()) return false;
  // 31 bytes are no whole number of AES's 16-byte blocks.
  if (fault == ElementFault::ShortFile) bytes.resize(31);
  WriteOutputFile(path, bytes);
  return true;
}

void SetWindowAxialView(CurrentDrawSettings& view, int width, int height) {
  view.TranslateX2D = static_cast<float>(width) / 3;
  view.TranslateY2D = static_cast<float>(height) / 3;
  view.Zoom2D = static_cast<float>(height * 0.75 / std::sqrt(3.0f));
}

// Takes the smaller ratio so that the whole slice fits; both scales must be above zero. The
// stretches are read from the view, so set them before the call.
void FitAxialView(CurrentDrawSettings& view, double scaleX, double scaleY, int width, int height) {
  view.Zoom2D = static_cast<float>(std::min(width / scaleX, height / scaleY));
  // The view zooms about the slice's centre c: a slice point p lands at pan + c + s (p - c).
  const double sx = (view.Zoom2DHorizontalStretch + 0.5f) * view.Zoom2D;
  const double sy = (view.Zoom2DVerticalStretch + 0.5f) * view.Zoom2D;
  // This pan cancels the shift from zooming about the centre, so slice point 0 lands at 0. With a
  // scale of 358.4 and s = 768 / 358.4, the pan is 204.8 and the far edge lands at 768.
  view.TranslateX2D = (sx - 1) * scaleX / 2;
  view.TranslateY2D = (sy - 1) * scaleY / 2;
}

bool WriteSceneState(const std::string& path, int32_t slice_number,
                     const std::vector<SceneObject>& shown, const CurrentDrawSettings& view,
                     const SceneClipPlane& clip_plane) {
  // The form the program saves a scene in; the view settings and colours by its own code.
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  // LinkEndChild hands each element to its parent, which deletes it, so nothing here is freed by
  // hand.
  auto* root = new TiXmlElement("Document");
  root->SetAttribute("CreationDateTime", FormatTime("%Y%m%d %H%M%S", Now64()));
  root->SetAttribute("CreationUserName", GetLocalUserName());
  root->SetAttribute("CreationHostName", GetLocalHostName());
  document.LinkEndChild(root);
  auto* dazo = new TiXmlElement("Dazo");
  root->LinkEndChild(dazo);
  auto* area = new TiXmlElement("BodyArea");
  area->SetAttribute("SliceNumber", slice_number);
  dazo->LinkEndChild(area);
  // SaveOrLoad serves both directions and takes its settings by non-const reference, hence the
  // copy of the const view.
  CurrentDrawSettings settings = view;
  CurrentDrawSettings::SaveOrLoad(true, settings, dazo);
  auto* list = new TiXmlElement("VisibilityList");
  for (const SceneObject& shown_object : shown) {
    auto* object = new TiXmlElement("Object");
    object->SetAttribute("UID", shown_object.uid);
    object->SetAttribute("ShowLeft", 1);
    object->SetAttribute("ShowRight", 1);
    const std::array<int, 3>& rgb = shown_object.color;
    Rgba color = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]),
                  static_cast<uint8_t>(shown_object.alpha)};
    SaveOrLoadColorElement(object, color, true);
    list->LinkEndChild(object);
  }
  dazo->LinkEndChild(list);
  // One clip plane cutting the 3D view.
  auto* clip = new TiXmlElement("ClipPlaneForm");
  auto* row = new TiXmlElement("Setting");
  row->SetAttribute("Index", clip_plane.row);
  auto* enabled = new TiXmlElement("Enabled");
  enabled->SetAttribute("Checked", 1);
  row->LinkEndChild(enabled);
  auto* fraction = new TiXmlElement("Fraction");
  char position[32];
  // Five decimals: a fraction of 0.3 is stored as 0.30000.
  std::snprintf(position, sizeof position, "%1.5f", clip_plane.fraction);
  fraction->SetAttribute("Position", position);
  row->LinkEndChild(fraction);
  clip->LinkEndChild(row);
  root->LinkEndChild(clip);
  CreateDirectoryPath(path);
  // A failed save leaves by exception, so callers never see false from here.
  if (const std::string why = SaveXmlFile(document, path); !why.empty())
    throw OutputNotWritten{path, "cannot be written: " + why};
  return true;
}

}  // namespace atlasgen

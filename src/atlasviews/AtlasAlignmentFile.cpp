#include "atlasviews/AtlasAlignmentFile.h"

#include <tinyxml.h>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/MatrixText.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/FileHelpers.h"
#include "core/ReplaceFile.h"
#include "core/SHA1.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"
#include "platform/FileSystem.h"
#include "volume/AlignmentFileNotice.h"
#include "volume/VolumeTexture.h"

namespace {

const char* const kAxisNames[3][3] = {{"TX", "TY", "TZ"}, {"RX", "RY", "RZ"}, {"SX", "SY", "SZ"}};

std::string SaveFolder() { return BaseFolder() + "/Viewer/Zodu/SaveFiles/"; }

void AddValue(TiXmlElement& parent, const char* name, const std::string& value) {
  TiXmlElement child(name);
  child.SetAttribute("Value", value);
  parent.InsertEndChild(child);
}

void AddVector(TiXmlElement& parent, const char* const (&names)[3], const double* values) {
  for (int i = 0; i < 3; ++i) AddValue(parent, names[i], DoubleToString(values[i]));
}

// A missing child, a missing attribute or text that is no number leaves the value as it was.
void ReadValue(const TiXmlElement& parent, const char* name, double& value) {
  if (const TiXmlElement* child = parent.FirstChildElement(name))
    child->QueryDoubleAttribute("Value", &value);
}

void ReadVector(const TiXmlElement& parent, const char* const (&names)[3], double* values) {
  for (int i = 0; i < 3; ++i) ReadValue(parent, names[i], values[i]);
}

void ReadVector(const TiXmlElement& parent, const char* const (&names)[3], glm::dvec3& values) {
  for (int i = 0; i < 3; ++i) ReadValue(parent, names[i], values[i]);
}

// The set's transform times rotations about x, y and z by its rotation values (degrees).
void ApplyRotationValues(VolumeTexture& set) {
  glm::dmat4 transform = set.GetTransform();
  transform = glm::rotate(transform, glm::radians(set.rotation.x), glm::dvec3(1, 0, 0));
  transform = glm::rotate(transform, glm::radians(set.rotation.y), glm::dvec3(0, 1, 0));
  transform = glm::rotate(transform, glm::radians(set.rotation.z), glm::dvec3(0, 0, 1));
  set.SetTransform(transform);
}

// "MX" of a version 2 texture: exactly 16 blank-separated parts make the transform; a part that
// is no number keeps its identity value.
void ApplyMatrixText(VolumeTexture& set, const TiXmlElement& texture) {
  const TiXmlElement* element = texture.FirstChildElement("MX");
  const char* text = element != nullptr ? element->Attribute("Value") : nullptr;
  if (text == nullptr) return;
  const std::vector<std::string> parts = Split(text, ' ');
  if (parts.size() != 16) return;
  glm::dmat4 matrix(1.0);
  for (int i = 0; i < 16; ++i)
    if (IsNumber(parts[i])) matrix[i / 4][i % 4] = ToDouble(parts[i]);
  set.SetTransform(matrix);
}

bool LoadsAsXml(TiXmlDocument& document, const std::string& path) {
  return platform::ExaminePath(path).kind == platform::PathKind::kFile &&
         LoadXmlFile(document, path);
}

}  // namespace

std::string AtlasAlignmentKey(const std::shared_ptr<VolumeTexture>& set) {
  if (!set) return "";
  const std::string name = set->GetName();
  return name.empty() ? "" : Sha1Hex(name);
}

std::string AtlasAlignmentPath(const std::string& key) {
  return SaveFolder() + "Alignment." + key + ".xml";
}

std::string OlderAtlasAlignmentPath() { return AtlasAlignmentPath(Sha1Hex("")); }

bool SaveAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set) {
  const std::string key = AtlasAlignmentKey(set);
  if (key.empty() || !set) return false;
  TiXmlDocument document;
  document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  TiXmlElement atlas("Template");
  atlas.SetAttribute("Version", 2);
  AddVector(atlas, kAxisNames[0], area.AlignTranslate);
  AddVector(atlas, kAxisNames[1], area.AlignRotate);
  AddVector(atlas, kAxisNames[2], area.AlignScale);
  AddValue(atlas, "MX", MatrixToString(area.TemplateMatrix));
  document.InsertEndChild(atlas);
  TiXmlElement scan("Texture");
  scan.SetAttribute("Version", 2);
  AddVector(scan, kAxisNames[0], &set->translation.x);
  AddVector(scan, kAxisNames[1], &set->rotation.x);
  AddVector(scan, kAxisNames[2], &set->scale.x);
  const glm::dmat4 transform = set->GetTransform();
  AddValue(scan, "MX", MatrixToString(&transform[0][0]));
  document.InsertEndChild(scan);
  TiXmlPrinter printer;
  document.Accept(&printer);
  const std::string path = AtlasAlignmentPath(key);
  const std::string problem = ReplaceFileContents(path, printer.Str());
  ReportAlignmentSave(AlignmentFileKind::kScans, path, problem);
  set->SaveAlignments();
  // A change the file could not take is still the area's alone: the next chance saves it again.
  area.AlignmentUnsaved = !problem.empty();
  return problem.empty();
}

void SaveUnsavedAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set) {
  if (area.AlignmentUnsaved) SaveAlignment(area, set);
}

void LoadAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set) {
  const std::string key = AtlasAlignmentKey(set);
  if (key.empty() || !set) return;
  // What is read now replaces whatever the area held, saved or not.
  area.AlignmentUnsaved = false;

  const std::string older_path = OlderAtlasAlignmentPath();
  if (TiXmlDocument older; LoadsAsXml(older, older_path)) {
    if (const TiXmlElement* root = older.FirstChildElement("Alignment")) {
      ReadVector(*root, kAxisNames[0], area.AlignTranslate);
      ReadVector(*root, kAxisNames[1], set->rotation);
      ReadVector(*root, kAxisNames[2], area.AlignScale);
      // The older layout kept the translation in other units: T = (E / S) T / U, U = E / |E|.
      // An axis whose scale or extent is 0 keeps its translation as read (no inf or NaN).
      const double extent[3] = {area.ScaleX, area.ScaleY, area.ScaleZ};
      const double length = area.ExtentLength();
      for (int i = 0; i < 3; ++i) {
        const double unit = length > 0 ? extent[i] / length : 0;
        if (area.AlignScale[i] != 0 && unit != 0)
          area.AlignTranslate[i] = extent[i] / area.AlignScale[i] * area.AlignTranslate[i] / unit;
      }
      ApplyRotationValues(*set);
      area.AlignTranslate[2] = -area.AlignTranslate[2];
    }
    // The older file goes only once its values are safely in the new one.
    TiXmlDocument check;
    if (SaveAlignment(area, set) && LoadsAsXml(check, AtlasAlignmentPath(key)) &&
        check.FirstChildElement("Template") != nullptr)
      platform::RemoveFile(older_path);
  }

  TiXmlDocument document;
  const std::string path = AtlasAlignmentPath(key);
  const platform::PathKind kind = platform::ExaminePath(path).kind;
  // A folder in the file's place takes no save: said now, before an alignment is made in vain.
  if (kind == platform::PathKind::kFolder)
    ReportAlignmentSave(AlignmentFileKind::kScans, path, kFolderInFilesPlace);
  if (kind != platform::PathKind::kFile) return;
  if (const std::string problem = LoadXmlFileWith(document, path, "Template"); !problem.empty()) {
    // The next save would write over it, and a saved alignment that could still be mended by hand
    // would be lost: it is moved aside first and the user is told.
    TellUnreadableAlignmentFile(AlignmentFileKind::kScans, path, problem,
                                MoveUnreadableFileAside(path));
    return;
  }
  const TiXmlElement* atlas = document.FirstChildElement("Template");
  ReadVector(*atlas, kAxisNames[0], area.AlignTranslate);
  ReadVector(*atlas, kAxisNames[1], area.AlignRotate);
  ReadVector(*atlas, kAxisNames[2], area.AlignScale);
  const TiXmlElement* scan = document.FirstChildElement("Texture");
  if (scan == nullptr) return;
  ReadVector(*scan, kAxisNames[0], set->translation);
  ReadVector(*scan, kAxisNames[1], set->rotation);
  ReadVector(*scan, kAxisNames[2], set->scale);
  const std::string version = MakeString(scan->Attribute("Version"));
  if (version == "1")
    ApplyRotationValues(*set);
  else if (version == "2")
    ApplyMatrixText(*set, *scan);
  set->LoadAlignments();
  SaveAlignment(area, set);
}

void SetOutlinedStructuresVisibility(BodyArea& area, bool left, bool right) {
  for (const auto& record : area.SliceRecords)
    for (BezierObject* outline : record->ReferenceOutlines)
      SetObjectVisibility(outline->State, true, true, left, right);
}

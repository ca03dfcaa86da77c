// The per-volume alignment file: <base>/Viewer/Zodu/SaveFiles/Alignment.<cache key>.xml, root
// "Alignment" (Version 1) with twelve elements, each with one "Value" written "%1.5f":
// TX TY TZ RX RY RZ SX SY SZ WindowMinimum WindowMaximum ScanThreshold. A file there that does
// not read as one is moved aside, with a message, before anything is written over it; a save that
// fails is told (volume/AlignmentFileNotice.h).
#include <tinyxml.h>

#include <cctype>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "core/StringHelpers.h"
#include "core/UnreadableFile.h"
#include "core/XmlFile.h"
#include "platform/FileSystem.h"
#include "volume/AlignmentFileNotice.h"
#include "volume/BasicVolumeTexture.h"

namespace {
// The stored values as (element name, field) pairs, in file order.
struct StoredValue {
  const char* element;
  double Vector3d::*axis;
  Vector3d BasicVolumeTexture::*vector;
};
constexpr StoredValue kStoredValues[] = {
    {"TX", &Vector3d::x, &BasicVolumeTexture::translation},
    {"TY", &Vector3d::y, &BasicVolumeTexture::translation},
    {"TZ", &Vector3d::z, &BasicVolumeTexture::translation},
    {"RX", &Vector3d::x, &BasicVolumeTexture::rotation},
    {"RY", &Vector3d::y, &BasicVolumeTexture::rotation},
    {"RZ", &Vector3d::z, &BasicVolumeTexture::rotation},
    {"SX", &Vector3d::x, &BasicVolumeTexture::scale},
    {"SY", &Vector3d::y, &BasicVolumeTexture::scale},
    {"SZ", &Vector3d::z, &BasicVolumeTexture::scale},
};

void AddValue(TiXmlElement& root, const char* element, double value) {
  TiXmlElement child(element);
  child.SetAttribute("Value", DoubleToString(value));
  root.InsertEndChild(child);
}

// The element's "Value" read as a leading number; false (value untouched) when the element or
// the attribute is missing or does not begin with a number.
bool ReadValue(const TiXmlElement& root, const char* element, double& value) {
  const TiXmlElement* child = root.FirstChildElement(element);
  const char* text = child != nullptr ? child->Attribute("Value") : nullptr;
  if (text == nullptr || !IsNumber(text)) {
    if (text != nullptr)
      LOG_FAILURE("BasicVolumeTexture::LoadAlignment",
                  FormatString("%s: \"%s\" is no number", element, text));
    return false;
  }
  value = ToDouble(text);
  return true;
}

// A cache key read from a cache file is outside input: only letters and digits may name a file.
bool IsSafeKey(const std::string& key) {
  for (const char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Whether the volume has an alignment file to read or write: it has a name, and its cache key can
// name a file (a key that cannot is logged against `where`).
bool HasAlignmentFile(BasicVolumeTexture& volume, const char* where) {
  if (volume.name.empty()) return false;
  if (IsSafeKey(volume.CacheKey())) return true;
  LOG_FAILURE(where, "the cache key \"" + volume.cache_key + "\" cannot name a file");
  return false;
}

// Reads the file into the document: true when it is there and reads as an alignment file. One
// there that does not would be written over by the next save, and the window and placement in it,
// which could still be mended by hand, lost: it is moved aside and the user is told.
bool ReadAlignmentFile(const std::string& path, TiXmlDocument& document) {
  if (platform::ExaminePath(path).kind != platform::PathKind::kFile) return false;
  const std::string reason = LoadXmlFileWith(document, path, "Alignment");
  if (reason.empty()) return true;
  TellUnreadableAlignmentFile(AlignmentFileKind::kVolumesOwn, path, reason,
                              MoveUnreadableFileAside(path));
  return false;
}
}  // namespace

std::string BasicVolumeTexture::AlignmentPath() const {
  return BaseFolder() + "/Viewer/Zodu/SaveFiles/Alignment." + cache_key + ".xml";
}

void BasicVolumeTexture::SaveAlignment() {
  ScopedLock lock(lock_);
  if (!HasAlignmentFile(*this, "BasicVolumeTexture::SaveAlignment")) return;
  TiXmlDocument present;
  ReadAlignmentFile(AlignmentPath(), present);  // a damaged file goes aside before the write
  TiXmlDocument document;
  document.InsertEndChild(TiXmlDeclaration("1.0", "", ""));
  TiXmlElement root("Alignment");
  root.SetAttribute("Version", 1);
  for (const StoredValue& stored : kStoredValues)
    AddValue(root, stored.element, this->*stored.vector.*stored.axis);
  AddValue(root, "WindowMinimum", GetWindowMinimum());
  AddValue(root, "WindowMaximum", GetWindowMaximum());
  AddValue(root, "ScanThreshold", scan_threshold);
  document.InsertEndChild(root);
  TiXmlPrinter printer;
  document.Accept(&printer);
  // Never half a file, even after a crash.
  ReportAlignmentSave(AlignmentFileKind::kVolumesOwn, AlignmentPath(),
                      ReplaceFileContents(AlignmentPath(), printer.Str()));
}

void BasicVolumeTexture::LoadAlignment() {
  ScopedLock lock(lock_);
  if (!HasAlignmentFile(*this, "BasicVolumeTexture::LoadAlignment")) return;
  TiXmlDocument document;
  if (!ReadAlignmentFile(AlignmentPath(), document)) return;
  const TiXmlElement* root = document.FirstChildElement("Alignment");
  for (const StoredValue& stored : kStoredValues)
    ReadValue(*root, stored.element, this->*stored.vector.*stored.axis);
  double value = 0;
  // A value that is no number is ignored (the setting keeps its value).
  if (ReadValue(*root, "WindowMinimum", value)) SetWindowMinimum(static_cast<float>(value));
  if (ReadValue(*root, "WindowMaximum", value)) SetWindowMaximum(static_cast<float>(value));
  if (ReadValue(*root, "ScanThreshold", value)) scan_threshold = static_cast<float>(value);
  SaveAlignment();
}

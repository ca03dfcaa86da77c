/*
 * Looks up a scan's settings in XML files and carries the initial window and threshold into a
 * volume. VisitBodyAreas loads the shared file, checks its root and hands matching elements to a
 * callback whose result decides whether the walk goes on; ReadSliceThicknesses is built on it.
 * Files are parsed anew on each call, and one that cannot be used leaves the volume unchanged or
 * gives an empty UID.
 */
#include "volume/ScanDescriptionFiles.h"

#include <tinyxml.h>

#include <algorithm>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"
#include "volume/BasicVolumeTexture.h"

namespace {
std::string ScansFolder() { return BaseFolder() + "/Viewer/Scans/"; }

// The attribute as single precision; fallback when it is absent or not a number.
float FloatAttribute(const TiXmlElement& element, const char* name, float fallback) {
  double value = 0;
  return element.QueryDoubleAttribute(name, &value) == TIXML_SUCCESS ? static_cast<float>(value) : fallback;
}
}  // namespace

std::string SliceThicknessesPath() { return ScansFolder() + "SliceThicknesses.xml"; }

void VisitBodyAreas(int32_t area, const std::function<bool(const TiXmlElement&)>& visit) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, SliceThicknessesPath())) return;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string(root->Value()) != "SliceThicknesses") return;
  // Areas are compared as text, so an attribute of "07" does not match area 7.
  const std::string wanted = FormatString("%ld", static_cast<long>(area));
  for (const TiXmlElement* element = root->FirstChildElement("BodyArea"); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* text = element->Attribute("Area");
    // The element belongs to the local document, so a visitor must not keep a reference to it
    // after returning.
    if (text != nullptr && wanted == text && !visit(*element)) return;
  }
}

std::string ReadSeriesInstanceUid(int32_t scan) {
  const std::string path = ScansFolder() + FormatString("%ld", static_cast<long>(scan)) + "/SeriesInstanceUID.xml";
  if (!FileExists(path)) return "";
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) return "";
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string(root->Value()) != "DicomSeries") return "";
  const std::string uid = MakeString(root->Attribute("SeriesInstanceUID"));
  Log("Series Instance UID: " + uid);
  return uid;
}

void ReadSliceThicknesses(BasicVolumeTexture& volume, int32_t scan) {
  VisitBodyAreas(scan, [&](const TiXmlElement& area) {
    const TiXmlElement* texture = area.FirstChildElement("Texture");
    // An area without a texture does not end the search; a later one with the same number may have
    // it.
    if (texture == nullptr) return true;
    const double center = FloatAttribute(*texture, "WindowCenter", 0);
    const double width = FloatAttribute(*texture, "WindowWidth", 0);
    // The window is in the volume's own value units, held to its value span: 0..1 for a scan of
    // bytes, the HU / 255 span for a CT, whose soft-tissue or lung window lies below 0.
    float low = 0, high = 1;
    volume.GetValueSpan(low, high);
    // In a span of 0..1, centre 0.9 and width 0.4 give 0.7 and 1.1, the latter held to 1. Without
    // a width both ends fall on the centre. The clamp needs low to be no greater than high.
    volume.SetWindowMinimum(static_cast<float>(std::clamp(center - width / 2, double{low}, double{high})));
    volume.SetWindowMaximum(static_cast<float>(std::clamp(center + width / 2, double{low}, double{high})));
    // The current threshold is the fallback, so a missing or unreadable attribute leaves it as it
    // was.
    volume.scan_threshold = FloatAttribute(*texture, "ScanThreshold", volume.scan_threshold);
    return false;
  });
}

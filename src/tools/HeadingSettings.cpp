/*
 * Keeps one shared table of heading settings and converts it to and from XML. The two lookups
 * answer from the table, with a default where a UID has no entry. Reading merges a file into the
 * table and writing puts out the whole table, so entries from earlier reads are written too.
 */
#include "tools/HeadingSettings.h"

#include <limits>

#include <tinyxml.h>
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"

std::map<int32_t, HeadingSetting>& HeadingSettings() {
  // Built on the first call, so it is ready whenever it is asked for; callers get a reference and
  // change the shared table itself.
  static std::map<int32_t, HeadingSetting> settings;
  return settings;
}

bool HeadingSettingEnabled(int32_t uid) {
  // Uses find because operator[] would add an entry for the missing UID, which the next write
  // would save.
  const auto found = HeadingSettings().find(uid);
  return found == HeadingSettings().end() || found->second.Enabled;
}

int32_t HeadingSettingOrder(int32_t uid) {
  const auto found = HeadingSettings().find(uid);
  return found == HeadingSettings().end() ? std::numeric_limits<int32_t>::max()
                                          : found->second.Order;
}

namespace {

std::string AttributeOf(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  // Attribute gives null for a missing attribute, and a std::string must not be built from null.
  return value != nullptr ? value : "";
}

}  // namespace

bool ReadHeadingSettingsFile(const std::string& path) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string(root->Value()) != "CustomHeaders") return false;
  const TiXmlElement* header = root->FirstChildElement("Header");
  // All checks that return false come before the first change to the table.
  if (header == nullptr) return false;
  for (const TiXmlElement* element = header; element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string uid = AttributeOf(*element, "UID");
    const std::string enabled = AttributeOf(*element, "Enabled");
    const std::string order = AttributeOf(*element, "Order");
    const std::string text = AttributeOf(*element, "Text");
    if (text.empty() || !IsInteger(uid) || !IsInteger(enabled) || !IsInteger(order)) continue;
    const int32_t key = ToInt(uid);
    // A repeated UID overwrites the earlier entry, so the last one in the file wins. Any non-zero
    // Enabled counts as on: 2 is read as true and written back as 1.
    HeadingSettings()[key] = HeadingSetting{key, text, ToInt(enabled) != 0, ToInt(order)};
  }
  return true;
}

bool WriteHeadingSettingsFile(const std::string& path) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("CustomHeaders");
  // The document takes ownership of root, and root of each header, so nothing is deleted here.
  document.LinkEndChild(root);
  for (const auto& [uid, setting] : HeadingSettings()) {
    auto* header = new TiXmlElement("Header");
    header->SetAttribute("UID", IntToString(setting.UID).c_str());
    header->SetAttribute("Enabled", setting.Enabled ? "1" : "0");
    header->SetAttribute("Order", IntToString(setting.Order).c_str());
    header->SetAttribute("Text", setting.Text.c_str());
    root->LinkEndChild(header);
  }
  // An empty string means success; otherwise it holds the reason.
  const std::string problem = SaveXmlFile(document, path);
  if (!problem.empty()) LOG_FAILURE("WriteHeadingSettingsFile", path + ": " + problem);
  return problem.empty();
}

/*
 * Builds the report's list of tabs, completing the built-in one before the file is opened so that
 * a failed read still returns a usable list.
 */
#include "tools/ReportTabs.h"

#include <tinyxml.h>

#include "atlas/DiagnosticInformation.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"

namespace {

// TinyXML returns null for an absent attribute, and a std::string must not be built from null.
std::string TabAttributeOf(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::vector<ReportTab> LoadReportTabs(const std::string& path) {
  std::vector<ReportTab> tabs(1);
  // This reference holds only until the first push_back below, which may move the vector's
  // elements; finish the built-in tab before then.
  ReportTab& all = tabs.front();
  all.Name = "All";
  all.Tooltip = "All Groups";
  for (const auto& group : DiagnosticInformation().groups) all.headers.push_back(group->Id);

  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) return tabs;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::string(root->Value()) != "Tabs") return tabs;
  for (const TiXmlElement* element = root->FirstChildElement("Tab"); element != nullptr;
       element = element->NextSiblingElement()) {
    ReportTab tab;
    tab.Name = TabAttributeOf(*element, "Name");
    tab.Tooltip = TabAttributeOf(*element, "Tooltip");
    // A tab without the attribute is not the default.
    tab.Default = ToLower(TabAttributeOf(*element, "Default")) == "true";
    for (const TiXmlElement* header = element->FirstChildElement("Header"); header != nullptr;
         header = header->NextSiblingElement()) {
      const std::string uid = TabAttributeOf(*header, "UID");
      if (IsInteger(uid)) tab.headers.push_back(ToInt(uid));
    }
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

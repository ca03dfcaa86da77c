#include "tools/ReportRegionOrder.h"

#include <algorithm>
#include <cctype>

#include "atlas/DiagnosticInformation.h"
#include "core/StringHelpers.h"
#include "tools/HeadingSettings.h"

namespace {

const char kSidePlaceholder[] = "%LeftRightUpDownSideways";

// Enabled groups first, then by heading order, then by name.
bool GroupsInOrder(const DiagnosticGroup& a, const DiagnosticGroup& b) {
  if (!HeadingSettingEnabled(a.Id)) return false;
  if (!HeadingSettingEnabled(b.Id)) return true;
  const int32_t order_a = HeadingSettingOrder(a.Id), order_b = HeadingSettingOrder(b.Id);
  if (order_a != order_b) return order_a < order_b;
  return a.Name < b.Name;
}

std::string WithFirstLetterUpper(std::string text) {
  for (char& c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
  }
  return text;
}

}  // namespace

const DiagnosticGroup& AlsoRelevantGroup() {
  static const DiagnosticGroup group{0, "These are also relevant to the selected region: "};
  return group;
}

bool ReportRegionLess(const CrossedStructure& a, const CrossedStructure& b) {
  if (a.Diagnostic == nullptr || b.Diagnostic == nullptr) return false;
  const DiagnosticGroup* group_a = a.Diagnostic->Group;
  const DiagnosticGroup* group_b = b.Diagnostic->Group;
  if (group_a == nullptr) return false;
  if (group_b == nullptr) return true;
  if (group_a == group_b) return a.Diagnostic->Name < b.Diagnostic->Name;
  return GroupsInOrder(*group_a, *group_b);
}

bool ReportGroupLess(const DiagnosticGroup* a, const DiagnosticGroup* b) {
  return GroupsInOrder(*a, *b);
}

bool DiagnosticLinkLess(const std::string& a, const std::string& b) { return a < b; }

void SortReportRegions(std::vector<CrossedStructure>& regions) {
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [](const CrossedStructure& region) {
                                 return region.Diagnostic != nullptr &&
                                        region.Diagnostic->Flag == 1;
                               }),
                regions.end());
  std::stable_sort(regions.begin(), regions.end(), ReportRegionLess);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    for (std::size_t j = i + 1; j < regions.size();) {
      CrossedStructure& first = regions[i];
      const CrossedStructure& later = regions[j];
      const bool same_record = first.Diagnostic != nullptr && first.Diagnostic == later.Diagnostic;
      const bool same_name =
          first.Diagnostic == nullptr && later.Diagnostic == nullptr && first.Name == later.Name;
      if (same_record) first.Sides |= later.Sides;
      if (same_record || same_name)
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
      else
        ++j;
    }
  }
  std::stable_sort(regions.begin(), regions.end(), ReportRegionLess);
}

std::vector<std::string> ReportLinkTexts(const CrossedStructure& region) {
  const std::string& name = region.Name;
  if (region.Sides == 3 && name.find(kSidePlaceholder) != std::string::npos)
    return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "right")),
            WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "left"))};
  if (region.Sides == 1) return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "right"))};
  if (region.Sides == 2) return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "left"))};
  return {WithFirstLetterUpper(name)};
}

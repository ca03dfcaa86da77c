/*
 * Gives the report's regions and groups a repeatable order and turns each region into its link
 * lines. SortReportRegions filters, sorts and merges the list using ReportRegionLess, which
 * compares RegionRank first and then, for regions with groups, GroupsInOrder. ReportGroupLess
 * applies that same group rule, so headings and regions agree. Sides works as a bit set, 1 for
 * right and 2 for left: merging combines the bits, and ReportLinkTexts reads them to choose the
 * wording.
 */
#include "tools/ReportRegionOrder.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "atlas/DiagnosticInformation.h"
#include "core/StringHelpers.h"
#include "tools/HeadingSettings.h"

namespace {

const char kSidePlaceholder[] = "%LeftRightUpDownSideways";

// Enabled groups first, then by heading order, then by name, then by UID: two groups are never
// left unordered, so the headings (and the orders written back for them) do not depend on the
// order the regions came in.
bool GroupsInOrder(const DiagnosticGroup& a, const DiagnosticGroup& b) {
  // The settings are looked up at every comparison, so they must not change while a sort is
  // running.
  const bool enabled_a = HeadingSettingEnabled(a.Id), enabled_b = HeadingSettingEnabled(b.Id);
  if (enabled_a != enabled_b) return enabled_a;
  const int32_t order_a = HeadingSettingOrder(a.Id), order_b = HeadingSettingOrder(b.Id);
  return std::tie(order_a, a.Name, a.Id) < std::tie(order_b, b.Name, b.Id);
}

// Regions with a group come first, then those with a record but no group, then those without a
// record.
int RegionRank(const CrossedStructure& region) {
  if (region.Diagnostic == nullptr) return 2;
  return region.Diagnostic->Group == nullptr ? 1 : 0;
}

// Leading characters that are not letters are skipped, so "(left) arm" becomes "(Left) arm"; text
// without a letter comes back unchanged.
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
  const int rank_a = RegionRank(a), rank_b = RegionRank(b);
  if (rank_a != rank_b) return rank_a < rank_b;
  if (rank_a == 0) {
    const DiagnosticGroup& group_a = *a.Diagnostic->Group;
    const DiagnosticGroup& group_b = *b.Diagnostic->Group;
    if (GroupsInOrder(group_a, group_b)) return true;
    // When neither group precedes the other they are equal in every key, and the records decide.
    if (GroupsInOrder(group_b, group_a)) return false;
  }
  // Both ranks are equal here, so a rank below 2 guarantees that both records exist.
  if (rank_a < 2) {
    const DiagnosticEntry& record_a = *a.Diagnostic;
    const DiagnosticEntry& record_b = *b.Diagnostic;
    if (record_a.Name != record_b.Name) return record_a.Name < record_b.Name;
    if (record_a.Uid != record_b.Uid) return record_a.Uid < record_b.Uid;
  }
  return std::tie(a.Name, a.Uid) < std::tie(b.Name, b.Uid);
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
  // This order decides which region of a mergeable set survives, since the merge keeps the
  // earliest one with its name.
  std::stable_sort(regions.begin(), regions.end(), ReportRegionLess);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    for (std::size_t j = i + 1; j < regions.size();) {
      CrossedStructure& first = regions[i];
      const CrossedStructure& later = regions[j];
      const bool same_record = first.Diagnostic != nullptr && first.Diagnostic == later.Diagnostic;
      const bool same_name =
          first.Diagnostic == nullptr && later.Diagnostic == nullptr && first.Name == later.Name;
      // Merged regions keep every side either of them covered.
      if (same_record || same_name) first.Sides |= later.Sides;
      // After an erase the next region has moved into position j, so j advances only when nothing
      // was removed.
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
  // With both sides, "%LeftRightUpDownSideways kidney" gives "Right kidney" and "Left kidney". A
  // name without the placeholder falls through to the single text at the end, so it is not listed
  // twice.
  if (region.Sides == 3 && name.find(kSidePlaceholder) != std::string::npos)
    return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "right")),
            WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "left"))};
  if (region.Sides == 1) return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "right"))};
  if (region.Sides == 2) return {WithFirstLetterUpper(ReplaceAll(name, kSidePlaceholder, "left"))};
  return {WithFirstLetterUpper(name)};
}

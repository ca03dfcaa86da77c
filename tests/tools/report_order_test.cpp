// How the report orders and merges regions: records of kind 1 dropped, the two sides of one
// structure merged into one region, same-named regions without a record merged, the order of
// groups from the heading settings (disabled last, then by order, then by name), and the link
// texts of each side.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReportFixture.h"
#include "tools/ReportRegionOrder.h"

namespace {

class ReportOrderTest : public ReportFixture {
 protected:
  static std::vector<std::string> Summary(const std::vector<CrossedStructure>& regions) {
    std::vector<std::string> lines;
    for (const CrossedStructure& r : regions)
      lines.push_back(r.Name + "/" + std::to_string(r.Sides));
    return lines;
  }
};

TEST_F(ReportOrderTest, MergesSidesOfOneStructureAndDropsKindOne) {
  std::vector<CrossedStructure> regions = {
      Region(&aorta_, 1, "aorta"),  Region(&kidney_, 1, "kidney"), Region(nullptr, 2, "fat", 7),
      Region(&skipped_, 3, "skip"), Region(&liver_, 2, "liver"),   Region(&kidney_, 2, "kidney"),
      Region(nullptr, 1, "fat", 8), Region(nullptr, 1, "other", 9)};
  SortReportRegions(regions);
  // Regions without a record are not ordered against the others, so only what survives counts
  // here (the headings sort their groups and lines themselves); the first "fat" is kept as it was.
  std::vector<std::string> summary = Summary(regions);
  std::sort(summary.begin(), summary.end());
  EXPECT_EQ(summary,
            (std::vector<std::string>{"aorta/1", "fat/2", "kidney/3", "liver/2", "other/1"}));
}

TEST_F(ReportOrderTest, GroupsFollowTheHeadingSettings) {
  struct Case {
    std::vector<HeadingSetting> settings;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{}, {"Nerves", "Organs", "Vessels"}},  // no entries: all last, by name
      {{{2, "Vessels", true, 0}, {1, "Organs", true, 100}}, {"Vessels", "Organs", "Nerves"}},
      {{{2, "Vessels", false, 0}, {1, "Organs", true, 100}}, {"Organs", "Nerves", "Vessels"}},
      {{{1, "Organs", true, 5}, {3, "Nerves", true, 5}}, {"Nerves", "Organs", "Vessels"}},
  };
  for (const Case& c : cases) {
    HeadingSettings().clear();
    for (const HeadingSetting& s : c.settings) HeadingSettings()[s.UID] = s;
    std::vector<const DiagnosticGroup*> groups = {&vessels_, &organs_, &nerves_};
    std::sort(groups.begin(), groups.end(), ReportGroupLess);
    std::vector<std::string> names;
    for (const DiagnosticGroup* g : groups) names.push_back(g->Name);
    EXPECT_EQ(names, c.expected) << "with " << c.settings.size() << " settings";

    std::vector<CrossedStructure> regions = {Region(&vagus_, 1, "v"), Region(&aorta_, 1, "a"),
                                             Region(&liver_, 1, "l")};
    SortReportRegions(regions);
    std::vector<std::string> region_groups;
    for (const CrossedStructure& r : regions) region_groups.push_back(r.Diagnostic->Group->Name);
    EXPECT_EQ(region_groups, c.expected);
  }
}

TEST_F(ReportOrderTest, LinkTextsNameTheSidesAndStartUpperCase) {
  struct Case {
    std::string name;
    int32_t sides;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"%LeftRightUpDownSideways kidney", 1, {"Right kidney"}},
      {"%LeftRightUpDownSideways kidney", 2, {"Left kidney"}},
      {"%LeftRightUpDownSideways kidney", 3, {"Right kidney", "Left kidney"}},
      {"  3rd %LeftRightUpDownSideways rib", 3, {"  3Rd right rib", "  3Rd left rib"}},
      {"aorta", 3, {"Aorta"}},
      {"%LeftRightUpDownSideways lobe", 0, {"%LeftRightUpDownSideways lobe"}},
      {"", 1, {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportLinkTexts(Region(nullptr, c.sides, c.name, 5)), c.expected)
        << c.name << " sides " << c.sides;
}

}  // namespace

// How the report orders and merges regions: records of kind 1 dropped, the two sides of one
// structure merged into one region, same-named regions without a record merged, the order of
// groups from the heading settings (disabled last, then by order, then by name), and the link
// texts of each side.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
  // Only what survives counts here (the order has a test of its own); the two "fat" regions
  // become one that keeps both sides.
  std::vector<std::string> summary = Summary(regions);
  std::sort(summary.begin(), summary.end());
  EXPECT_EQ(summary,
            (std::vector<std::string>{"aorta/1", "fat/3", "kidney/3", "liver/2", "other/1"}));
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

// Regions without a record compared equal to every region, so the order (and which of two
// merged regions survived) followed the input order; now every input order gives one result.
TEST_F(ReportOrderTest, TheOrderIsTheSameWhateverOrderTheRegionsCameIn) {
  HeadingSettings()[1] = {1, "Organs", true, 100};
  HeadingSettings()[2] = {2, "Vessels", false, 50};
  HeadingSettings()[3] = {3, "Nerves", false, 0};
  // Two more groups named like the first, without settings: they tie on everything but the UID.
  const DiagnosticGroup organs5{5, "Organs"}, organs4{4, "Organs"};
  const DiagnosticEntry spleen5 = Entry(1105, organs5, "Spleen");
  const DiagnosticEntry spleen4 = Entry(1104, organs4, "Spleen");
  const DiagnosticEntry twin = Entry(1106, organs_, "Liver");  // a second record named Liver
  DiagnosticEntry lone = Entry(1107, organs_, "Lone");
  lone.Group = nullptr;  // a record outside every group
  const std::vector<CrossedStructure> regions = {
      Region(&liver_, 1, "liver"),  Region(&liver_, 2, "liver"),   Region(&kidney_, 1, "kidney"),
      Region(&twin, 2, "liver"),    Region(&aorta_, 1, "aorta"),   Region(&vagus_, 3, "vagus"),
      Region(&skipped_, 3, "s"),    Region(&spleen5, 1, "s5"),     Region(&spleen4, 1, "s4"),
      Region(&lone, 2, "lone"),     Region(nullptr, 2, "fat", 8),  Region(nullptr, 1, "fat", 7),
      Region(nullptr, 1, "Fat", 6), Region(nullptr, 2, "other", 9)};
  const std::vector<std::string> expected = {
      "kidney/1/1002", "liver/3/1001", "liver/2/1106",  // Organs, order 100, by record name and UID
      "s4/1/1104",     "s5/1/1105",                     // "Organs" without settings, by UID
      "vagus/3/1004",  "aorta/1/1003",                  // disabled, by their orders 0 and 50
      "lone/2/1107",                                    // a record without a group
      "Fat/1/6",       "fat/3/7",      "other/2/9"};    // no record: by name, then UID
  std::mt19937 shuffle(41);
  for (int run = 0; run < 100; ++run) {
    std::vector<CrossedStructure> shuffled = regions;
    std::shuffle(shuffled.begin(), shuffled.end(), shuffle);
    SortReportRegions(shuffled);
    std::vector<std::string> order;
    for (const CrossedStructure& r : shuffled)
      order.push_back(r.Name + "/" + std::to_string(r.Sides) + "/" + std::to_string(r.Uid));
    ASSERT_EQ(order, expected) << "run " << run;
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

// The search box over the demo patient's structure-name table (the chest atlas the demo data
// holds): every structure is found by its name and by each of its synonyms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureNames.h"
#include "gui/Form.h"
#include "gui/ScopedMonoFonts.h"
#include "support/RecordingSceneActions.h"
#include "support/ScopedGuiState.h"
#include "tools/SearchBox.h"

namespace demo_structure_search_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Every organ of the demo chest is a structure of its own.
constexpr size_t kDemoStructures = 15;

class DemoStructureSearchTest : public testing::Test {
 protected:
  DemoStructureSearchTest() {
    ObjectStateRegistry::Reset();
    StructureNames() = StructureNameTable();
    LoadStructureNames(std::string(VEXA_CHEST_DEMO_DATA) + "/Viewer/Zodu/snames2.tss");
    bar_.AddChild(&box_);
    box_.SetActions(&actions_);
  }
  ~DemoStructureSearchTest() override {
    bar_.RemoveChild(&box_);
    StructureNames() = StructureNameTable();
    ObjectStateRegistry::Reset();
  }

  // The UIDs of the drop-down list's rows after typing `text` into the emptied box.
  std::vector<int32_t> RowsFor(const std::string& text) {
    while (!box_.GetText().empty()) box_.OnKey(8);
    for (char c : text) box_.OnKey(static_cast<unsigned char>(c));
    box_.OnUpdate();
    std::vector<int32_t> uids;
    for (const SearchResult& row : box_.Results) uids.push_back(row.Entry->Uid);
    return uids;
  }

  ScopedMonoFonts fonts_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  Form bar_{&root_, "Bar", 0, 0, 600, 40, false};
  SearchBox box_{&bar_, "Searchbox", 7, 60, 100};
  RecordingSceneActions actions_;
};

// The chest atlas's name table flagged every second entry only as made from an outline, and the
// search skips unflagged entries: 8 of the 15 organs were never found. Now every one is.
TEST_F(DemoStructureSearchTest, EveryStructureIsFoundByItsNameAndEachSynonym) {
  const auto& entries = StructureNames().entries;
  ASSERT_EQ(entries.size(), kDemoStructures);
  for (const auto& entry : entries) {
    std::vector<std::string> names = {entry->Name};
    names.insert(names.end(), entry->AlternativeNames.begin(), entry->AlternativeNames.end());
    for (const std::string& name : names) {
      const std::vector<int32_t> rows = RowsFor(name);
      EXPECT_NE(std::find(rows.begin(), rows.end(), entry->Uid), rows.end())
          << entry->Name << " is not listed when typing \"" << name << "\"";
    }
  }
}

}  // namespace

}  // namespace demo_structure_search_test

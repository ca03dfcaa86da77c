// The atlas tables: their framing and records as the writer makes them, the rules each loader
// applies, and refusal of counts and lengths that do not fit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "atlas/AvoidanceStructures.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureColors.h"
#include "atlas/StructureLayers.h"
#include "atlas/StructureNames.h"
#include "atlas/TumorList.h"
#include "atlasgen/AtlasWriter.h"
#include "support/TempFolder.h"

namespace {

using atlasgen::PutInt32;
using atlasgen::PutString;
using Bytes = std::vector<uint8_t>;

std::istringstream Scrambled(const Bytes& body, const Bytes& tail = {}) {
  Bytes bytes = atlasgen::Scrambled(body);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

Bytes Ints(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values) PutInt32(out, v);
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AtlasTables, TheAvoidanceListStopsAtZero) {
  auto in = Scrambled(Ints({7, 8, 0, 9}));
  EXPECT_EQ(ParseAvoidanceStructures(in, "avoid"), (std::set<int32_t>{7, 8}));
  auto cut = Scrambled(Ints({7}) + Bytes{1, 2});  // a UID cut short ends the list
  EXPECT_EQ(ParseAvoidanceStructures(cut, "avoid"), (std::set<int32_t>{7}));
}

TEST(AtlasTables, ADuplicateColourKeepsTheFirstInTheMapAndBothInTheList) {
  auto in = Scrambled(Ints({0, 0, 2, 5}) + Bytes{1, 2, 3, 4} + Ints({5}) + Bytes{9, 9, 9, 9});
  StructureColorTable table;
  ASSERT_TRUE(ParseStructureColors(in, "colors", table));
  EXPECT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.byUid.at(5).Color, (Rgba{1, 2, 3, 4}));
}

// Counts and lengths are checked against the bytes left; a refused table keeps nothing.
TEST(AtlasTables, CountsAndLengthsThatDoNotFitRefuseTheTable) {
  StructureColorTable colors;
  auto negative = Scrambled(Ints({0, 0, -1}));
  EXPECT_FALSE(ParseStructureColors(negative, "colors", colors));
  auto overlong = Scrambled(Ints({0, 0, 3, 5}) + Bytes{1, 2, 3, 4});
  EXPECT_FALSE(ParseStructureColors(overlong, "colors", colors));

  StructureNameTable names;
  Bytes long_name = Ints({0, 0, 1, 42}) + Bytes{0};
  PutInt32(long_name, 1000);  // stored bytes far beyond the file
  PutInt32(long_name, 3);
  auto bad_name = Scrambled(long_name + Bytes{'a', 'b', 'c'});
  EXPECT_FALSE(ParseStructureNames(bad_name, "names", names));
  EXPECT_TRUE(names.entries.empty());

  std::vector<std::shared_ptr<TumorRecord>> tumors;
  auto bad_tumors = Scrambled(Ints({-2}));
  EXPECT_FALSE(ParseTumorList(bad_tumors, "tumors", tumors));
}

TEST(AtlasTables, LayerPairsAreStoredPlainAndCreateTheirStates) {
  ObjectStateRegistry::Reset();
  TempFolder folder;
  atlasgen::WriteTable(folder / "L.tss", Ints({0, 0, 2}), Ints({77, 3, 78, 1}));
  LoadLayers(folder / "L.tss");
  EXPECT_EQ(ObjectStateRegistry::StateCount(), 2);
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(77)->Layer, 3);
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(78)->Layer, 1);
  ObjectStateRegistry::Reset();
}

TEST(AtlasTables, NamesAreReadOnceAndBoundAgainOnEveryCall) {
  ObjectStateRegistry::Reset();
  TempFolder folder;
  Bytes body = Ints({0, 0, 1, 55}) + Bytes{1};
  PutString(body, "Left kidney");
  PutString(body, "kidney");
  PutInt32(body, 1);
  PutString(body, "Ren");
  atlasgen::WriteTable(folder / "snames2.tss", body);
  LoadStructureNames(folder / "snames2.tss");
  ASSERT_EQ(StructureNames().entries.size(), 1u);
  EXPECT_EQ(LookupStructureName(55), "Left kidney");
  EXPECT_EQ(LookupStructureSearchName(55), "kidney");
  EXPECT_EQ(LookupStructureName(56), "");
  EXPECT_EQ(StructureNames().entries[0]->AlternativeNames, std::vector<std::string>{"Ren"});
  ObjectStateRegistry::Reset();
  std::ofstream(folder / "snames2.tss", std::ios::trunc) << "damaged";  // not read again
  LoadStructureNames(folder / "snames2.tss");
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(55)->NameEntry, StructureNames().entries[0].get());
  StructureNames() = StructureNameTable();
  ObjectStateRegistry::Reset();
}

TEST(AtlasTables, DiagnosticEntriesLinkTheirGroupsAndLists) {
  Bytes body = Ints({1, 4});
  PutString(body, "Bones");
  body = body + Ints({1, 60}) + Bytes{0} + Ints({4});
  PutString(body, "Femur");
  body = body + Ints({1, 60, 2, 61, 62}) + Ints({0});
  DiagnosticTables tables;
  auto in = Scrambled(body);
  ASSERT_TRUE(ParseDiagnosticInformation(in, "diag", tables));
  const DiagnosticEntry* femur = tables.entriesByUid.at(60);
  ASSERT_NE(femur->Group, nullptr);
  EXPECT_EQ(femur->Group->Name, "Bones");
  ASSERT_NE(femur->FirstLinks, nullptr);
  EXPECT_EQ(femur->FirstLinks->Uids, (std::vector<int32_t>{61, 62}));
  EXPECT_EQ(femur->SecondLinks, nullptr);
}

TEST(AtlasTables, ATumourRecordReadsEveryField) {
  Bytes body = Ints({1}) + Bytes{1, 0} + Ints({5});
  for (const char* text : {"Lung", "Adenocarcinoma", "2", "0"}) PutString(body, text);
  body = body + Ints({11, 12}) + Bytes{1, 0} + Ints({1}) + Bytes{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::shared_ptr<TumorRecord>> list;
  auto in = Scrambled(body);
  ASSERT_TRUE(ParseTumorList(in, "tumors", list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->bodyArea, 5);
  EXPECT_EQ(list[0]->cellType, "Adenocarcinoma");
  EXPECT_EQ(list[0]->secondValue, 12);
  EXPECT_EQ(list[0]->pairs.size(), 8u);
}

}  // namespace

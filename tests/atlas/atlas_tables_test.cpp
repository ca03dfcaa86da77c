// The atlas tables: their framing and records as the writer makes them, the rules each loader
// applies, refusal of damaged counts and lengths, and the records a cut table keeps.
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
#include "core/log_capture.h"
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

bool Logged(const LogCapture& log, const std::string& text) {
  for (const std::string& line : log.Messages())
    if (line.find(text) != std::string::npos) return true;
  return false;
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

// Damage that is not a cut (a negative count, a text longer than its stored bytes) refuses the
// table: a refused table keeps nothing.
TEST(AtlasTables, DamagedCountsAndLengthsRefuseTheTable) {
  StructureColorTable colors;
  auto negative = Scrambled(Ints({0, 0, -1}));
  EXPECT_FALSE(ParseStructureColors(negative, "colors", colors));

  StructureNameTable names;
  Bytes bad_length = Ints({0, 0, 2, 42}) + Bytes{0};
  PutString(bad_length, "Heart");
  PutString(bad_length, "heart");
  bad_length = bad_length + Ints({0, 43}) + Bytes{0};
  PutInt32(bad_length, 3);
  PutInt32(bad_length, 9);  // a text of 9 bytes in 3 stored
  auto bad_name = Scrambled(bad_length + Bytes{'a', 'b', 'c'});
  EXPECT_FALSE(ParseStructureNames(bad_name, "names", names));
  EXPECT_TRUE(names.entries.empty());

  std::vector<std::shared_ptr<TumorRecord>> tumors;
  auto bad_tumors = Scrambled(Ints({-2}));
  EXPECT_FALSE(ParseTumorList(bad_tumors, "tumors", tumors));
}

// A table that ends before its count (or inside a record) was refused whole, so one lost byte
// at the end emptied it; now the whole records before the cut are kept and the cut is logged.
TEST(AtlasTables, ACutTableKeepsTheWholeRecordsBeforeTheCut) {
  LogCapture log;
  const Bytes colour = Ints({5}) + Bytes{1, 2, 3, 4};
  // colours: count 3, one whole record, the second cut inside its colour
  auto colors_in = Scrambled(Ints({0, 0, 3}) + colour + Ints({6}) + Bytes{9, 9});
  StructureColorTable colors;
  EXPECT_TRUE(ParseStructureColors(colors_in, "colors", colors));
  EXPECT_EQ(colors.records.size(), 1u);
  EXPECT_EQ(colors.byUid.at(5).Color, (Rgba{1, 2, 3, 4}));
  EXPECT_TRUE(Logged(log, "colors: record 1: the file is cut short there; the 1 whole records"));

  // names: a count of 2^31 - 1 over one whole entry and a second cut inside its name
  Bytes names_body = Ints({0, 0, 0x7fffffff, 42}) + Bytes{0};
  PutString(names_body, "Heart");
  PutString(names_body, "heart");
  names_body = names_body + Ints({0, 43}) + Bytes{0};
  PutInt32(names_body, 40);
  PutInt32(names_body, 40);
  auto names_in = Scrambled(names_body + Bytes{'L', 'u'});
  StructureNameTable names;
  EXPECT_TRUE(ParseStructureNames(names_in, "names", names));
  ASSERT_EQ(names.entries.size(), 1u);
  EXPECT_EQ(names.byUid.at(42)->Name, "Heart");
  EXPECT_TRUE(Logged(log, "names: entry 1: the file is cut short there"));

  // layer pairs (stored plain after the scrambled count): the last pair loses its layer
  auto layers_in = Scrambled(Ints({0, 0, 3}), Ints({77, 3, 78, 1, 79}));
  std::vector<std::pair<int32_t, int32_t>> pairs;
  EXPECT_TRUE(ParseLayers(layers_in, "L.tss", pairs));
  EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{77, 3}, {78, 1}}));
  EXPECT_TRUE(Logged(log, "L.tss: pair 2: the file is cut short there"));

  // diagnostic information: the groups stand when the entry section is cut
  Bytes diag = Ints({1, 4});
  PutString(diag, "Bones");
  diag = diag + Ints({2, 60}) + Bytes{0};
  auto diag_in = Scrambled(diag);
  DiagnosticTables tables;
  EXPECT_TRUE(ParseDiagnosticInformation(diag_in, "diag", tables));
  EXPECT_EQ(tables.groups.size(), 1u);
  EXPECT_TRUE(tables.entries.empty());

  // tumours: a pair count far beyond the file is a cut, not a block of gigabytes
  Bytes tumor = Ints({2}) + Bytes{1, 0} + Ints({5});
  for (const char* text : {"Lung", "A", "2", "0"}) PutString(tumor, text);
  tumor = tumor + Ints({11, 12}) + Bytes{1, 0} + Ints({0});
  Bytes second = Bytes{1, 0} + Ints({6});
  for (const char* text : {"Liver", "B", "1", "0"}) PutString(second, text);
  second = second + Ints({13, 14}) + Bytes{0, 0} + Ints({0x10000000});
  std::vector<std::shared_ptr<TumorRecord>> tumors;
  auto tumors_in = Scrambled(tumor + second);
  EXPECT_TRUE(ParseTumorList(tumors_in, "tumors", tumors));
  ASSERT_EQ(tumors.size(), 1u);
  EXPECT_EQ(tumors[0]->siteName, "Lung");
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

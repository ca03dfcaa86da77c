// The structure search's matching: the type-ahead rows (prefix rows first, sorted by main name,
// then the partial candidates when the prefix rows leave room), the walk's limit, and the results
// page's absolute, close and partial lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/StructureMatches.h"
#include "tools/StructureNameFixture.h"

namespace {

std::vector<std::string> Texts(const std::vector<SearchResult>& rows) {
  std::vector<std::string> texts;
  for (const SearchResult& row : rows) texts.push_back(SearchResultText(row));
  return texts;
}

const std::vector<NameRow> kLobes = {
    {1, true, "Lobe of liver", {}},
    {2, true, "Upper lobe", {}},
    {3, false, "Lobar bronchus", {}},  // not searchable
    {4, true, "lobule", {}},
    {5, true, "Vermis", {"Lobus medius", "Lobe x"}},  // the first synonym decides
    {6, true, "Cerebellum", {"Anterior lobe"}},       // a partial found through a synonym
    {7, true, "Ablobate", {}},
    {8, true, "Heart", {"Cor"}},
    {9, true, "LOBE (caudate)", {}},
};

TEST(TypeAheadMatches, PrefixRowsComeFirstSortedThenThePartialOnes) {
  const StructureNameTable table = MakeNameTable(kLobes);
  EXPECT_EQ(Texts(FindTypeAheadMatches(table, "lob", 28)),
            (std::vector<std::string>{"LOBE (caudate)", "Lobe of liver", "lobule",
                                      "Vermis aka Lobus medius", "Ablobate", "Cerebellum",
                                      "Upper lobe"}));
  EXPECT_EQ(Texts(FindTypeAheadMatches(table, "LOB", 28)),
            Texts(FindTypeAheadMatches(table, "lob", 28)))
      << "case plays no part";
  EXPECT_EQ(Texts(FindTypeAheadMatches(table, "lobe ", 28)),
            (std::vector<std::string>{"LOBE (caudate)", "Lobe of liver", "Vermis aka Lobe x"}))
      << "the trailing blank is searched too; the first synonym holding the text decides";
  EXPECT_TRUE(FindTypeAheadMatches(table, "kidney", 28).empty());
  EXPECT_TRUE(FindTypeAheadMatches(table, "bar", 28).empty())
      << "the unsearchable entry is never found";
}

// The walk stops once it holds more than twice as many prefix rows as can be shown; with the
// visible rows filled, no partial row is listed. With no visible row at all the walk stops at the
// first prefix row, and a text with partial candidates only finds nothing.
TEST(TypeAheadMatches, TheVisibleRowLimitBoundsTheWalk) {
  std::vector<NameRow> rows = {{100, true, "A lung", {}}};
  for (int32_t i = 0; i < 10; ++i)
    rows.push_back({200 + i, true, "Lung " + std::to_string(9 - i), {}});
  const StructureNameTable table = MakeNameTable(rows);

  const struct {
    int32_t maxRows;
    size_t rows;
    bool partialListed;
  } cases[] = {{20, 11, true}, {10, 10, false}, {3, 7, false}, {1, 3, false}, {0, 1, false}};
  for (const auto& c : cases) {
    const std::vector<SearchResult> found = FindTypeAheadMatches(table, "lung", c.maxRows);
    ASSERT_EQ(found.size(), c.rows) << c.maxRows;
    EXPECT_EQ(found.back().Entry->Uid == 100, c.partialListed) << c.maxRows;
  }
  // Stopped after 7 prefix rows (more than 2 x 3): the last three lungs in the table were never
  // seen.
  EXPECT_EQ(Texts(FindTypeAheadMatches(table, "lung", 3)).front(), "Lung 3");
  EXPECT_TRUE(FindTypeAheadMatches(table, "ung", 0).empty());
}

TEST(TypeAheadMatches, VisibleRowLimitIsTheLinesThatFitMinusFive) {
  EXPECT_EQ(VisibleRowLimit(600, 18), 28);
  EXPECT_EQ(VisibleRowLimit(107, 18), 0);
  EXPECT_EQ(VisibleRowLimit(90, 18), 0);
  EXPECT_EQ(VisibleRowLimit(600, 0), 0);
}

// Words "left lobe": every word and one at the start -> absolute; every word, none at the start ->
// close; some words -> partial; a name without a word falls back to its first synonym holding one.
TEST(ResultsPage, SortsTheEntriesIntoAbsoluteCloseAndPartialMatches) {
  const StructureNameTable table = MakeNameTable({
      {10, true, "Left lobe of liver", {}},
      {11, true, "Upper left lobe", {}},
      {12, true, "Left atrium", {}},
      {13, true, "Caudate", {"Cor", "Lobe (left)", "Left"}},
      {14, true, "Heart", {}},
      {15, false, "Left lobe hidden", {}},
  });
  EXPECT_EQ(StructureResultsPage(table, "Left Lobe"),
            "Your search for Left Lobe returned the follow results: \n\n"
            "\n\n<HR>\n\nAbsolute matches: \n"
            "\t<{10, Left lobe of liver}>\n"
            "\t<{13, Caudate aka Lobe (left)}>\n"
            "\n\n<HR>\n\nClose matches: \n"
            "\t<{11, Upper left lobe}>\n"
            "\n\n<HR>\n\nPartial matches: \n"
            "\t<{12, Left atrium}>\n");
  EXPECT_EQ(StructureResultsPage(table, "spleen"),
            "Your search for spleen returned the follow results: \n\n");
  EXPECT_EQ(StructureResultsPage(table, ""),
            "Your search for  returned the follow results: \n\n"
            "\n\n<HR>\n\nClose matches: \n"
            "\t<{10, Left lobe of liver}>\n\t<{11, Upper left lobe}>\n\t<{12, Left atrium}>\n"
            "\t<{13, Caudate}>\n\t<{14, Heart}>\n")
      << "no word: every searchable structure is a close match";
  EXPECT_NE(StructureResultsPage(table, "heart ").find("Absolute matches: \n\t<{14, Heart}>"),
            std::string::npos)
      << "the trailing blank gives no word";
}

}  // namespace

// tools/StructureMatches.h
// Finding structures by name in the structure-name table (atlas/StructureNames.h): the type-ahead
// rows of the search box's drop-down list and the results page that Enter shows in the text
// viewer. Only entries whose flag is set (searchable) are ever found. Matching is a plain
// substring search after lower-casing query and names byte by byte; nothing is trimmed.
//
// Type-ahead rows (FindTypeAheadMatches), table walked in file order:
//   the main name contains the query   at 0: prefix row            elsewhere: partial candidate
//   else the first synonym holding it  at 0: prefix row (synonym)  elsewhere: partial candidate
//   the walk stops once there are more than 2 x maxRows prefix rows
//   rows = prefix rows sorted by name, then (only with fewer than maxRows prefix rows) the partial
//   candidates by their main name alone, sorted among themselves.
// Results page (StructureResultsPage), the text split into words at every blank:
//   every word in the name: absolute when a word starts it, else close; some words: partial;
//   none: the first synonym holding a word decides the same way and is shown after " aka ".
//   No word at all: every entry is a close match. The lists keep table order.
//
// Pure functions of their arguments; GUI thread (the table is only read).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atlas/StructureNames.h"

// One row of the drop-down list or one line of the results page.
struct SearchResult {
  int32_t SynonymIndex = -1;   // -1: the main name matched; else the index into AlternativeNames
  NameEntry* Entry = nullptr;  // not owned: the table's entry
};

// The row's text: the main name, with " aka " and the synonym for a synonym row.
std::string SearchResultText(const SearchResult& result);
// The order of rows: the lower-cased main names compared as bytes (synonyms play no part).
bool SearchResultNameLess(const SearchResult& a, const SearchResult& b);
// How many rows the drop-down list shows in a window `clientHeight` high: the lines that fit
// minus 5, never below 0.
int32_t VisibleRowLimit(int32_t clientHeight, int32_t lineHeight);

// The drop-down rows for `query` (see the table above).
std::vector<SearchResult> FindTypeAheadMatches(const StructureNameTable& table,
                                               const std::string& query, int32_t maxRows);

// The results page's header for the text as typed.
std::string ResultsPageHeader(const std::string& text);
// The whole page in the text viewer's markup: the header, then per non-empty list (absolute,
// close, partial) a rule, its heading and one structure link per entry. The typed text and the
// names are escaped (EscapePageText): they show as they are.
std::string StructureResultsPage(const StructureNameTable& table, const std::string& text);

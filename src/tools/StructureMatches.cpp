#include "tools/StructureMatches.h"

#include <algorithm>

#include "core/StringHelpers.h"
#include "tools/TextPageMarkup.h"

namespace {

bool Searchable(const NameEntry& entry) { return entry.Flag != 0; }

// Where the query sits in a name after lower-casing it; npos when it does not.
std::string::size_type FindIn(const std::string& name, const std::string& lowerQuery) {
  return ToLower(name).find(lowerQuery);
}

// ---- Results page ------------------------------------------------------------------------------

enum class Grade { None, Partial, Close, Absolute };

// How well the words match one name: every word found (absolute when one starts the name, else
// close), some of them (partial) or none. An empty word is found at position 0.
Grade GradeName(const std::string& name, const std::vector<std::string>& words) {
  const std::string lower = ToLower(name);
  size_t found = 0;
  std::string::size_type first = std::string::npos;
  for (const std::string& word : words) {
    const std::string::size_type at = lower.find(word);
    if (at == std::string::npos) continue;
    ++found;
    first = std::min(first, at);
  }
  if (found == 0) return Grade::None;
  if (found < words.size()) return Grade::Partial;
  return first == 0 ? Grade::Absolute : Grade::Close;
}

// The entry's grade and the row it is listed with: its main name, else the first synonym that
// holds a word.
Grade GradeEntry(NameEntry& entry, const std::vector<std::string>& words, SearchResult& row) {
  row = {-1, &entry};
  if (words.empty()) return Grade::Close;
  const Grade byName = GradeName(entry.Name, words);
  if (byName != Grade::None) return byName;
  for (size_t i = 0; i < entry.AlternativeNames.size(); ++i) {
    const Grade bySynonym = GradeName(entry.AlternativeNames[i], words);
    if (bySynonym == Grade::None) continue;
    row.SynonymIndex = static_cast<int32_t>(i);
    return bySynonym;
  }
  return Grade::None;
}

void AppendList(std::string& page, const char* heading, const std::vector<SearchResult>& rows) {
  if (rows.empty()) return;
  page += "\n\n<HR>\n\n";
  page += heading;
  for (const SearchResult& row : rows)
    page += "\t<{" + IntToString(row.Entry->Uid) + ", " + EscapePageText(SearchResultText(row)) +
            "}>\n";
}

}  // namespace

std::string SearchResultText(const SearchResult& result) {
  const NameEntry& entry = *result.Entry;
  if (result.SynonymIndex < 0 ||
      static_cast<size_t>(result.SynonymIndex) >= entry.AlternativeNames.size())
    return entry.Name;
  return entry.Name + " aka " + entry.AlternativeNames[result.SynonymIndex];
}

bool SearchResultNameLess(const SearchResult& a, const SearchResult& b) {
  return ToLower(a.Entry->Name) < ToLower(b.Entry->Name);
}

int32_t VisibleRowLimit(int32_t clientHeight, int32_t lineHeight) {
  if (lineHeight <= 0) return 0;
  return std::max(clientHeight / lineHeight - 5, 0);
}

std::vector<SearchResult> FindTypeAheadMatches(const StructureNameTable& table,
                                               const std::string& query, int32_t maxRows) {
  const std::string lowerQuery = ToLower(query);
  const size_t limit = static_cast<size_t>(std::max(maxRows, 0));
  std::vector<SearchResult> rows;
  std::vector<SearchResult> partial;
  for (const auto& owned : table.entries) {
    NameEntry& entry = *owned;
    if (!Searchable(entry)) continue;
    const std::string::size_type inName = FindIn(entry.Name, lowerQuery);
    if (inName == 0) {
      rows.push_back({-1, &entry});
    } else if (inName != std::string::npos) {
      partial.push_back({-1, &entry});
    } else {
      for (size_t i = 0; i < entry.AlternativeNames.size(); ++i) {
        const std::string::size_type inSynonym = FindIn(entry.AlternativeNames[i], lowerQuery);
        if (inSynonym == std::string::npos) continue;
        // A partial candidate found through a synonym is listed by its main name alone.
        if (inSynonym == 0)
          rows.push_back({static_cast<int32_t>(i), &entry});
        else
          partial.push_back({-1, &entry});
        break;
      }
    }
    if (rows.size() > 2 * limit) break;
  }
  std::stable_sort(rows.begin(), rows.end(), SearchResultNameLess);
  if (rows.size() < limit) {
    const auto firstPartial = rows.insert(rows.end(), partial.begin(), partial.end());
    std::stable_sort(firstPartial, rows.end(), SearchResultNameLess);
  }
  return rows;
}

std::string ResultsPageHeader(const std::string& text) {
  return "Your search for " + text + " returned the follow results: \n\n";
}

std::string StructureResultsPage(const StructureNameTable& table, const std::string& text) {
  const std::vector<std::string> words = Split(ToLower(text), ' ');
  std::vector<SearchResult> absolute, close, partial;
  for (const auto& owned : table.entries) {
    if (!Searchable(*owned)) continue;
    SearchResult row;
    switch (GradeEntry(*owned, words, row)) {
      case Grade::Absolute: absolute.push_back(row); break;
      case Grade::Close: close.push_back(row); break;
      case Grade::Partial: partial.push_back(row); break;
      case Grade::None: break;
    }
  }
  // The typed text and the names show as they are; markup in them makes no link or picture.
  std::string page = ResultsPageHeader(EscapePageText(text));
  AppendList(page, "Absolute matches: \n", absolute);
  AppendList(page, "Close matches: \n", close);
  AppendList(page, "Partial matches: \n", partial);
  return page;
}

/*
 * Checks the text of one mesh model and returns its point count. CheckModelText pulls words in
 * order from a Words object: the format, the POINTS section, then the cell sections, whose point
 * indexes must lie below the point count. A problem is thrown as Broken with the caller's prefix.
 * For a format other than ASCII it stops after the point count and leaves the summary unchecked.
 */
#include "atlasdump/ModelText.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "atlasdump/ByteCursor.h"

namespace atlasdump {
namespace {

// Whitespace-separated words of the text after its two header lines (version and title).
class Words {
 public:
  Words(const std::string& text, const std::string& where) : in_(text), where_(where) {
    std::string line;
    // Both lines are dropped unread, so a title containing "ASCII" or "POINTS" is not taken for a
    // keyword.
    std::getline(in_, line);
    std::getline(in_, line);
  }
  bool Next(std::string& word) {
    // A word put back is served first. There is one slot, and empty means none is waiting.
    if (!pending_.empty()) return word = std::move(pending_), pending_.clear(), true;
    return static_cast<bool>(in_ >> word);
  }
  void PutBack(std::string word) { pending_ = std::move(word); }
  std::string Must(const std::string& what) {
    std::string word;
    if (!Next(word)) Fail(what + ": the text ends");
    return word;
  }
  double Number(const std::string& what) {
    const std::string word = Must(what);
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be consumed: "12x" is refused although strtod reads 12 from it.
    if (end == word.c_str() || *end != '\0') Fail(what + ": \"" + word + "\" is not a number");
    return value;
  }
  uint64_t Count(const std::string& what) {
    const double value = Number(what);
    // Written as a negated comparison so that NaN is refused too. The upper bound is the largest
    // 32-bit value.
    if (!(value >= 0) || value != std::floor(value) || value > 4294967295.0)
      Fail(what + ": " + std::to_string(value) + " is not a count");
    return static_cast<uint64_t>(value);
  }
  [[noreturn]] void Fail(const std::string& problem) const {
    throw Broken(where_ + ": " + problem);
  }

 private:
  std::istringstream in_;
  // A reference, so the caller's string must outlive this object.
  const std::string& where_;
  std::string pending_;
};

void CheckIndex(Words& words, const std::string& what, uint64_t points) {
  const double index = words.Number(what);
  // With 8 points, 0 to 7 pass; NaN fails the comparison and is refused.
  if (!(index >= 0 && index < static_cast<double>(points)))
    words.Fail(what + ": point index " + std::to_string(static_cast<long long>(index)) +
               " is not below the point count " + std::to_string(points));
}

// One cell section after its keyword: "n size", then n cells "k i1 .. ik", or the OFFSETS and
// CONNECTIVITY arrays of the newer layout.
void CheckCells(Words& words, const std::string& kind, uint64_t points) {
  const uint64_t count = words.Count(kind + " count"), size = words.Count(kind + " size");
  const std::string word = words.Must(kind);
  if (word == "OFFSETS") {
    words.Must(kind + " offsets type");
    for (uint64_t i = 0; i < count; ++i) words.Number(kind + " offset " + std::to_string(i));
    if (words.Must(kind + " connectivity") != "CONNECTIVITY")
      words.Fail(kind + ": no CONNECTIVITY after the offsets");
    words.Must(kind + " connectivity type");
    for (uint64_t i = 0; i < size; ++i)
      CheckIndex(words, kind + " connectivity entry " + std::to_string(i), points);
    return;
  }
  // In the older layout this word is already the first cell's length, so it goes back for the loop
  // to read.
  words.PutBack(word);
  for (uint64_t cell = 0; cell < count; ++cell) {
    const std::string what = kind + " cell " + std::to_string(cell);
    // A cell "3 0 1 2" gives k = 3 and then three indexes to check.
    for (uint64_t k = words.Count(what); k > 0; --k) CheckIndex(words, what, points);
  }
}

}  // namespace

ModelSummary CheckModelText(const std::string& text, const std::string& where) {
  Words words(text, where);
  ModelSummary summary;
  std::string word;
  // If neither word occurs, this uses up the text and the missing POINTS section is reported
  // below.
  while (words.Next(word) && word != "ASCII" && word != "BINARY") {
  }
  const bool ascii = word == "ASCII";
  while (words.Next(word) && word != "POINTS") {
  }
  if (word != "POINTS") words.Fail("no POINTS section");
  summary.points = static_cast<uint32_t>(words.Count("POINTS count"));
  if (!ascii) return summary;
  words.Must("POINTS type");
  // Three numbers per point: i = 7 is "point 2 y".
  for (uint64_t i = 0; i < uint64_t{summary.points} * 3; ++i) {
    const std::string what = "point " + std::to_string(i / 3) + " " + "xyz"[i % 3];
    if (std::isnan(words.Number(what))) words.Fail(what + " is NaN");
  }
  // Point and cell data between and after the cell sections are passed over.
  while (words.Next(word))
    if (word == "VERTICES" || word == "LINES" || word == "POLYGONS" || word == "TRIANGLE_STRIPS")
      CheckCells(words, word, summary.points);
  // Set only here, after every check has passed.
  summary.checked = true;
  return summary;
}

}  // namespace atlasdump

/*
 * Parses VTK's legacy polygon-data text with one cursor and fills the mesh only once the whole
 * text has been accepted. ReadLegacyPolyData makes a new Reader for each call; Reader::Read takes
 * the header, then dispatches on section keywords until the words run out. Counts are checked
 * against the bytes left before storage is sized from them, and the value readers then consume the
 * data, binary or text. Points, normals and cells wait in members, because cells may come before
 * the points they refer to. A failure stores its reason through Fail and travels up the calls as
 * false.
 */
#include "atlas/LegacyPolyDataReader.h"

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kHeader = "# vtk DataFile Version";

// A value type as the legacy format names it; `bytes` 0 is the packed bit type.
struct ValueType {
  std::string_view name;
  int bytes;
  bool floating;
};

// Type compares a lower-cased word with these names, so an entry must be in lower case to be
// found. The byte counts set how far the cursor moves over a binary value, whatever size the
// platform gives the C++ type of that name.
constexpr ValueType kValueTypes[] = {
    {"bit", 0, false},           {"unsigned_char", 1, false},  {"char", 1, false},
    {"signed_char", 1, false},   {"short", 2, false},          {"unsigned_short", 2, false},
    {"int", 4, false},           {"unsigned_int", 4, false},   {"long", 8, false},
    {"unsigned_long", 8, false}, {"vtkidtype", 8, false},      {"vtktypeint32", 4, false},
    {"vtktypeuint32", 4, false}, {"vtktypeint64", 8, false},   {"vtktypeuint64", 8, false},
    {"float", 4, true},          {"double", 8, true},
};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// Changes ASCII letters only and keeps the length, which Read relies on when it steps back over a
// METADATA keyword.
std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string Count(uint64_t n) { return std::to_string(n); }

// One cell section as read: VTK's offsets and connectivity, point ids not yet checked.
struct Cells {
  explicit Cells(const char* section) : name(section) {}
  const char* name;
  // Set as soon as the section starts, so a second one is refused even if the first had no cells.
  // It also decides whether Read gives the mesh a cell array of this kind.
  bool present = false;
  // Holds one entry more than the cells read: cell i owns connectivity from offsets[i] up to
  // offsets[i + 1]. The starting 0 keeps that true for an empty section.
  std::vector<vtkIdType> offsets{0};
  std::vector<vtkIdType> connectivity;
};

// Serves one text only, as the members gather results across sections and are not reset. The text
// is not copied, so it must outlive the reader and the views that Word and Line return.
class Reader {
 public:
  Reader(const char* text, size_t length) : at_(text), end_(text + length) {}

  bool Read(vtkPolyData* mesh);
  const std::string& Reason() const { return reason_; }

 private:
  // Returns false so that a caller can report and leave in one statement.
  bool Fail(std::string why) {
    reason_ = std::move(why);
    return false;
  }
  size_t Left() const { return static_cast<size_t>(end_ - at_); }
  // The next blank-separated word; empty at the end of the text.
  std::string_view Word();
  // The rest of the current line, its end of line taken.
  std::string_view Line();
  bool Integer(int64_t& value, const std::string& what);
  // Integer for plain decimal digits without the word copy; any other word goes to Integer.
  bool QuickInteger(int64_t& value, const std::string& what);
  // A count that the bytes left could hold, `each` values of `bytes` each (at least one byte a
  // value in text).
  bool CountFits(int64_t count, int64_t each, int bytes, const std::string& what);
  // Before binary data: the rest of the line that declared it.
  bool BinaryStart(const std::string& what);
  bool Type(const ValueType*& type, const std::string& what);

  template <typename Value>
  bool FloatValues(Value* out, size_t count, const ValueType& type, const std::string& what);
  bool IntegerValues(std::vector<int64_t>& out, size_t count, const ValueType& type,
                     const std::string& what);
  bool SkipValues(uint64_t count, const ValueType& type, const std::string& what);
  // Finite coordinates or normal components as a float or double array of three components.
  bool Triples(vtkSmartPointer<vtkDataArray>& array, int64_t count, const std::string& what);

  bool Points();
  bool CellSection(Cells& cells);
  bool LegacyCells(Cells& cells, int64_t cell_count, int64_t size);
  bool OffsetCells(Cells& cells, int64_t offset_count, int64_t id_count);
  bool Attribute(const std::string& keyword, bool of_points, int64_t tuples);
  bool Field(const std::string& where);
  void SkipMetadata();
  bool CheckIds(const Cells& cells);

  const char* at_;
  const char* end_;
  std::string reason_;
  // Affects values only; keywords, names and counts are text in both formats.
  bool binary_ = false;
  // The major number alone: "5.1" is kept as 5. It stays 0 when no number can be read, which
  // selects the count-prefixed cell layout.
  int version_ = 0;
  vtkSmartPointer<vtkDataArray> points_;
  // Stays 0 until POINTS is read, so a POINT_DATA section ahead of it passes only with a count of
  // 0.
  int64_t point_count_ = 0;
  vtkSmartPointer<vtkDataArray> normals_;
  std::string normals_name_;
  Cells vertices_{"VERTICES"}, lines_{"LINES"}, polygons_{"POLYGONS"}, strips_{"TRIANGLE_STRIPS"};
};

// Leaves the blank behind the word unread. BinaryStart depends on this: the line end after a type
// name must still be there when binary values follow.
std::string_view Reader::Word() {
  while (at_ < end_ && IsSpace(*at_)) ++at_;
  const char* start = at_;
  while (at_ < end_ && !IsSpace(*at_)) ++at_;
  return {start, static_cast<size_t>(at_ - start)};
}

std::string_view Reader::Line() {
  if (at_ == end_) return {};
  const char* start = at_;
  const char* stop = static_cast<const char*>(std::memchr(at_, '\n', Left()));
  at_ = stop != nullptr ? stop + 1 : end_;
  const char* last = stop != nullptr ? stop : end_;
  // Drops the carriage return of a Windows line end, so both kinds of text give the same line.
  if (last > start && last[-1] == '\r') --last;
  return {start, static_cast<size_t>(last - start)};
}

bool Reader::Integer(int64_t& value, const std::string& what) {
  std::string_view word = Word();
  if (word.empty()) return Fail(what + ": text ends where a number was expected");
  // from_chars takes a minus sign but no plus, so the plus is dropped here. A lone plus stays and
  // is refused.
  if (word.size() > 1 && word[0] == '+') word.remove_prefix(1);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Both tests are needed: from_chars stops at the first foreign character, so "12x" gives 12
  // without an error and only the end pointer shows the rest.
  if (error != std::errc() || end != word.data() + word.size())
    return Fail(what + ": \"" + std::string(word.substr(0, 32)) + "\" is not an integer");
  return true;
}

// Works on its own pointer and moves the cursor only on success, so Integer can read the same word
// again from its start and either accept it, as with "+7", or give the reason for refusing it.
bool Reader::QuickInteger(int64_t& value, const std::string& what) {
  const char* p = at_;
  while (p < end_ && IsSpace(*p)) ++p;
  const bool negative = p < end_ && *p == '-';
  if (negative) ++p;
  const char* digits = p;
  uint64_t magnitude = 0;
  // Eighteen digits stay below 10^18, well within int64_t, so no overflow test is needed. A
  // nineteenth digit ends the loop on a non-blank and sends the word to Integer. Characters below
  // '0' wrap to large unsigned numbers and fail the same comparison.
  while (p < end_ && p - digits < 18 && static_cast<unsigned>(*p - '0') < 10)
    magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == digits || (p < end_ && !IsSpace(*p))) return Integer(value, what);
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  at_ = p;
  return true;
}

// Has to pass before storage is sized from a count. For 1000 points of three floats, total is
// 3000: binary needs 12000 bytes, while text needs at least 3000 characters.
bool Reader::CountFits(int64_t count, int64_t each, int bytes, const std::string& what) {
  if (count < 0) return Fail(what + ": negative count " + std::to_string(count));
  // Bounded before multiplying: no section holds more values than the bits left.
  const uint64_t left = Left();
  // An `each` of 0 counts as 1, which keeps the division below valid when a field array declares
  // no components.
  const uint64_t per = static_cast<uint64_t>(std::max<int64_t>(each, 1));
  // With 100 bytes left and 3 values per entry the limit is 800 / 3 = 266 entries, so the product
  // below cannot wrap around.
  if (static_cast<uint64_t>(count) > left * 8 / per)
    return Fail(what + " declares " + std::to_string(count) + " entries, " + Count(left) + " bytes left");
  const uint64_t total = static_cast<uint64_t>(count) * per;
  // In text each value takes at least one character; a bit takes an eighth of a byte.
  const uint64_t needed = !binary_ ? total : bytes == 0 ? (total + 7) / 8 : total * static_cast<uint64_t>(bytes);
  if (needed > left)
    return Fail(what + " declares " + Count(total) + " values, " + Count(left) + " bytes left");
  return true;
}

// Finds the data by the one line end and not by skipping blanks, since the first data byte may
// itself have the value of a blank.
bool Reader::BinaryStart(const std::string& what) {
  if (at_ == end_) return Fail(what + ": text ends before the binary values");
  const char* stop = static_cast<const char*>(std::memchr(at_, '\n', Left()));
  if (stop == nullptr) return Fail(what + ": no line end before the binary values");
  at_ = stop + 1;
  return true;
}

bool Reader::Type(const ValueType*& type, const std::string& what) {
  const std::string name = Lower(Word());
  for (const ValueType& known : kValueTypes)
    if (known.name == name) {
      type = &known;
      return true;
    }
  return Fail(what + ": unknown value type \"" + name.substr(0, 32) + "\"");
}

// Builds the number from its high byte down, which gives the same result on any host: 00 00 01 02
// becomes 258. The uint8_t cast stops a byte of 0x80 or more from spreading its sign over the
// higher bits.
template <typename Unsigned>
Unsigned BigEndian(const char* bytes) {
  Unsigned value = 0;
  for (size_t i = 0; i < sizeof(Unsigned); ++i)
    value = static_cast<Unsigned>(value << 8 | static_cast<uint8_t>(bytes[i]));
  return value;
}

template <typename Value>
bool Reader::FloatValues(Value* out, size_t count, const ValueType& type, const std::string& what) {
  if (!type.floating) return Fail(what + ": values of type " + std::string(type.name) + ", expected float or double");
  if (binary_) {
    // No data line is looked for when there are no values, so an empty section may end the text
    // without a line end.
    if (count == 0) return true;
    if (!BinaryStart(what)) return false;
    // Tested again although CountFits has passed, because BinaryStart has since used up the rest
    // of the declaring line.
    if (Left() < count * static_cast<size_t>(type.bytes))
      return Fail(what + ": " + Count(count) + " values, " + Count(Left()) + " bytes left");
    for (size_t i = 0; i < count; ++i, at_ += type.bytes) {
      if (type.bytes == 4) {
        const uint32_t bits = BigEndian<uint32_t>(at_);
        float value;
        // Copies the bits, since C++ does not allow reading an integer through a float pointer.
        std::memcpy(&value, &bits, 4);
        out[i] = static_cast<Value>(value);
      } else {
        const uint64_t bits = BigEndian<uint64_t>(at_);
        double value;
        std::memcpy(&value, &bits, 8);
        out[i] = static_cast<Value>(value);
      }
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      std::string_view word = Word();
      if (word.empty()) return Fail(what + ": text ends where a number was expected");
      if (word.size() > 1 && word[0] == '+') word.remove_prefix(1);
      // Parsed straight into Value, so a number too large for a float array is an error here and
      // does not turn into infinity.
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out[i]);
      if (word.empty() || error != std::errc() || end != word.data() + word.size())
        return Fail(what + ": value " + Count(i) + " \"" + std::string(word.substr(0, 32)) + "\" is not a number");
    }
  }
  // Needed for both formats: from_chars accepts words such as "nan" and "inf", and binary bits can
  // encode them too.
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(out[i])) return Fail(what + ": value " + Count(i) + " is not finite");
  return true;
}

bool Reader::IntegerValues(std::vector<int64_t>& out, size_t count, const ValueType& type,
                           const std::string& what) {
  if (type.floating || type.bytes == 0)
    return Fail(what + ": values of type " + std::string(type.name) + ", expected integers");
  // Sized before a value is read, so callers must have bounded the count with CountFits.
  out.resize(count);
  if (!binary_) {
    for (int64_t& value : out)
      if (!QuickInteger(value, what)) return false;
    return true;
  }
  if (count == 0) return true;
  if (!BinaryStart(what)) return false;
  if (Left() < count * static_cast<size_t>(type.bytes))
    return Fail(what + ": " + Count(count) + " values, " + Count(Left()) + " bytes left");
  for (int64_t& value : out) {
    switch (type.bytes) {
      case 1: value = static_cast<int8_t>(*at_); break;
      case 2: value = static_cast<int16_t>(BigEndian<uint16_t>(at_)); break;
      case 4: value = static_cast<int32_t>(BigEndian<uint32_t>(at_)); break;
      default: value = static_cast<int64_t>(BigEndian<uint64_t>(at_)); break;
    }
    at_ += type.bytes;
  }
  return true;
}

// Binary values are jumped over by size alone. Text values have to be parsed one by one to find
// where they end; double serves integer and floating types alike, as the value is thrown away.
bool Reader::SkipValues(uint64_t count, const ValueType& type, const std::string& what) {
  if (binary_) {
    if (count == 0) return true;
    if (!BinaryStart(what)) return false;
    // Packed bits are rounded up to whole bytes: 10 bits take (10 + 7) / 8 = 2.
    const uint64_t bytes = type.bytes == 0 ? (count + 7) / 8 : count * static_cast<uint64_t>(type.bytes);
    if (bytes > Left()) return Fail(what + ": " + Count(count) + " values, " + Count(Left()) + " bytes left");
    at_ += bytes;
    return true;
  }
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view word = Word();
    double value = 0;
    if (word.size() > 1 && word[0] == '+') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
      return Fail(what + ": value " + Count(i) + " \"" + std::string(word.substr(0, 32)) + "\" is not a number");
  }
  return true;
}

// The declared type picks the array, so doubles keep their precision. Integer types fall through
// to the float branch, where FloatValues refuses them.
bool Reader::Triples(vtkSmartPointer<vtkDataArray>& array, int64_t count, const std::string& what) {
  const ValueType* type = nullptr;
  // Type must come first, as CountFits needs the byte size it finds; both come before either array
  // is allocated.
  if (!Type(type, what) || !CountFits(count, 3, type->bytes, what)) return false;
  const size_t values = static_cast<size_t>(count) * 3;
  if (type->bytes == 8 && type->floating) {
    auto doubles = vtkSmartPointer<vtkDoubleArray>::New();
    doubles->SetNumberOfComponents(3);
    doubles->SetNumberOfTuples(count);
    array = doubles;
    return FloatValues(doubles->GetPointer(0), values, *type, what);
  }
  auto floats = vtkSmartPointer<vtkFloatArray>::New();
  floats->SetNumberOfComponents(3);
  floats->SetNumberOfTuples(count);
  array = floats;
  return FloatValues(floats->GetPointer(0), values, *type, what);
}

bool Reader::Points() {
  // Triples sets points_ even for zero points, so a null pointer means that no POINTS section has
  // been met.
  if (points_ != nullptr) return Fail("POINTS: a second POINTS section");
  return Integer(point_count_, "POINTS count") && Triples(points_, point_count_, "POINTS");
}

bool Reader::CellSection(Cells& cells) {
  const std::string name = cells.name;
  if (cells.present) return Fail(name + ": a second " + name + " section");
  cells.present = true;
  int64_t first = 0, second = 0;
  if (!Integer(first, name + " count") || !Integer(second, name + " size")) return false;
  // The two numbers differ in meaning: cells and total values before version 5, offsets and point
  // ids from 5 on. Two triangles are declared as 2 and 8 in the first layout, as 3 and 6 in the
  // second.
  return version_ >= 5 ? OffsetCells(cells, first, second) : LegacyCells(cells, first, second);
}

// Each cell is a point count followed by that many ids. The 8 values 3 0 1 2 3 0 2 3 give the
// connectivity 0 1 2 0 2 3 and the offsets 0 3 6.
bool Reader::LegacyCells(Cells& cells, int64_t cell_count, int64_t size) {
  const std::string name = cells.name;
  if (!CountFits(size, 1, 4, name) || !CountFits(cell_count, 1, 0, name)) return false;
  // A cell takes at least its own count value. The test also keeps the subtraction in the second
  // reserve below from wrapping around.
  if (cell_count > size) return Fail(name + ": " + std::to_string(cell_count) + " cells cannot fit in " + std::to_string(size) + " values");
  // Binary values are taken all at once; text is parsed as the cells are walked.
  std::vector<int64_t> values;
  static const ValueType kInt32 = {"int", 4, false};
  if (binary_ && !IntegerValues(values, static_cast<size_t>(size), kInt32, name)) return false;
  size_t taken = 0;
  // Counts the values taken in both formats, so the limits in the loop below work the same for
  // binary and text.
  const auto next = [&](int64_t& value) {
    if (binary_) {
      value = values[taken++];
      return true;
    }
    ++taken;
    return QuickInteger(value, name);
  };
  const auto total = static_cast<size_t>(size);
  cells.offsets.reserve(static_cast<size_t>(cell_count) + 1);
  cells.connectivity.reserve(total - static_cast<size_t>(cell_count));
  for (int64_t cell = 0; cell < cell_count; ++cell) {
    if (taken == total)
      return Fail(name + ": cell " + std::to_string(cell) + " starts after the " + std::to_string(size) + " values");
    int64_t points = 0;
    if (!next(points)) return false;
    // With 8 values and 1 taken, a cell may declare at most 7 points. This bound is also what
    // keeps the binary lookups inside `values`.
    if (points < 0 || static_cast<uint64_t>(points) > total - taken)
      return Fail(name + ": cell " + std::to_string(cell) + " declares " + std::to_string(points) + " points, " +
                  Count(total - taken) + " values left");
    for (int64_t i = 0; i < points; ++i) {
      int64_t id = 0;
      if (!next(id)) return false;
      cells.connectivity.push_back(static_cast<vtkIdType>(id));
    }
    cells.offsets.push_back(static_cast<vtkIdType>(cells.connectivity.size()));
  }
  // Values left over mean that the declared size and the cells disagree; in text they would
  // otherwise be read as section keywords.
  if (taken != total) return Fail(name + ": size " + std::to_string(size) + ", the cells take " + Count(taken));
  return true;
}

bool Reader::OffsetCells(Cells& cells, int64_t offset_count, int64_t id_count) {
  const std::string name = cells.name;
  const ValueType* type = nullptr;
  std::vector<int64_t> offsets, ids;
  if (Lower(Word()) != "offsets") return Fail(name + ": OFFSETS expected");
  if (!Type(type, name + " OFFSETS") || !CountFits(offset_count, 1, type->bytes, name + " OFFSETS") ||
      !IntegerValues(offsets, static_cast<size_t>(offset_count), *type, name + " OFFSETS"))
    return false;
  SkipMetadata();
  if (Lower(Word()) != "connectivity") return Fail(name + ": CONNECTIVITY expected");
  if (!Type(type, name + " CONNECTIVITY") || !CountFits(id_count, 1, type->bytes, name + " CONNECTIVITY") ||
      !IntegerValues(ids, static_cast<size_t>(id_count), *type, name + " CONNECTIVITY"))
    return false;
  // Together with the loop below this puts the offsets between 0 and id_count, so a cell's range
  // lies inside the ids. An empty list of offsets is accepted only when there are no ids.
  if (offsets.empty() ? id_count != 0 : offsets.front() != 0 || offsets.back() != id_count)
    return Fail(name + ": offsets do not run from 0 to the " + std::to_string(id_count) + " ids");
  for (size_t i = 1; i < offsets.size(); ++i)
    if (offsets[i] < offsets[i - 1]) return Fail(name + ": offset " + Count(i) + " runs backwards");
  // An empty list leaves the starting 0 in place, so there is still one offset more than cells.
  if (!offsets.empty()) cells.offsets.assign(offsets.begin(), offsets.end());
  cells.connectivity.assign(ids.begin(), ids.end());
  return true;
}

bool Reader::Field(const std::string& where) {
  Word();  // the field's name
  int64_t arrays = 0;
  if (!Integer(arrays, where + " FIELD array count") || !CountFits(arrays, 1, 0, where + " FIELD")) return false;
  for (int64_t i = 0; i < arrays; ++i) {
    const std::string what = where + " FIELD array " + std::to_string(i);
    Word();  // the array's name
    int64_t components = 0, array_tuples = 0;
    const ValueType* type = nullptr;
    // The components are checked first, so they are not negative when they bound the tuples; after
    // both checks the product passed to SkipValues cannot overflow. Binary data of 100 tuples with
    // 3 doubles needs 2400 bytes.
    if (!Integer(components, what + " components") || !Integer(array_tuples, what + " tuples") ||
        !Type(type, what) || !CountFits(components, 1, 0, what) ||
        !CountFits(array_tuples, components, type->bytes, what) ||
        !SkipValues(static_cast<uint64_t>(array_tuples * components), *type, what))
      return false;
    SkipMetadata();
  }
  return true;
}

// Learns a type and a component count from the section's own words, then passes over the data;
// point normals alone are kept. `tuples` is a copy, so the size read for a lookup table leaves the
// section's count unchanged.
bool Reader::Attribute(const std::string& keyword, bool of_points, int64_t tuples) {
  const std::string where = of_points ? "POINT_DATA" : "CELL_DATA";
  const std::string what = where + " " + Lower(keyword);
  // Field reads its own name, so this has to come before the name is taken.
  if (keyword == "field") return Field(where);
  const std::string name(Word());
  if (name.empty()) return Fail(what + ": text ends before the name");
  int64_t components = 1;
  const ValueType* type = nullptr;
  static const ValueType kFloat = {"float", 4, true}, kByte = {"unsigned_char", 1, false};
  // Cell normals fail this test and are passed over together with the vectors below.
  if (keyword == "normals" && of_points) {
    if (normals_ != nullptr) return Fail(what + ": a second NORMALS section");
    normals_name_ = name;
    if (!Triples(normals_, tuples, what)) return false;
    SkipMetadata();
    return true;
  }
  if (keyword == "scalars") {
    if (!Type(type, what)) return false;
    std::string word = Lower(Word());
    // Takes both "float LOOKUP_TABLE default", which leaves one component, and "float 3
    // LOOKUP_TABLE default".
    if (word != "lookup_table") {
      // The word before LOOKUP_TABLE, when there is one, counts the components.
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), components);
      if (error != std::errc() || end != word.data() + word.size() || components < 1 || components > 4)
        return Fail(what + ": \"" + word.substr(0, 32) + "\" is neither LOOKUP_TABLE nor a component count");
      word = Lower(Word());
    }
    if (word != "lookup_table") return Fail(what + ": LOOKUP_TABLE expected");
    Word();  // the table's name
  } else if (keyword == "color_scalars") {
    if (!Integer(components, what + " components")) return false;
    // This section names no type, so the format decides: a byte per component in binary, decimal
    // numbers in text.
    type = binary_ ? &kByte : &kFloat;
  } else if (keyword == "lookup_table") {
    if (!Integer(tuples, what + " size")) return false;
    components = 4;
    type = binary_ ? &kByte : &kFloat;
  } else if (keyword == "vectors" || keyword == "normals") {
    components = 3;
    if (!Type(type, what)) return false;
  } else if (keyword == "tensors") {
    components = 9;
    if (!Type(type, what)) return false;
  } else if (keyword == "texture_coordinates") {
    if (!Integer(components, what + " dimension") || !Type(type, what)) return false;
  } else if (keyword == "global_ids" || keyword == "pedigree_ids") {
    if (!Type(type, what)) return false;
  } else {
    return Fail(what + ": unknown section");
  }
  if (!CountFits(components, 1, 0, what) || !CountFits(tuples, components, type->bytes, what) ||
      !SkipValues(static_cast<uint64_t>(tuples * components), *type, what))
    return false;
  SkipMetadata();
  return true;
}

// Looks one word ahead and puts the cursor back when it is not METADATA, so it can be called
// wherever such a block may follow.
void Reader::SkipMetadata() {
  const char* before = at_;
  if (at_ == end_ || Lower(Word()) != "metadata") {
    at_ = before;
    return;
  }
  // Without this the empty rest of the METADATA line would count as the closing empty line and end
  // the block at once.
  Line();
  // Its entries run to the first empty line.
  while (at_ < end_) {
    const std::string_view line = Line();
    if (std::all_of(line.begin(), line.end(), IsSpace)) break;
  }
}

bool Reader::CheckIds(const Cells& cells) {
  for (size_t i = 0; i < cells.connectivity.size(); ++i) {
    const vtkIdType id = cells.connectivity[i];
    if (id < 0 || id >= point_count_) {
      // The first offset above i closes the cell that holds i: with offsets 0 3 7 and i = 3 that
      // is index 2, so cell 1. Empty cells repeat an offset and are stepped over.
      const size_t cell = static_cast<size_t>(
          std::upper_bound(cells.offsets.begin(), cells.offsets.end(), static_cast<vtkIdType>(i)) -
          cells.offsets.begin() - 1);
      return Fail(std::string(cells.name) + ": cell " + Count(cell) + " uses point " + std::to_string(id) +
                  ", the model has " + std::to_string(point_count_) + " points");
    }
  }
  return true;
}

// Copies into reference-counted VTK arrays, so the mesh does not depend on the Reader, which is
// gone when ReadLegacyPolyData returns.
vtkSmartPointer<vtkCellArray> CellArray(const Cells& cells) {
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  offsets->SetNumberOfValues(static_cast<vtkIdType>(cells.offsets.size()));
  std::copy(cells.offsets.begin(), cells.offsets.end(), offsets->GetPointer(0));
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  connectivity->SetNumberOfValues(static_cast<vtkIdType>(cells.connectivity.size()));
  std::copy(cells.connectivity.begin(), cells.connectivity.end(), connectivity->GetPointer(0));
  auto array = vtkSmartPointer<vtkCellArray>::New();
  array->SetData(offsets, connectivity);
  return array;
}

bool Reader::Read(vtkPolyData* mesh) {
  const std::string_view header = Line();
  if (header.substr(0, kHeader.size()) != kHeader) return Fail("no \"# vtk DataFile Version\" header");
  std::string_view version = header.substr(kHeader.size());
  while (!version.empty() && IsSpace(version.front())) version.remove_prefix(1);
  std::from_chars(version.data(), version.data() + version.size(), version_);
  Line();  // the title
  const std::string format = Lower(Word());
  if (format != "ascii" && format != "binary")
    return Fail("format \"" + format.substr(0, 32) + "\", expected ASCII or BINARY");
  binary_ = format == "binary";
  if (Lower(Word()) != "dataset") return Fail("DATASET expected after the format");
  const std::string dataset = Lower(Word());
  if (dataset != "polydata") return Fail("DATASET \"" + dataset.substr(0, 32) + "\", expected POLYDATA");
  bool in_point_data = false, in_cell_data = false;
  int64_t tuples = 0;
  for (;;) {
    const std::string keyword = Lower(Word());
    if (keyword.empty()) break;
    bool good = true;
    if (keyword == "points") {
      good = Points();
      SkipMetadata();
    } else if (keyword == "vertices") {
      good = CellSection(vertices_);
    } else if (keyword == "lines") {
      good = CellSection(lines_);
    } else if (keyword == "polygons") {
      good = CellSection(polygons_);
    } else if (keyword == "triangle_strips") {
      good = CellSection(strips_);
    } else if (keyword == "point_data" || keyword == "cell_data") {
      // Stays in force with its tuple count for the attribute sections that follow, until the next
      // POINT_DATA or CELL_DATA.
      in_point_data = keyword == "point_data";
      in_cell_data = !in_point_data;
      good = Integer(tuples, keyword + " count") && CountFits(tuples, 0, 0, keyword);
      if (good && in_point_data && tuples != point_count_)
        good = Fail("POINT_DATA of " + std::to_string(tuples) + " points, the model has " +
                    std::to_string(point_count_));
    } else if (keyword == "field" && !in_point_data && !in_cell_data) {
      good = Field("DATASET");
    } else if (keyword == "metadata") {
      // Steps back so that SkipMetadata can read the keyword itself; Word left the cursor right
      // behind it. Blocks that follow a cell section's last values arrive here.
      at_ -= keyword.size();
      SkipMetadata();
    } else if (in_point_data || in_cell_data) {
      good = Attribute(keyword, in_point_data, tuples);
    } else {
      good = Fail("unknown section \"" + keyword.substr(0, 32) + "\"");
    }
    if (!good) return false;
  }
  if (points_ == nullptr) return Fail("no POINTS section");
  // Point data read before the points must still have one tuple per point.
  if (normals_ != nullptr && normals_->GetNumberOfTuples() != point_count_)
    return Fail("NORMALS of " + std::to_string(normals_->GetNumberOfTuples()) + " points, the model has " +
                std::to_string(point_count_));
  // Waits until the text has ended, because only then is the point count known for cells that came
  // before POINTS.
  for (const Cells* cells : {&vertices_, &lines_, &polygons_, &strips_})
    if (!CheckIds(*cells)) return false;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetData(points_);
  mesh->SetPoints(points);
  if (vertices_.present) mesh->SetVerts(CellArray(vertices_));
  if (lines_.present) mesh->SetLines(CellArray(lines_));
  if (polygons_.present) mesh->SetPolys(CellArray(polygons_));
  if (strips_.present) mesh->SetStrips(CellArray(strips_));
  if (normals_ != nullptr) {
    normals_->SetName(normals_name_.c_str());
    mesh->GetPointData()->SetNormals(normals_);
  }
  return true;
}

}  // namespace

bool ReadLegacyPolyData(const char* text, size_t length, vtkPolyData* mesh, std::string& reason) {
  // Read sets only what the text holds, so old cells or normals would otherwise remain in the mesh
  // after a success.
  mesh->Initialize();
  Reader reader(text, length);
  if (reader.Read(mesh)) return true;
  mesh->Initialize();
  reason = reader.Reason();
  return false;
}

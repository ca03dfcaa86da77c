// core/SettingsTable.h
// A bounded setting declared once, as a row: its name, kind (whole number or text), default and
// range. Whatever reads a setting (the command line, a setting file, a form) checks the text it
// got against the row, and is told the value or why it was refused, so that every reader accepts
// and refuses the same values. The program's rows are in core/ProgramSettings.h.
// Rows are constants; the functions are stateless. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SettingKind { kInteger, kText };

struct SettingRow {
  const char* name;  // as messages and setting files name it
  SettingKind kind;
  int64_t defaultInteger;   // integer rows
  const char* defaultText;  // text rows ("" for integer rows)
  int64_t low;              // integer rows: the smallest value; text rows: the fewest characters
  int64_t high;             // the largest value; the most characters
};

constexpr SettingRow IntegerSetting(const char* name, int64_t fallback, int64_t low, int64_t high) {
  return {name, SettingKind::kInteger, fallback, "", low, high};
}
constexpr SettingRow TextSetting(const char* name, const char* fallback, int64_t shortest,
                                 int64_t longest) {
  return {name, SettingKind::kText, 0, fallback, shortest, longest};
}

// A text checked against its row.
struct SettingValue {
  bool accepted = false;
  int64_t integer = 0;  // integer rows, when accepted
  std::string text;     // text rows, when accepted: the text as given
  std::string refusal;  // when refused: the setting's name, the value and what was expected
};

// Parse and check. An integer row takes an optional sign and decimal digits, nothing else (no
// blanks, no trailing characters), within low..high; a text row any text of low..high characters.
SettingValue CheckSetting(const SettingRow& row, const std::string& text);
// An integer already read, checked against the row's range.
SettingValue CheckInteger(const SettingRow& row, int64_t value);

// "low..high", as help texts and refusals show the range.
std::string RangeText(const SettingRow& row);

// A whole decimal number: an optional sign and digits, the whole text, within int64_t.
bool ParseWholeNumber(const std::string& text, int64_t* value);

// The row of that name (case-sensitive) in the table; nullptr when there is none.
const SettingRow* FindSetting(const std::vector<const SettingRow*>& table, const std::string& name);

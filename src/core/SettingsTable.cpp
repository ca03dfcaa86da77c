/*
 * Checks setting texts against their rows. CheckSetting sends text rows to a length check; for
 * integer rows it tests the form, converts, and leaves the range to CheckInteger, which also
 * serves callers that already hold a number. The outcome is a SettingValue, either accepted with
 * its value or carrying a refusal that quotes the expected range.
 */
#include "core/SettingsTable.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {
// isdigit is undefined for negative values other than EOF, so a char above 0x7F has to go through
// unsigned char.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// An optional sign, then at least one digit and only digits.
bool IsWellFormedNumber(const std::string& text) {
  std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // A lone sign stops here, with at and the size both 1, and so does an empty text, with both 0.
  if (at == text.size()) return false;
  for (; at < text.size(); ++at)
    if (!IsDigit(text[at])) return false;
  return true;
}

SettingValue Refused(std::string reason) {
  SettingValue value;
  value.refusal = std::move(reason);
  return value;
}

// Both bounds are inclusive: with low 1 an empty text is refused, and a length equal to high
// passes.
SettingValue CheckText(const SettingRow& row, const std::string& text) {
  const auto length = static_cast<int64_t>(text.size());
  if (length < row.low || length > row.high)
    return Refused(std::string(row.name) + " \"" + text + "\" has " + std::to_string(length) +
                   " characters; expected " + RangeText(row));
  SettingValue value;
  value.accepted = true;
  value.text = text;
  return value;
}
}  // namespace

bool ParseWholeNumber(const std::string& text, int64_t* value) {
  if (!IsWellFormedNumber(text)) return false;
  // strtoll sets errno only on failure, so a stale ERANGE would refuse a good number.
  // 9223372036854775808, one past the largest int64_t, is refused by the check below.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  *value = parsed;
  return true;
}

SettingValue CheckInteger(const SettingRow& row, int64_t value) {
  if (value < row.low || value > row.high)
    return Refused(std::string(row.name) + " " + std::to_string(value) + " is outside " +
                   RangeText(row));
  SettingValue checked;
  checked.accepted = true;
  checked.integer = value;
  return checked;
}

SettingValue CheckSetting(const SettingRow& row, const std::string& text) {
  if (row.kind == SettingKind::kText) return CheckText(row, text);
  if (text.empty())
    return Refused(std::string(row.name) + " is missing; expected a whole number in " +
                   RangeText(row));
  if (!IsWellFormedNumber(text))
    return Refused(std::string(row.name) + " \"" + text + "\" is not a whole number in " +
                   RangeText(row));
  int64_t value = 0;
  // Digits beyond int64_t are far outside any range.
  if (!ParseWholeNumber(text, &value))
    return Refused(std::string(row.name) + " " + text + " is outside " + RangeText(row));
  return CheckInteger(row, value);
}

std::string RangeText(const SettingRow& row) {
  return std::to_string(row.low) + ".." + std::to_string(row.high);
}

const SettingRow* FindSetting(const std::vector<const SettingRow*>& table,
                              const std::string& name) {
  for (const SettingRow* row : table)
    if (name == row->name) return row;
  return nullptr;
}

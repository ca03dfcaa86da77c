/*
 * Checks receiver settings before they are stored, logging the reason for each refusal, and splits
 * title lists without validating the titles.
 */
#include "dicom/StoreSCPSettings.h"

#include "core/Log.h"
#include "core/StringHelpers.h"

bool IsInRange(const SettingRow& row, int32_t value) {
  const SettingValue checked = CheckInteger(row, value);
  if (!checked.accepted) Log(checked.refusal);
  return checked.accepted;
}

bool IsValidAETitle(const std::string& setting_name, const std::string& title) {
  constexpr std::size_t kMaximumLength = 16;
  bool valid = !title.empty() && title.size() <= kMaximumLength && !Trim(title).empty();
  // The cast keeps bytes from 0x80 up from counting as negative, and so as control characters,
  // where char is signed.
  for (const char c : title)
    valid = valid && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  if (!valid)
    Log(setting_name + ": '" + title +
        "' is not an AE title (1 to 16 characters, no \\ or control characters)");
  return valid;
}

std::vector<std::string> SplitAETitleList(const std::string& list) {
  std::vector<std::string> titles;
  for (const std::string& part : Split(list, '\\'))
    if (!Trim(part).empty()) titles.push_back(Trim(part));
  return titles;
}

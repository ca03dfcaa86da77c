/*
 * Parses the settings file into a map keyed by row name and puts it in place under a lock. The two
 * readers take the same lock and fall back on the row's default for a name the map lacks.
 */
#include "core/ProgramSettingsFile.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/Log.h"
#include "core/ProgramSettings.h"
#include "core/StringHelpers.h"

namespace {
struct CurrentValues {
  std::mutex guard;
  std::map<std::string, SettingValue> byName;  // only the settings the file set
};

CurrentValues& Current() {
  static CurrentValues values;
  return values;
}

// The pointer leads into the map, so it may be used only while the caller holds the guard.
const SettingValue* Find(const std::map<std::string, SettingValue>& values, const SettingRow& row) {
  const auto found = values.find(row.name);
  return found == values.end() ? nullptr : &found->second;
}
}  // namespace

void ResetProgramSettings() {
  CurrentValues& current = Current();
  std::lock_guard<std::mutex> hold(current.guard);
  current.byName.clear();
}

void LoadProgramSettings(const std::string& path, std::vector<std::string>* problems) {
  // Comes before the open, so a missing file also clears values from an earlier load.
  ResetProgramSettings();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // no file: every default holds
  std::map<std::string, SettingValue> read;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string::size_type equals = text.find('=');
    // Without "=" this takes the whole line, and the npos test below reports it before the row is
    // considered. Only the first "=" splits: "A = b=c" gives the value "b=c".
    const std::string name = Trim(text.substr(0, equals));
    const std::string where = path + " line " + IntToString(number) + ": ";
    std::string problem;
    const SettingRow* row = FindProgramSetting(name);
    if (equals == std::string::npos) {
      problem = where + "expected \"Name = value\"";
    } else if (row == nullptr) {
      problem = where + "no setting is named '" + name + "'";
    } else {
      const SettingValue value = CheckSetting(*row, Trim(text.substr(equals + 1)));
      // A later accepted line for the same name wins: "Width = 800", then "Width = 900", gives
      // 900.
      if (value.accepted) read[row->name] = value;
      else problem = where + value.refusal + "; the default stays";
    }
    if (problem.empty()) continue;
    LOG_FAILURE("LoadProgramSettings", problem);
    if (problems != nullptr) problems->push_back(problem);
  }
  // The lock is taken only now, so parsing and logging run without it and readers see the new
  // values all at once.
  CurrentValues& current = Current();
  std::lock_guard<std::mutex> hold(current.guard);
  current.byName = std::move(read);
}

int64_t SettingInteger(const SettingRow& row) {
  CurrentValues& current = Current();
  std::lock_guard<std::mutex> hold(current.guard);
  const SettingValue* value = Find(current.byName, row);
  return value != nullptr ? value->integer : row.defaultInteger;
}

std::string SettingText(const SettingRow& row) {
  CurrentValues& current = Current();
  std::lock_guard<std::mutex> hold(current.guard);
  const SettingValue* value = Find(current.byName, row);
  // The returned string is copied before the lock is released.
  return value != nullptr ? value->text : row.defaultText;
}

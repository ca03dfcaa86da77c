#include "network/UpdateJournal.h"

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "network/ReceivedName.h"
#include "platform/FileSystem.h"

namespace {
constexpr const char* kStagingWord = "staging ";
constexpr const char* kInstallingWord = "installing ";

std::string JournalPath(const std::string& base_folder) { return base_folder + "/" + kUpdateJournalPath; }
}  // namespace

bool IsStagedName(const std::string& path) {
  const std::string suffix = kStagedSuffix;
  return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string WriteUpdateJournal(const std::string& base_folder, const UpdateJournal& journal) {
  std::string text = journal.stage == UpdateJournal::Stage::kStaging ? kStagingWord : kInstallingWord;
  text += std::to_string(journal.version) + "\n";
  for (const std::string& target : journal.targets) text += target + kStagedSuffix + "\n";
  CreateDirectoryPath(JournalPath(base_folder));  // an update of modules alone may find no Viewer/
  return ReplaceFileContents(JournalPath(base_folder), text);
}

JournalRead ReadUpdateJournal(const std::string& base_folder, UpdateJournal& journal, std::string* problem) {
  const std::string path = JournalPath(base_folder);
  if (platform::ExaminePath(path).kind == platform::PathKind::kNone) return JournalRead::kNone;
  const std::vector<std::string> lines = Split(BytesToString(ReadFileBytes(path)), '\n');
  const auto unreadable = [problem](const std::string& why) {
    *problem = why;
    return JournalRead::kUnreadable;
  };
  if (lines.empty()) return unreadable("it is empty");
  std::string number;
  if (lines[0].rfind(kStagingWord, 0) == 0) {
    journal.stage = UpdateJournal::Stage::kStaging;
    number = lines[0].substr(std::string(kStagingWord).size());
  } else if (lines[0].rfind(kInstallingWord, 0) == 0) {
    journal.stage = UpdateJournal::Stage::kInstalling;
    number = lines[0].substr(std::string(kInstallingWord).size());
  } else {
    return unreadable("its first line is neither \"staging N\" nor \"installing N\"");
  }
  if (!ParseWholeNumber(number, &journal.version) || journal.version < 1)
    return unreadable("its version \"" + number + "\" is not a version");
  journal.targets.clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // Only names the install could have staged: inside the base folder, with the staged suffix.
    const CheckedName name = CheckReceivedName(lines[i]);
    if (!name.accepted || !IsStagedName(name.relative) || name.relative != lines[i])
      return unreadable("\"" + lines[i] + "\" is not a staged file's name");
    journal.targets.push_back(name.relative.substr(0, name.relative.size() - std::string(kStagedSuffix).size()));
  }
  return JournalRead::kRead;
}

void RemoveUpdateJournal(const std::string& base_folder) { platform::RemoveFile(JournalPath(base_folder)); }

/*
 * Turns an install's record into text and back, and derives the paths of the files an install sets
 * beside its targets. Writing goes through a temporary that then replaces the real file; reading
 * gives up on the whole record at the first line that fails a check. The record holds full target
 * names, and the staged and kept paths are worked out again from them, so a stopped install is
 * found only while that derivation stays the same.
 */
#include "network/UpdateJournal.h"

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "core/SHA2.h"
#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "network/ReceivedName.h"
#include "platform/FileSystem.h"

namespace {
constexpr const char* kStagingWord = "staging ";
constexpr const char* kInstallingWord = "installing ";
constexpr const char* kNewMark = "new:";  // a colon begins no received name
constexpr std::size_t kLongestName = 255;

std::string JournalPath(const std::string& base_folder) { return base_folder + "/" + kUpdateJournalPath; }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string WithSuffix(const std::string& path, const std::string& suffix) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (path.size() - name_start + suffix.size() <= kLongestName) return path + suffix;
  const std::string mark = "~" + Sha256Hex(path.substr(name_start)).substr(0, 16);
  // The limit applies to the last path component alone. With the 14-byte staged suffix a 250-byte
  // name would reach 264, so it keeps 255 - 14 - 17 = 224 bytes, followed by "~", 16 hash digits
  // and the suffix: 255 in all.
  const std::size_t kept = kLongestName - suffix.size() - mark.size();
  return path.substr(0, name_start + kept) + mark + suffix;
}
}  // namespace

std::string StagedPathOf(const std::string& target_path) { return WithSuffix(target_path, kStagedSuffix); }
std::string KeptPathOf(const std::string& target_path) { return WithSuffix(target_path, kKeptSuffix); }

bool IsInstallOwnName(const std::string& relative) {
  const std::string own[] = {kUpdateJournalPath, kKeptManifestPath};
  for (const std::string& name : own)
    if (relative == name || relative == name + kInstallTemporarySuffix) return true;
  // A name that was cut to fit still ends in its suffix, so this catches it too.
  return EndsWith(relative, kStagedSuffix) || EndsWith(relative, kKeptSuffix);
}

std::string WriteInstallFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + kInstallTemporarySuffix;
  // Whatever stands there (a link planted to another file) is not written through.
  platform::RemoveFile(temporary);
  CreateDirectoryPath(path);  // an update of modules alone may find no Viewer/
  FileReplacement out(path, temporary);
  out.Write(text);
  return out.Commit();
}

std::string WriteUpdateJournal(const std::string& base_folder, const UpdateJournal& journal) {
  const bool installing = journal.stage == UpdateJournal::Stage::kInstalling;
  std::string text = installing ? kInstallingWord : kStagingWord;
  text += std::to_string(journal.version) + "\n";
  // The suffix follows the uncut name even where the staged file's own name was cut, so the reader
  // can strip it and recover the target.
  for (const JournalTarget& target : journal.targets)
    text += (installing && target.is_new ? kNewMark : "") + target.relative + kStagedSuffix + "\n";
  return WriteInstallFile(JournalPath(base_folder), text);
}

JournalRead ReadUpdateJournal(const std::string& base_folder, UpdateJournal& journal, std::string* problem) {
  const std::string path = JournalPath(base_folder);
  if (platform::ExaminePath(path).kind == platform::PathKind::kNone) return JournalRead::kNone;
  const std::vector<std::string> lines = Split(BytesToString(ReadFileBytes(path)), '\n');
  // The caller must pass a non-null problem. The journal may already be partly filled when this
  // runs, so its contents count only after kRead.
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
    std::string line = lines[i];
    // The newline that ends the last entry can leave an empty piece after the split.
    if (line.empty()) continue;
    JournalTarget target;
    target.is_new = line.rfind(kNewMark, 0) == 0;
    if (target.is_new) line = line.substr(std::string(kNewMark).size());
    // Only names the install could have staged, placed as a manifest's names are.
    const std::string relative = EndsWith(line, kStagedSuffix) ? line.substr(0, line.size() - std::string(kStagedSuffix).size()) : "";
    const CheckedName name = CheckReceivedName(relative);
    // A name the check would rewrite is refused as well, because the installer joins this text to
    // the base folder unchanged.
    if (!name.accepted || name.relative != relative || IsInstallOwnName(relative))
      return unreadable("\"" + lines[i] + "\" is not a staged file's name");
    std::string refusal;
    if (LocateReceivedName(base_folder, name, &refusal).empty())
      return unreadable("\"" + lines[i] + "\": " + refusal);
    target.relative = relative;
    journal.targets.push_back(target);
  }
  return JournalRead::kRead;
}

void RemoveUpdateJournal(const std::string& base_folder) {
  // The record goes before the manifest. Were a stop to leave an "installing" record without its
  // manifest, the next run would undo a finished install and delete the targets marked new.
  for (const std::string& own : {std::string(kUpdateJournalPath), std::string(kKeptManifestPath)}) {
    platform::RemoveFile(base_folder + "/" + own);
    platform::RemoveFile(base_folder + "/" + own + kInstallTemporarySuffix);
  }
}

#include "network/UpdateInstaller.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "core/SHA2.h"
#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "network/ReceivedName.h"
#include "network/UpdateJournal.h"
#include "network/UpdateManifest.h"
#include "platform/FileEntries.h"
#include "platform/FileSystem.h"

namespace {
constexpr const char* kDownloadPrefix = "Download/";

StagedFileMove& InstalledMove() {
  static StagedFileMove move;
  return move;
}

std::string MoveStaged(const std::string& staged, const std::string& target) {
  return InstalledMove() ? InstalledMove()(staged, target) : MoveReplacementIntoPlace(staged, target);
}

// A listed file that has passed its checks, with where it goes.
struct VerifiedFile {
  std::string relative;  // its target, relative to the base folder
  std::vector<uint8_t> bytes;
};

// A verified update: its files and the manifest that lists them, kept with the staged files.
struct VerifiedUpdate {
  int64_t version = 0;
  std::string manifest;
  std::vector<VerifiedFile> files;
};

std::string InstalledPath(const std::string& path) {
  return path.rfind(kDownloadPrefix, 0) == 0 ? "Viewer/" + path.substr(9) : path;
}

// Every file under the folder, relative to it.
void ListFiles(const std::string& root, const std::string& relative, std::set<std::string>& files) {
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::ListDirectory(root + "/" + relative, entries)) return;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.is_folder) ListFiles(root, path, files);
    else files.insert(path);
  }
}

bool Matches(const std::vector<uint8_t>& bytes, const ManifestEntry& entry) {
  return bytes.size() == entry.size && Sha256Hex(BytesToString(bytes)) == entry.sha256;
}

InstallResult Verify(const std::string& quarantine, const std::string& base_folder,
                     const std::string& public_key_hex, VerifiedUpdate& update) {
  InstallResult result;
  const std::vector<uint8_t> manifest = ReadFileBytes(quarantine + "/" + kUpdateManifestPath);
  const VerifiedManifest checked = VerifyManifest(BytesToString(manifest), public_key_hex);
  if (!checked.accepted) {
    result.refusal = manifest.empty() ? "the update has no manifest" : checked.refusal;
    return result;
  }
  const int64_t installed = InstalledUpdateVersion(base_folder);
  if (checked.version <= installed) {
    result.refusal = "the update's version " + std::to_string(checked.version) +
                     " is not above the installed version " + std::to_string(installed);
    result.replay = true;
    return result;
  }
  update.version = checked.version;
  update.manifest = BytesToString(manifest);
  std::set<std::string> unlisted;
  ListFiles(quarantine, "", unlisted);
  unlisted.erase(kUpdateManifestPath);
  for (const ManifestEntry& entry : checked.entries) {
    std::vector<uint8_t> bytes = ReadFileBytes(quarantine + "/" + entry.path);
    unlisted.erase(entry.path);
    if (!Matches(bytes, entry)) {
      result.refusal = "a listed file is missing or altered: " + entry.path;
      return result;
    }
    const CheckedName name = CheckReceivedName(InstalledPath(entry.path));
    if (IsInstallOwnName(name.relative)) {
      result.refusal = "a listed file takes a name the install keeps for itself: " + entry.path;
      return result;
    }
    std::string refusal;
    if (PlaceReceivedName(base_folder, name, false, &refusal).empty()) {
      result.refusal = "a listed file has no place: " + entry.path + ": " + refusal;
      return result;
    }
    update.files.push_back({name.relative, std::move(bytes)});
  }
  for (const std::string& path : unlisted) Log("Update: not listed, not installed: " + path);
  result.installed = true;
  return result;
}

// Keeps the target beside it under its kept name: a second name for the same file, or, on a file
// system without them, the file moved aside until the staged one takes its place. "" or why not.
std::string KeepBeside(const std::string& path, const std::string& kept) {
  const platform::EntryKind kind = platform::EntryKindOf(path);
  if (kind == platform::EntryKind::kNone) return "";
  if (kind == platform::EntryKind::kFolder) return kFolderInFilesPlace;
  const std::string problem = platform::AddHardLink(path, kept);
  if (problem.empty() || platform::RenameFile(path, kept)) return "";
  return problem;
}

// Puts every target back as it was before the journal's install: each kept file over its target,
// each file the install added removed, every staged file removed. The kept manifest goes first, so
// that a run stopped part way through can only undo the rest. "" when done; otherwise the files it
// could not put back, and the journal stays for the next run to undo again.
std::string UndoInstall(const std::string& base_folder, const UpdateJournal& journal) {
  platform::RemoveFile(base_folder + "/" + kKeptManifestPath);
  std::string problems;
  for (const JournalTarget& target : journal.targets) {
    const std::string path = base_folder + "/" + target.relative;
    const std::string staged = StagedPathOf(path), kept = KeptPathOf(path);
    if (platform::EntryKindOf(kept) != platform::EntryKind::kNone) {
      if (!platform::RenameFile(kept, path)) {
        problems += (problems.empty() ? "" : "; ") + target.relative + ": cannot be put back";
        continue;
      }
      platform::RemoveFile(kept);  // still there when it and the target were one file
    } else if (target.is_new && platform::EntryKindOf(staged) == platform::EntryKind::kNone) {
      platform::RemoveFile(path);
    }
    platform::RemoveFile(staged);
  }
  if (problems.empty()) RemoveUpdateJournal(base_folder);
  return problems;
}

// Puts the journal's staged files in place in its order, each replaced target kept beside it,
// then records the version and removes the kept files: "" when every file is in place. When a step
// fails the install is undone; the file and the reason come back.
std::string FinishInstall(const std::string& base_folder, const UpdateJournal& journal, int64_t version) {
  std::string failure;
  for (const JournalTarget& target : journal.targets) {
    const std::string path = base_folder + "/" + target.relative;
    const std::string staged = StagedPathOf(path), kept = KeptPathOf(path);
    const platform::EntryKind staged_kind = platform::EntryKindOf(staged);
    if (staged_kind == platform::EntryKind::kNone) continue;  // put in place before a stop
    if (staged_kind != platform::EntryKind::kFile) {
      failure = target.relative + ": its staged file is not a plain file";
      break;
    }
    std::string problem;
    if (!target.is_new && platform::EntryKindOf(kept) == platform::EntryKind::kNone)
      problem = KeepBeside(path, kept);
    if (problem.empty()) problem = MoveStaged(staged, path);
    if (!problem.empty()) {
      failure = target.relative + ": " + problem;
      break;
    }
  }
  // A journal found again after a power cut must not lower the recorded version.
  if (failure.empty() && version > InstalledUpdateVersion(base_folder)) {
    const std::string problem =
        ReplaceFileContents(base_folder + "/" + kInstalledVersionPath, std::to_string(version) + "\n");
    if (!problem.empty()) failure = std::string(kInstalledVersionPath) + ": " + problem;
  }
  if (!failure.empty()) {
    const std::string undo = UndoInstall(base_folder, journal);
    return failure + (undo.empty() ? "; every file is as it was" : "; " + undo);
  }
  for (const JournalTarget& target : journal.targets) platform::RemoveFile(KeptPathOf(base_folder + "/" + target.relative));
  RemoveUpdateJournal(base_folder);
  return "";
}

void LogInstalled(std::size_t files, int64_t version, const std::string& how) {
  Log("Update: installed " + std::to_string(files) + " files of version " + std::to_string(version) + how);
}

// Keeps the manifest, writes every file beside its target and syncs it, under a journal that says
// so; only when all are whole are they put in place. "" when installed; otherwise the file and the
// reason, every target as it was.
std::string Install(const std::string& base_folder, const VerifiedUpdate& update) {
  UpdateJournal journal;
  journal.version = update.version;
  for (const VerifiedFile& file : update.files) {
    journal.targets.push_back({file.relative, false});
    // Names the install keeps for itself: whatever stands there (a link planted to another file,
    // a leftover) is not written through.
    const std::string path = base_folder + "/" + file.relative;
    platform::RemoveFile(StagedPathOf(path));
    platform::RemoveFile(KeptPathOf(path));
  }
  std::string failed = kKeptManifestPath;
  std::string problem = WriteInstallFile(base_folder + "/" + kKeptManifestPath, update.manifest);
  if (problem.empty()) {
    failed = kUpdateJournalPath;
    problem = WriteUpdateJournal(base_folder, journal);
  }
  if (!problem.empty()) {
    RemoveUpdateJournal(base_folder);
    return failed + ": " + problem;
  }
  {
    // Each staged file that is not put in place is removed when its replacement goes.
    std::vector<std::unique_ptr<FileReplacement>> staged;
    for (const VerifiedFile& file : update.files) {
      const std::string path = base_folder + "/" + file.relative;
      staged.push_back(std::make_unique<FileReplacement>(path, StagedPathOf(path)));
      staged.back()->Write(file.bytes.data(), file.bytes.size());
      problem = staged.back()->Seal();
      if (!problem.empty()) {
        failed = file.relative;
        break;
      }
    }
    if (problem.empty()) {
      for (JournalTarget& target : journal.targets)
        target.is_new = platform::EntryKindOf(base_folder + "/" + target.relative) == platform::EntryKind::kNone;
      journal.stage = UpdateJournal::Stage::kInstalling;
      problem = WriteUpdateJournal(base_folder, journal);
      if (problem.empty()) return FinishInstall(base_folder, journal, update.version);
    }
  }
  RemoveUpdateJournal(base_folder);
  return failed + ": " + problem;
}

// Whether the stopped install may be finished: its kept manifest verifies with the key, lists
// the journal's targets in its order, and every staged file left is the one it lists. "" when it
// may; otherwise why not.
std::string CheckStoppedInstall(const std::string& base_folder, const std::string& public_key_hex,
                                const UpdateJournal& journal, int64_t& version) {
  const std::vector<uint8_t> text = ReadFileBytes(base_folder + "/" + kKeptManifestPath);
  if (text.empty()) return "no manifest is kept with it";
  const VerifiedManifest manifest = VerifyManifest(BytesToString(text), public_key_hex);
  if (!manifest.accepted) return "its kept manifest is refused: " + manifest.refusal;
  if (manifest.version != journal.version || manifest.entries.size() != journal.targets.size())
    return "its kept manifest lists another update";
  for (std::size_t i = 0; i < journal.targets.size(); ++i) {
    const JournalTarget& target = journal.targets[i];
    if (CheckReceivedName(InstalledPath(manifest.entries[i].path)).relative != target.relative)
      return "its kept manifest lists another update";
    const std::string staged = StagedPathOf(base_folder + "/" + target.relative);
    const platform::EntryKind kind = platform::EntryKindOf(staged);
    if (kind != platform::EntryKind::kNone &&
        (kind != platform::EntryKind::kFile || !Matches(ReadFileBytes(staged), manifest.entries[i])))
      return target.relative + ": its staged file is not the one the manifest lists";
  }
  version = manifest.version;
  return "";
}
}  // namespace

void SetStagedFileMove(StagedFileMove move) { InstalledMove() = std::move(move); }

int64_t InstalledUpdateVersion(const std::string& base_folder) {
  int64_t version = 0;
  const std::string text = Trim(BytesToString(ReadFileBytes(base_folder + "/" + kInstalledVersionPath)));
  return ParseWholeNumber(text, &version) && version > 0 ? version : 0;
}

int FinishStoppedInstall(const std::string& base_folder, const std::string& public_key_hex) {
  UpdateJournal journal;
  std::string problem;
  switch (ReadUpdateJournal(base_folder, journal, &problem)) {
    case JournalRead::kNone:
      RemoveUpdateJournal(base_folder);  // the temporaries a stop left
      return 0;
    case JournalRead::kUnreadable:
      LOG_FAILURE("FinishStoppedInstall", std::string(kUpdateJournalPath) + " is not an install's record (" +
                                              problem + "): removed, nothing installed");
      RemoveUpdateJournal(base_folder);
      return 0;
    case JournalRead::kRead: break;
  }
  const std::string what = "the install of version " + std::to_string(journal.version) + " a stopped run left";
  if (journal.stage == UpdateJournal::Stage::kStaging) {
    for (const JournalTarget& target : journal.targets)
      platform::RemoveFile(StagedPathOf(base_folder + "/" + target.relative));
    RemoveUpdateJournal(base_folder);
    Log("Update: removed the files of " + what + "; nothing of it was installed");
    return 0;
  }
  int64_t version = 0;
  const std::string unverified = CheckStoppedInstall(base_folder, public_key_hex, journal, version);
  if (!unverified.empty()) {
    problem = UndoInstall(base_folder, journal);
    LOG_FAILURE("FinishStoppedInstall", "undid " + what + " (" + unverified + "): " +
                                            (problem.empty() ? "every file is as it was" : problem));
    return 0;
  }
  problem = FinishInstall(base_folder, journal, version);
  if (!problem.empty()) {
    LOG_FAILURE("FinishStoppedInstall", "could not finish " + what + ": " + problem);
    return 0;
  }
  LogInstalled(journal.targets.size(), version, ", finishing the install a stopped run left");
  return static_cast<int>(journal.targets.size());
}

InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex) {
  FinishStoppedInstall(base_folder, public_key_hex);
  VerifiedUpdate update;
  InstallResult result = Verify(quarantine, base_folder, public_key_hex, update);
  if (result.installed) {
    const std::string problem = Install(base_folder, update);
    if (problem.empty()) {
      result.files = static_cast<int>(update.files.size());
      LogInstalled(update.files.size(), update.version, "");
    } else {
      result.installed = false;
      result.refusal = "could not install version " + std::to_string(update.version) + ": " + problem;
      LOG_FAILURE("InstallUpdate", "Update failed: " + result.refusal);
    }
  } else {
    LOG_FAILURE("InstallUpdate", "Update refused: " + result.refusal);
  }
  platform::RemoveFolderTree(quarantine);
  platform::MakeFolder(quarantine);
  return result;
}

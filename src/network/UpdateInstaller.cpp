#include "network/UpdateInstaller.h"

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
#include "platform/FileSystem.h"

namespace {
constexpr const char* kDownloadPrefix = "Download/";

// A listed file that has passed its checks, with where it goes.
struct VerifiedFile {
  std::string relative;  // its target, relative to the base folder
  std::vector<uint8_t> bytes;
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

InstallResult Verify(const std::string& quarantine, const std::string& base_folder,
                     const std::string& public_key_hex, std::vector<VerifiedFile>& verified,
                     int64_t& version) {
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
  version = checked.version;
  std::set<std::string> unlisted;
  ListFiles(quarantine, "", unlisted);
  unlisted.erase(kUpdateManifestPath);
  for (const ManifestEntry& entry : checked.entries) {
    std::vector<uint8_t> bytes = ReadFileBytes(quarantine + "/" + entry.path);
    unlisted.erase(entry.path);
    if (bytes.size() != entry.size || Sha256Hex(BytesToString(bytes)) != entry.sha256) {
      result.refusal = "a listed file is missing or altered: " + entry.path;
      return result;
    }
    const CheckedName name = CheckReceivedName(InstalledPath(entry.path));
    if (IsStagedName(name.relative) || name.relative == kUpdateJournalPath) {
      result.refusal = "a listed file takes a name the install keeps for itself: " + entry.path;
      return result;
    }
    std::string refusal;
    if (PlaceReceivedName(base_folder, name, false, &refusal).empty()) {
      result.refusal = "a listed file has no place: " + entry.path + ": " + refusal;
      return result;
    }
    verified.push_back({name.relative, std::move(bytes)});
  }
  for (const std::string& path : unlisted) Log("Update: not listed, not installed: " + path);
  result.installed = true;
  return result;
}

void RemoveStagedFiles(const std::string& base_folder, const UpdateJournal& journal) {
  for (const std::string& target : journal.targets)
    platform::RemoveFile(base_folder + "/" + target + kStagedSuffix);
}

// Renames the journal's staged files over their targets in its order, then records its version:
// "" when every file is in place; otherwise the file and the reason, with the journal and the
// staged files not yet renamed removed and the version unrecorded, so that the update is taken
// again. A staged file that is gone was renamed before a stop.
std::string FinishInstall(const std::string& base_folder, const UpdateJournal& journal) {
  for (const std::string& target : journal.targets) {
    const std::string path = base_folder + "/" + target;
    const std::string staged = path + kStagedSuffix;
    if (platform::ExaminePath(staged).kind == platform::PathKind::kNone) continue;
    const std::string problem = MoveReplacementIntoPlace(staged, path);
    if (!problem.empty()) {
      // The journal goes first: without it a stop here can no longer count the files as renamed.
      RemoveUpdateJournal(base_folder);
      RemoveStagedFiles(base_folder, journal);
      return target + ": " + problem;
    }
  }
  std::string problem;
  // A journal found again after a power cut must not lower the recorded version.
  if (journal.version > InstalledUpdateVersion(base_folder)) {
    CreateDirectoryPath(base_folder + "/" + kInstalledVersionPath);
    problem = ReplaceFileContents(base_folder + "/" + kInstalledVersionPath, std::to_string(journal.version) + "\n");
    if (!problem.empty()) problem = std::string(kInstalledVersionPath) + ": " + problem;
  }
  RemoveUpdateJournal(base_folder);
  return problem;
}

void LogInstalled(std::size_t files, int64_t version, const std::string& how) {
  Log("Update: installed " + std::to_string(files) + " files of version " + std::to_string(version) + how);
}

// Writes every file beside its target and syncs it, under a journal that says so; only when all
// are whole are they renamed into place. "" when installed; otherwise the file and the reason.
std::string Install(const std::string& base_folder, const std::vector<VerifiedFile>& files, int64_t version) {
  UpdateJournal journal;
  journal.version = version;
  for (const VerifiedFile& file : files) journal.targets.push_back(file.relative);
  std::string problem = WriteUpdateJournal(base_folder, journal);
  if (!problem.empty()) return std::string(kUpdateJournalPath) + ": " + problem;
  std::string failed = kUpdateJournalPath;
  {
    // Each staged file that is not renamed is removed when its replacement goes.
    std::vector<std::unique_ptr<FileReplacement>> staged;
    for (const VerifiedFile& file : files) {
      const std::string path = base_folder + "/" + file.relative;
      staged.push_back(std::make_unique<FileReplacement>(path, path + kStagedSuffix));
      staged.back()->Write(file.bytes.data(), file.bytes.size());
      problem = staged.back()->Seal();
      if (!problem.empty()) {
        failed = file.relative;
        break;
      }
    }
    if (problem.empty()) {
      journal.stage = UpdateJournal::Stage::kInstalling;
      problem = WriteUpdateJournal(base_folder, journal);
      if (problem.empty()) return FinishInstall(base_folder, journal);
    }
  }
  RemoveUpdateJournal(base_folder);
  return failed + ": " + problem;
}
}  // namespace

int64_t InstalledUpdateVersion(const std::string& base_folder) {
  int64_t version = 0;
  const std::string text = Trim(BytesToString(ReadFileBytes(base_folder + "/" + kInstalledVersionPath)));
  return ParseWholeNumber(text, &version) && version > 0 ? version : 0;
}

int FinishStoppedInstall(const std::string& base_folder) {
  UpdateJournal journal;
  std::string problem;
  switch (ReadUpdateJournal(base_folder, journal, &problem)) {
    case JournalRead::kNone: return 0;
    case JournalRead::kUnreadable:
      LOG_FAILURE("FinishStoppedInstall", std::string(kUpdateJournalPath) + " is not an install's record (" +
                                              problem + "): removed, nothing installed");
      RemoveUpdateJournal(base_folder);
      return 0;
    case JournalRead::kRead: break;
  }
  if (journal.stage == UpdateJournal::Stage::kStaging) {
    RemoveStagedFiles(base_folder, journal);
    RemoveUpdateJournal(base_folder);
    Log("Update: removed the files of version " + std::to_string(journal.version) +
        " a stopped install had begun to write; nothing of it was installed");
    return 0;
  }
  problem = FinishInstall(base_folder, journal);
  if (!problem.empty()) {
    LOG_FAILURE("FinishStoppedInstall", "could not finish the install of version " + std::to_string(journal.version) +
                                            " a stopped run left: " + problem);
    return 0;
  }
  LogInstalled(journal.targets.size(), journal.version, ", finishing the install a stopped run left");
  return static_cast<int>(journal.targets.size());
}

InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex) {
  FinishStoppedInstall(base_folder);
  std::vector<VerifiedFile> verified;
  int64_t version = 0;
  InstallResult result = Verify(quarantine, base_folder, public_key_hex, verified, version);
  if (result.installed) {
    const std::string problem = Install(base_folder, verified, version);
    if (problem.empty()) {
      result.files = static_cast<int>(verified.size());
      LogInstalled(verified.size(), version, "");
    } else {
      result.installed = false;
      result.refusal = "could not install version " + std::to_string(version) + ": " + problem;
      LOG_FAILURE("InstallUpdate", "Update failed: " + result.refusal);
    }
  } else {
    LOG_FAILURE("InstallUpdate", "Update refused: " + result.refusal);
  }
  platform::RemoveFolderTree(quarantine);
  platform::MakeFolder(quarantine);
  return result;
}

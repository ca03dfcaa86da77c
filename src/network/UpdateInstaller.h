// network/UpdateInstaller.h
// Installs what an update run received into its quarantine folder, and only that which the signed
// manifest (network/UpdateManifest.h) lists with its SHA-256 and size: all of it or, when the
// manifest is missing, unsigned, signed with another key, or any listed file is missing or
// differs, nothing. Listed files under "Download/" go to the same place under "Viewer/" (the
// update folder is a copy of the installation's); modules go where their names put them. Files
// that arrived but are not listed are left out and logged. An update whose signed version is not
// above the installed one (Viewer/update.version under the base folder, 0 when missing) is a
// replay and is refused; an installed update records its version there.
// Whole or undone: every file is first written beside its target and synced, with the verified
// manifest kept beside the record (network/UpdateJournal.h); only when all are whole are they
// renamed over their targets in the manifest's order, each replaced target kept beside it (as
// dpkg keeps the old file) until the version is recorded. A file that cannot be written, a rename
// that fails or a version that cannot be recorded puts every target back as it was, removes the
// staged files and logs the file and the reason; the update is then taken again by a later run.
// The quarantine is emptied afterwards, whatever the outcome. The update thread; one run at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct InstallResult {
  bool installed = false;
  int files = 0;         // installed
  bool replay = false;   // refused because it is not newer than the installed update
  std::string refusal;   // when refused, or why the install failed
};

constexpr const char* kInstalledVersionPath = "Viewer/update.version";

// The version recorded by the last installed update; 0 when none is recorded.
int64_t InstalledUpdateVersion(const std::string& base_folder);

// Ends an install that a stopped run (a kill, a power cut) left. One that had not begun its renames
// is cleared; one that had is finished when its kept manifest verifies with the key and every
// staged file left is the one it lists, and undone (every target as it was) otherwise or when a
// rename fails. Logged; the number of files installed. Each update run calls it first.
int FinishStoppedInstall(const std::string& base_folder, const std::string& public_key_hex);

// Finishes a stopped install first, then installs the quarantine's update; logged either way.
InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex);

// The step that puts a staged file in its target's place: "" or the reason. The one writer's own
// rename unless a test sets one that fails; an empty function restores it.
using StagedFileMove = std::function<std::string(const std::string& staged, const std::string& target)>;
void SetStagedFileMove(StagedFileMove move);

// network/UpdateInstaller.h
// Installs what an update run received into its quarantine folder, and only that which the signed
// manifest (network/UpdateManifest.h) lists with its SHA-256 and size: all of it or, when the
// manifest is missing, unsigned, signed with another key, or any listed file is missing or
// differs, nothing. Listed files under "Download/" go to the same place under "Viewer/" (the
// update folder is a copy of the installation's); modules go where their names put them. Files
// that arrived but are not listed are left out and logged. An update whose signed version is not
// above the installed one (Viewer/update.version under the base folder, 0 when missing) is a
// replay and is refused; an installed update records its version there.
// All or none as far as the disk allows: every file is first written beside its target and synced
// (network/UpdateJournal.h keeps the record); only when all are whole are they renamed over their
// targets in the manifest's order, and then the version is recorded. A file that cannot be written
// leaves every target as it was and no staged file behind. The quarantine is emptied afterwards,
// whatever the outcome. The update thread; one run at a time.
#pragma once

#include <cstdint>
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

// Ends an install that a stopped run (a kill, a power cut) left: staged files of an install that
// had not begun its renames are removed, and one that had is finished. Logged; the number of files
// installed. Each update run calls it first.
int FinishStoppedInstall(const std::string& base_folder);

// Finishes a stopped install first, then installs the quarantine's update; logged either way.
InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex);

// network/UpdateInstaller.h
// Installs what an update run received into its quarantine folder, and only that which the signed
// manifest (network/UpdateManifest.h) lists with its SHA-256 and size: all of it or, when the
// manifest is missing, unsigned, signed with another key, or any listed file is missing or
// differs, nothing. Listed files under "Download/" go to the same place under "Viewer/" (the
// update folder is a copy of the installation's); modules go where their names put them. Files
// that arrived but are not listed are left out and logged. The quarantine is emptied afterwards,
// whatever the outcome. The update thread; one run at a time.
#pragma once

#include <string>

struct InstallResult {
  bool installed = false;
  int files = 0;         // installed
  std::string refusal;   // when refused
};

InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex);

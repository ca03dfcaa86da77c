#include "network/UpdateInstaller.h"

#include <cstdio>
#include <set>

#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/SHA2.h"
#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "network/ReceivedName.h"
#include "network/UpdateManifest.h"
#include "network/WinsockFile.h"
#include "platform/FileSystem.h"

namespace {
constexpr const char* kDownloadPrefix = "Download/";

std::string InstalledPath(const std::string& path) {
  return path.rfind(kDownloadPrefix, 0) == 0 ? "Viewer/" + path.substr(9) : path;
}

bool WriteEmptyFile(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  return stream != nullptr && std::fclose(stream) == 0;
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

bool RecordInstalledVersion(const std::string& base_folder, int64_t version) {
  const std::string path = base_folder + "/" + kInstalledVersionPath;
  const std::string text = std::to_string(version) + "\n";
  CreateDirectoryPath(path);
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  bool written = stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  if (stream != nullptr && std::fclose(stream) != 0) written = false;
  return written;
}

InstallResult Verify(const std::string& quarantine, const std::string& base_folder,
                     const std::string& public_key_hex, std::vector<WinsockFile>& verified,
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
    const std::vector<uint8_t> bytes = ReadFileBytes(quarantine + "/" + entry.path);
    unlisted.erase(entry.path);
    if (bytes.size() != entry.size || Sha256Hex(BytesToString(bytes)) != entry.sha256) {
      result.refusal = "a listed file is missing or altered: " + entry.path;
      return result;
    }
    std::string refusal;
    const std::string target =
        PlaceReceivedName(base_folder, CheckReceivedName(InstalledPath(entry.path)), false, &refusal);
    if (target.empty()) {
      result.refusal = "a listed file has no place: " + entry.path + ": " + refusal;
      return result;
    }
    verified.emplace_back();
    verified.back().name = target;
    verified.back().data = bytes;
  }
  for (const std::string& path : unlisted) Log("Update: not listed, not installed: " + path);
  result.installed = true;
  return result;
}
}  // namespace

int64_t InstalledUpdateVersion(const std::string& base_folder) {
  int64_t version = 0;
  const std::string text = Trim(BytesToString(ReadFileBytes(base_folder + "/" + kInstalledVersionPath)));
  return ParseWholeNumber(text, &version) && version > 0 ? version : 0;
}

InstallResult InstallUpdate(const std::string& quarantine, const std::string& base_folder,
                            const std::string& public_key_hex) {
  std::vector<WinsockFile> verified;
  int64_t version = 0;
  InstallResult result = Verify(quarantine, base_folder, public_key_hex, verified, version);
  if (result.installed) {
    for (const WinsockFile& file : verified) {
      if (file.data.empty() ? WriteEmptyFile(file.name) : file.SaveTo(file.name)) {
        ++result.files;
      } else {
        LOG_FAILURE("InstallUpdate", "could not install " + file.name);
        result.installed = false;
      }
    }
    if (result.installed && !RecordInstalledVersion(base_folder, version)) {
      LOG_FAILURE("InstallUpdate", "could not record the installed version in " + std::string(kInstalledVersionPath));
      result.installed = false;
    }
    Log("Update: installed " + IntToString(result.files) + " files of version " + std::to_string(version));
  } else {
    LOG_FAILURE("InstallUpdate", "Update refused: " + result.refusal);
  }
  platform::RemoveFolderTree(quarantine);
  platform::MakeFolder(quarantine);
  return result;
}

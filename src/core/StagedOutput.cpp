/*
 * Gives a tool a randomly named staging folder and later moves its files to the destination. The
 * constructor either sets staging_ or leaves it empty and sets problem_, so Problem has to be
 * checked before Folder is used. Commit lists and syncs the staged files, then prepares their
 * places, then renames them; the destructor removes what remains in staging.
 */
#include "core/StagedOutput.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileSystem.h"

namespace {
// The files under the folder, relative to it, folders before what they hold.
void ListFiles(const std::string& root, const std::string& relative, std::vector<std::string>& files) {
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::ListDirectory(relative.empty() ? root : root + "/" + relative, entries)) return;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.is_folder) ListFiles(root, path, files);
    else files.push_back(path);
  }
}

// Lower-cases the first letter so that the reason reads on after a colon: "Permission denied"
// becomes "permission denied".
std::string SystemReason(int error) {
  std::string reason = std::generic_category().message(error);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}
}  // namespace

// Trailing slashes go first, so "/out//" becomes "/out" while a lone "/" stays.
StagedOutput::StagedOutput(const std::string& destination, const std::string& tool) : destination_(destination) {
  while (destination_.size() > 1 && destination_.back() == '/') destination_.pop_back();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Holds sixteen hexadecimal digits and the terminating zero.
    char random[17];
    std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(platform::RandomBits()));
    const std::string candidate = destination_ + "/." + tool + "-staging-" + random;
    errno = 0;
    if (platform::CreateExclusiveFolder(candidate)) {
      staging_ = candidate;
      return;
    }
    // Only a name already taken is worth another random one; any other error ends the attempts.
    if (errno != EEXIST) break;
  }
  problem_ = SystemReason(errno != 0 ? errno : EEXIST);
}

StagedOutput::~StagedOutput() {
  if (!staging_.empty()) platform::RemoveFolderTree(staging_);
}

std::string StagedOutput::DestinationOf(const std::string& staged) const {
  // Only the staging prefix is exchanged: with destination "/out", "/out/.t-staging-1/a" becomes
  // "/out/a".
  if (staging_.empty() || staged.compare(0, staging_.size(), staging_) != 0) return staged;
  return destination_ + staged.substr(staging_.size());
}

std::string StagedOutput::Commit(std::string& failed) {
  // Until a particular file is being handled, a failure concerns the whole destination.
  failed = destination_;
  if (!problem_.empty()) return problem_;
  std::vector<std::string> files;
  ListFiles(staging_, "", files);
  // One sync of the file system seals every staged file far faster than one sync each.
  errno = 0;
  if (!platform::SyncFileSystem(staging_)) return "cannot be written: " + SystemReason(errno);
  // Every place is made ready before the first rename, so that a folder in a file's place or a
  // folder that cannot be made changes nothing.
  for (const std::string& relative : files) {
    failed = destination_ + "/" + relative;
    const std::string folder = DirectoryOf(failed);
    CreateDirectoryPath(failed);
    // The folder itself is examined, so one that already existed passes just like one made now.
    if (platform::ExaminePath(folder).kind != platform::PathKind::kFolder)
      return "cannot make the folder: " + platform::MakeFolderProblem(folder);
    if (platform::ExaminePath(failed).kind == platform::PathKind::kFolder)
      return std::string("cannot be written: ") + kFolderInFilesPlace;
  }
  for (const std::string& relative : files) {
    failed = destination_ + "/" + relative;
    if (const std::string problem = MoveReplacementIntoPlace(staging_ + "/" + relative, failed); !problem.empty())
      return "cannot be written: " + problem;
  }
  // On success both the reason and the path are empty.
  failed.clear();
  return "";
}

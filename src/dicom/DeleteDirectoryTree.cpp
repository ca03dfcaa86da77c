/*
 * Deletes a storage folder tree, but only after its path has passed a test made on the text of the
 * path. The path and the base folder are both brought to one normal form before they are compared,
 * so differences in spelling do not affect the result.
 */
#include "dicom/DeleteDirectoryTree.h"

#include <vector>

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "platform/FileSystem.h"

namespace {
constexpr std::size_t kMaximumPathLength = 519;

// "/" becomes "" here, which IsDeletableStorageFolder refuses as empty.
std::string CutTrailingSeparators(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// The absolute path with ".", ".." and empty components resolved by text alone; "" when ".."
// climbs above the root.
std::string Normalised(const std::string& path) {
  // The parts act as a stack, so ".." drops the folder before it: "/a/./b//../c" keeps a, pushes
  // b, pops it and gives "/a/c".
  std::vector<std::string> parts;
  for (const std::string& part : Split(path, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string joined;
  for (const std::string& part : parts) joined += "/" + part;
  return joined.empty() ? "/" : joined;
}

std::string LastComponent(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}
}  // namespace

bool IsDeletableStorageFolder(const std::string& path, const std::string& base_folder) {
  const std::string cut = CutTrailingSeparators(CleanPath(path));
  if (cut.empty() || cut.front() != '/' || base_folder.empty() || base_folder.front() != '/')
    return false;
  const std::string base = Normalised(base_folder);
  const std::string target = Normalised(cut);
  if (target.empty() || base == "/" || LastComponent(target) != kStorageFolderName) return false;
  // The separator test keeps siblings out: with base "/data/app" (9 characters),
  // "/data/app2/Scratch" matches the prefix but has '2' at index 9.
  return target.size() > base.size() + 1 && target.compare(0, base.size(), base) == 0 &&
         target[base.size()] == '/';
}

int DeleteDirectoryTree(const std::string& path, const std::string& base_folder) {
  const std::string cut = CutTrailingSeparators(path);
  // Tested first, so a path that is too long gives this code even if it would also be refused.
  if (cut.size() > kMaximumPathLength) return kDeleteTooLong;
  if (!IsDeletableStorageFolder(cut, base_folder)) return kDeleteRefused;
  return platform::RemoveFolderTree(Normalised(CleanPath(cut))) ? kDeleteDone : kDeleteFailed;
}

int DeleteDirectoryTree(const std::string& path) { return DeleteDirectoryTree(path, BaseFolder()); }

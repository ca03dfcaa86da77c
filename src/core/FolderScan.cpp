/*
 * Walks a folder depth first in two ways: into a tree of nodes that is sorted and can be
 * flattened, or straight into a callback. Both take their entries from VisibleEntries, so a hidden
 * folder hides everything below it. The filter applies to file names alone; subfolders are entered
 * whatever they are called.
 */
#include "core/FolderScan.h"

#include <algorithm>

#include "platform/FileSystem.h"

namespace {
// The entries a walk may visit: neither hidden nor "." and "..".
std::vector<platform::DirectoryEntry> VisibleEntries(const std::string& folder) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(folder, entries);
  // Leaving "." or ".." in would send the recursive walks back into folders they are already in.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const platform::DirectoryEntry& e) {
                                 return e.is_hidden || e.name == "." || e.name == "..";
                               }),
                entries.end());
  return entries;
}
}  // namespace

// The node's lists are added to, not emptied first, so pass a fresh node.
void ScanDirectoryTree(DirectoryNode& node, const std::string& folder, bool recurse, const std::string& filter) {
  node.path = folder;
  node.recurse = recurse;
  for (const platform::DirectoryEntry& entry : VisibleEntries(folder)) {
    if (entry.is_folder) {
      if (!recurse) continue;
      node.children.emplace_back();
      // Scanning "/a" names its child "/a/b/" and a file in it "/a/b//x".
      ScanDirectoryTree(node.children.back(), folder + "/" + entry.name + "/", recurse, filter);
    } else if (entry.name.find(filter) != std::string::npos) {
      node.files.push_back(folder + "/" + entry.name);
    }
  }
  std::sort(node.files.begin(), node.files.end());
  // Child paths end in "/", so "/a/b-1/" comes before "/a/b/", because "-" sorts below "/".
  std::stable_sort(node.children.begin(), node.children.end(),
                   [](const DirectoryNode& a, const DirectoryNode& b) { return a.path < b.path; });
}

std::vector<std::string> FlattenDirectoryTree(const DirectoryNode& node) {
  std::vector<std::string> all = node.files;
  for (const DirectoryNode& child : node.children) {
    const std::vector<std::string> below = FlattenDirectoryTree(child);
    all.insert(all.end(), below.begin(), below.end());
  }
  return all;
}

void ListFilesRecursive(const std::string& folder, bool recurse,
                        const std::function<void(const std::string&)>& file_found) {
  for (const platform::DirectoryEntry& entry : VisibleEntries(folder)) {
    if (!entry.is_folder)
      file_found(folder + entry.name);
    else if (recurse)
      ListFilesRecursive(folder + entry.name + "/", recurse, file_found);
  }
}

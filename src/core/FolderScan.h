// core/FolderScan.h
// Two walks over a folder on disk that skip hidden entries, "." and "..":
// ScanDirectoryTree reads a folder (and, when asked, its subfolders) into a tree of nodes with
// sorted file lists, which FlattenDirectoryTree turns into one list (the screenshot list);
// ListFilesRecursive hands each file it meets to a function, keeping and sorting nothing (the
// series loader). A folder that cannot be read gives nothing; nothing is reported.
// Stateless; any thread. The tree is a plain value owned by the caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DirectoryNode {
  std::string path;  // the folder path the node was scanned with
  bool recurse = false;
  std::vector<DirectoryNode> children;  // one per subfolder when recursing, sorted by path
  std::vector<std::string> files;       // paths of the matching files, sorted byte by byte
};

// Fills the node from the folder (given without a trailing "/"). A file matches when its name
// contains the filter anywhere (case-sensitive; "" matches all); its path is folder + "/" + name.
// A subfolder, when recursing, is scanned as folder + "/" + name + "/", so files below it carry
// "//" before their names, which the system reads as one separator.
void ScanDirectoryTree(DirectoryNode& node, const std::string& folder, bool recurse, const std::string& filter);

// The node's files in order, then each child's flattened list in order (depth first).
std::vector<std::string> FlattenDirectoryTree(const DirectoryNode& node);

// Calls file_found with folder + name for each file, in the order the system lists them,
// entering each subfolder at once when recursing. The folder must end with "/".
void ListFilesRecursive(const std::string& folder, bool recurse,
                        const std::function<void(const std::string&)>& file_found);

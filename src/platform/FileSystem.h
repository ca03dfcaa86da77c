// platform/FileSystem.h
// What the core needs to know about files and folders, from POSIX: the kind, size and time of a
// path, making one folder, the entries of a folder, and the current directory.
// Implemented: all of the below. "Hidden" is the Linux convention of a name that begins with ".".
// Symbolic links are followed. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class PathKind { kNone, kFile, kFolder };

struct PathInfo {
  PathKind kind = PathKind::kNone;  // kNone when the path names nothing (or a dangling link)
  uint64_t size = 0;                // bytes, for a file
  int64_t modified = 0;             // last write, seconds since 1970 UTC
  bool special = false;             // a file that is a device, a pipe or a socket
};

// The facts of the path; kind kNone when it cannot be examined.
PathInfo ExaminePath(const std::string& path);

// Makes one folder; true when it was made or already exists. The parent must exist. A folder made
// inside a group's shared folder is shared with that group (platform/AccountModes.h).
bool MakeFolder(const std::string& path);
// The same; "" when it was made or already exists, else the system's reason.
std::string MakeFolderProblem(const std::string& path);
// Whether a file can be made and written in the folder: "" when it can (the trial file, of that
// name, is removed again), else the system's reason.
std::string FolderWriteProblem(const std::string& folder, const std::string& trial_name);
// Whether the file can be opened for reading: "" when it can, else the system's reason.
std::string FileOpenProblem(const std::string& path);

// A reason is the system's own, as a phrase: "no space left on device", "too many open files".
// The reason an error number (errno) stands for.
std::string SystemErrorText(int error);
// The reason of the calling thread's last failed call, "" when none failed since
// ForgetSystemError: for a library that keeps it to itself.
std::string LastSystemError();
void ForgetSystemError();

// Deletes a folder with everything in it, depth first. Symbolic links inside are removed as links,
// never followed; a path that is itself a link is refused. True when nothing is left (a missing
// path counts as done). The caller decides which paths may be deleted at all.
bool RemoveFolderTree(const std::string& path);

struct DirectoryEntry {
  std::string name;
  bool is_folder = false;
  bool is_hidden = false;  // the name begins with "." ("." and ".." too)
  uint64_t size = 0;       // bytes, for a file; 0 for a folder
};

// Every entry of the folder, "." and ".." included, in the order the system gives them; false and
// no entries when the folder cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);

// The absolute path with every symbolic link, "." and ".." resolved; "" when the path does not
// exist or cannot be resolved.
std::string ResolvedPath(const std::string& path);

// Gives the file at from the name to, replacing a file (or link, never followed) of that name in
// one step. Both must lie on the same file system. True when done.
bool RenameFile(const std::string& from, const std::string& to);
// Writes the file's data through to the disk (fsync), so that a rename after it never names a file
// that a crash could leave empty. True when done.
bool SyncFile(const std::string& path);
// Writes the data of every file on the file system that holds the path through to the disk in one
// call (syncfs): for many new files far cheaper than a sync of each. True when done.
bool SyncFileSystem(const std::string& path);
// Deletes one file (a link as a link); true when it is gone, or was never there.
bool RemoveFile(const std::string& path);

// The process's current directory without a trailing "/"; "" when it cannot be read.
std::string CurrentDirectory();

}  // namespace platform

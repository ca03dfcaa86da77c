// platform/ExclusiveFile.h
// The POSIX steps of the program's one file writer (core/ReplaceFile.h): a file made new by this
// process and no other, written through its descriptor, given the mode and owner of the file it
// replaces, and put in place by rename; the links at a target followed; the temporaries a killed
// run left told from those a live writer holds. Implemented: all of the below, on Linux. Each
// call that fails leaves the reason in errno. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Makes the file, which must not exist, open for writing: an entry of that name of any kind (a
// link too, which is never followed) makes it fail with EEXIST. `mode` as a plain create takes it
// (the umask applies). The file is locked (flock) while the descriptor is open, so that
// RemoveFileNoOneHolds leaves it alone. The descriptor, or -1.
int CreateExclusiveFile(const std::string& path, unsigned mode);
// Makes the folder, which must not exist (EEXIST otherwise), readable by its owner only.
bool CreateExclusiveFolder(const std::string& path);
// Writes every byte, going on after a partial write or an interruption; false at the first failure.
bool WriteToFile(int descriptor, const void* data, std::size_t size);
// fsync: the data on the disk.
bool SyncDescriptor(int descriptor);
bool CloseDescriptor(int descriptor);

// Gives the open file the permission bits of the file at `model` and its owner and group where
// the process may (a refusal, EPERM, is no failure: another account's file, a file system
// without owners). False when the model cannot be examined or the bits cannot be set.
bool TakeModeAndOwner(int descriptor, const std::string& model);
// Whether the process may write the existing file at the path (as its effective user); false
// with errno (EACCES, EROFS) when not.
bool MayWriteFile(const std::string& path);

// The path a chain of symbolic links at `path` ends at (a relative link read from the folder of
// the link); the path itself when it is no link; the last name of a dangling chain. "" with errno
// ELOOP after 40 links.
std::string FollowLinks(const std::string& path);

// Gives `from` the name `to` only when no entry has that name (EEXIST otherwise), in one step.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// Removes the plain file at the path unless a live process holds its lock (CreateExclusiveFile):
// for the temporaries of runs that ended before they could. A link is not followed and not
// removed. True when it was removed.
bool RemoveFileNoOneHolds(const std::string& path);

// 64 bits from the system's random source: name parts no other account can foresee.
uint64_t RandomBits();

}  // namespace platform

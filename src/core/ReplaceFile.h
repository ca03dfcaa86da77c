// core/ReplaceFile.h
// The one writer of every file the program keeps. The bytes go to a temporary file beside the
// target; every write, the flush, the sync to the disk and the close are checked; only then is the
// temporary renamed over the target and the folder synced. A reader, a crash, a kill or a power
// cut therefore finds the old file or the new one, never half of one. On any failure the target
// is left as it was, the temporary is removed, and the reason comes back in words for the user:
// "a folder has its name", or the system's reason ("no space left on device", "permission
// denied"). Any thread; two writers of the same path must not overlap.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The reason given when a folder stands where the file goes.
constexpr const char* kFolderInFilesPlace = "a folder has its name";
// The reason given for a device, a pipe or a socket, which a renamed file would take the place of.
constexpr const char* kNoPlainFile = "it is not a plain file (a device, a pipe or a socket)";

// "" when the file now holds `contents`; otherwise why not.
std::string ReplaceFileContents(const std::string& path, const std::string& contents);

// The streaming form, for files too large to hold whole (the scan cache, downloads):
//   FileReplacement out(path);
//   out.Write(header, n); out.Write(body, m);
//   const std::string problem = out.Commit();  // "" when the target now holds both
// A replacement dropped before a successful Commit leaves the target as it was and removes its
// temporary. Several files meant to change together (an update) are each written and sealed
// first, and committed only when all of them sealed.
class FileReplacement {
 public:
  // The temporary is the target's path with ".tmp" added (a name too long for that is cut and
  // marked with its hash).
  explicit FileReplacement(std::string path);
  // A temporary name of the caller's, in the target's folder (the same file system).
  FileReplacement(std::string path, std::string temporary);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes. False once any write has failed; the later ones then do nothing and Seal and
  // Commit give the first failure's reason.
  bool Write(const void* data, std::size_t size);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

  // Ends the writing: flush, sync to the disk, close. "" when the temporary now holds every byte
  // written, which it keeps until Commit or the end of this object; otherwise the reason, and the
  // temporary is removed.
  std::string Seal();
  // Seals if not yet sealed, then renames the temporary over the target and syncs the folder. ""
  // when the target holds the new bytes; otherwise the reason, the target as it was.
  std::string Commit();

  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void Fail(int error);
  void Discard();

  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  std::string failure_;  // the first failure's reason, "" while none
  bool sealed_ = false;
  bool committed_ = false;
};

// Renames a temporary that holds a whole, synced file over the target and syncs the folder, as
// Commit's last step does: for a caller that finishes replacements a killed run had sealed. "" or
// the reason.
std::string MoveReplacementIntoPlace(const std::string& temporary, const std::string& path);

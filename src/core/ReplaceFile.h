// core/ReplaceFile.h
// The one writer of every file the program keeps. The bytes go to a temporary file of the
// writer's own beside the target, made new by this process (never a file or link someone else
// put there) under a name with a random part that marks it as the writer's; every write, the
// sync to the disk and the close are checked; the temporary takes the old file's mode, and its
// owner and group where the process may; only then is it renamed over the target and the folder
// synced. A reader, a crash, a kill or a power cut therefore finds the old file or the new one,
// never half of one, and two writers of one file each put a whole file in place. A link at the
// target is followed: the file it names is replaced in its own folder and the link stays. On any
// failure before the rename the target is left as it was, the temporary is removed, and the
// reason comes back in words for the user: "a folder has its name", or the system's reason ("no
// space left on device", "permission denied"). The writer removes and writes no file it did not
// make. Any thread.
#pragma once

#include <cstddef>
#include <string>

// The reason given when a folder stands where the file goes.
constexpr const char* kFolderInFilesPlace = "a folder has its name";
// The reason given for a device, a pipe or a socket, which a renamed file would take the place of.
constexpr const char* kNoPlainFile = "it is not a plain file (a device, a pipe or a socket)";
// The reason given when a new file's name is taken (WriteNewFileContents, CommitAsNew).
constexpr const char* kNameInUse = "a file has that name";

// "" when the file now holds `contents`; otherwise why not.
std::string ReplaceFileContents(const std::string& path, const std::string& contents);
// The same for a file that must not replace one: "" when a new file of that name holds
// `contents`; kNameInUse when an entry has the name, which stays as it was; otherwise why not.
std::string WriteNewFileContents(const std::string& path, const std::string& contents);

// The streaming form, for files too large to hold whole (the scan cache, downloads):
//   FileReplacement out(path);
//   out.Write(header, n); out.Write(body, m);
//   const std::string problem = out.Commit();  // "" when the target now holds both
// A replacement dropped before a successful Commit leaves the target as it was and removes its
// temporary. Several files meant to change together (an update) are each written and sealed
// first, and committed only when all of them sealed. One owner, one thread.
class FileReplacement {
 public:
  // The writer's own temporary, in the folder of the file a link at the path names.
  explicit FileReplacement(std::string path);
  // A temporary name of the caller's, in the target's folder (the same file system); no entry
  // may have that name yet. A link at the path is replaced, not followed.
  FileReplacement(std::string path, std::string temporary);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends bytes. False once any write has failed; the later ones then do nothing and Seal and
  // Commit give the first failure's reason.
  bool Write(const void* data, std::size_t size);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

  // Ends the writing: sync to the disk, the target's mode and owner given, the caller's temporary
  // closed. "" when the temporary now holds every byte written, which it keeps until Commit or
  // the end of this object; otherwise the reason, and the temporary is removed.
  std::string Seal();
  // Seals if not yet sealed, then renames the temporary over the target and syncs the folder. ""
  // when the target holds the new bytes; otherwise the reason, the target as it was. A folder
  // sync that fails after the rename leaves the save done: it is logged with the reason.
  std::string Commit();
  // As Commit, but only when no entry has the target's name: kNameInUse when one has.
  std::string CommitAsNew();

  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  bool TargetTakesAFile();
  void Create(unsigned mode);
  std::string PlaceTemporary(bool replacing);
  void Fail(int error);
  void Discard();

  std::string path_;
  std::string target_;  // the file replaced: path_, or where the links at path_ end
  std::string temporary_;
  int descriptor_ = -1;
  bool own_name_ = false;  // the writer's own temporary, held open (and locked) until the rename
  bool made_ = false;      // the temporary was made by this object
  std::string failure_;    // the first failure's reason, "" while none
  bool sealed_ = false;
  bool committed_ = false;
};

// Renames a temporary that holds a whole, synced file over the target and syncs the folder, as
// Commit's last step does: for a caller that finishes replacements a killed run had sealed. "" or
// the reason.
std::string MoveReplacementIntoPlace(const std::string& temporary, const std::string& path);

// Whether a file name (no folder) is one the writer gives its own temporaries:
// ".<the target's name, cut to fit>.vexa-<16 hexadecimal digits>.tmp".
bool IsReplacementTemporaryName(const std::string& name);

// The sync of a folder after a rename into it; tests put a failing one in its place. nullptr
// restores the real one (platform::SyncFile). Set only while no file is written.
using FolderSync = bool (*)(const std::string& folder);
void UseFolderSync(FolderSync sync);

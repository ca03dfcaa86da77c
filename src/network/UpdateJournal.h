// network/UpdateJournal.h
// The record of an update install in progress, Viewer/update.journal, and the names the install
// keeps for itself, so that a run stopped at any moment (a kill, a power cut) leaves the next run
// what it needs to finish or undo it. The record, one line each:
//   staging|installing <version>
//   [new:]<target>.update-staged      one a target, relative to the base folder, in the manifest's order
// "staging": the files are being written beside their targets; nothing is installed yet.
// "installing": every staged file is whole and synced; "new:" marks a target that did not exist.
// Each replaced target is kept beside it (its kept file) until the install is done, so that it can
// be put back. The version is never taken from here: the install keeps the verified manifest
// beside the record (kKeptManifestPath) and the version comes from that alone. The record is read
// as a manifest's names are: a name that is not a staged file's, or whose existing folders lead
// out of the base folder, makes it unreadable. The update thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kUpdateJournalPath = "Viewer/update.journal";
// The update's signed manifest, kept with its staged files until the install is done or undone.
constexpr const char* kKeptManifestPath = "Viewer/update.journal.manifest";
constexpr const char* kStagedSuffix = ".update-staged";
constexpr const char* kKeptSuffix = ".update-old";
// The temporary each of the install's own files is written through (the file's path with it added).
constexpr const char* kInstallTemporarySuffix = ".tmp";

struct JournalTarget {
  std::string relative;  // to the base folder
  bool is_new = false;   // "installing": no file stood there before the install
};

struct UpdateJournal {
  enum class Stage { kStaging, kInstalling };
  Stage stage = Stage::kStaging;
  int64_t version = 0;  // as written: never recorded from here
  std::vector<JournalTarget> targets;  // in the manifest's order
};

// Where a target's staged and kept files go: its path with the suffix added, or, when that name
// would be longer than a folder entry may be (255 bytes), cut and marked with a hash of the whole
// name, so that every name a manifest may list can be installed.
std::string StagedPathOf(const std::string& target_path);
std::string KeptPathOf(const std::string& target_path);

// True for a name (relative to the base folder) the install keeps for itself: staged and kept
// files, the record, the kept manifest and their temporaries. A manifest may list none of them.
bool IsInstallOwnName(const std::string& relative);

// Writes the file through its own temporary (path + kInstallTemporarySuffix), which any earlier
// entry of that name (a link, a leftover) is removed from first: "" when the file now holds the
// text; otherwise why not.
std::string WriteInstallFile(const std::string& path, const std::string& text);

// "" when the base folder's record now holds the journal; otherwise why not.
std::string WriteUpdateJournal(const std::string& base_folder, const UpdateJournal& journal);

enum class JournalRead { kNone, kRead, kUnreadable };
// kUnreadable (with the reason) for a record this program did not write: a stage, version or name
// it would not have written, or a name whose folders lead out of the base folder.
JournalRead ReadUpdateJournal(const std::string& base_folder, UpdateJournal& journal, std::string* problem);

// Removes the record, the kept manifest and the temporaries of both.
void RemoveUpdateJournal(const std::string& base_folder);

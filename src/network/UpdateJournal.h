// network/UpdateJournal.h
// The record of an update install in progress, Viewer/update.journal, written through the one
// writer (core/ReplaceFile.h), so that a run stopped at any moment leaves the next run what it
// needs to decide. Before the first file is written beside its target the record says "staging"
// and names every staged file, in the manifest's order: nothing is installed yet, and a run that
// finds it removes them. Once every one of them is whole and synced it says "installing": from
// then on the install goes through, and a run that finds it renames what is left and records the
// version. A staged file is its target's path with kStagedSuffix added. The update thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kUpdateJournalPath = "Viewer/update.journal";
constexpr const char* kStagedSuffix = ".update-staged";

struct UpdateJournal {
  enum class Stage { kStaging, kInstalling };
  Stage stage = Stage::kStaging;
  int64_t version = 0;
  std::vector<std::string> targets;  // relative to the base folder, in the manifest's order
};

// True for a name that ends as a staged file's does: the install keeps such names for itself.
bool IsStagedName(const std::string& path);

// "" when the base folder's journal now holds the record; otherwise why not.
std::string WriteUpdateJournal(const std::string& base_folder, const UpdateJournal& journal);

enum class JournalRead { kNone, kRead, kUnreadable };
// kUnreadable (with the reason) for a record this program did not write: a stage, version or name
// it would not have written.
JournalRead ReadUpdateJournal(const std::string& base_folder, UpdateJournal& journal, std::string* problem);

void RemoveUpdateJournal(const std::string& base_folder);

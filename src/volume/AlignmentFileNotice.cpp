#include "volume/AlignmentFileNotice.h"

#include <mutex>
#include <set>
#include <utility>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "gui/MessageBoxForm.h"

namespace {
const char* FileName(AlignmentFileKind kind) {
  return kind == AlignmentFileKind::kScans ? "The scan's alignment file"
                                           : "A volume's own alignment file";
}

// The path as the README writes it, from the program's folder: the box that shows it is narrow,
// and the folder it lies in is the user's own.
std::string ShownPath(const std::string& path) {
  const std::string base = BaseFolder() + "/";
  return path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path;
}

// What the user can do about a save that failed, for the writer's reason: freeing disk space
// helps a full disk only.
std::string StepFor(const std::string& problem) {
  static const std::pair<const char*, const char*> kSteps[] = {
      {kFolderInFilesPlace, "Move that folder away"},
      {"no space left on device", "Free space on its disk"},
      {"disk quota exceeded", "Free space within your disk quota"},
      {"permission denied", "Allow writing to its folder"},
      {"operation not permitted", "Allow writing to its folder"},
      {"read-only file system", "Make its disk writable"},
      {"no such file or directory", "Make its folder again"},
      {"not a directory", "Move away the file that has its folder's name"},
      {"too many open files",
       "Close the program and start it again, or raise its limit of open files"},
      {"too many open files in system", "Close other programs"},
  };
  for (const auto& [reason, step] : kSteps)
    if (problem == reason) return step;
  return "Ask your system administrator about that reason";
}

void Tell(const std::string& message) {
  Log(message);
  ShowMessageBox(message, "Alignment");
}

// The files whose last save failed and was told.
struct FailedSaves {
  std::mutex mutex;
  std::set<std::string> paths;
};

FailedSaves& TheFailedSaves() {
  static FailedSaves failed;
  return failed;
}

// True the first time the path fails after a successful save (or ever); a save clears it.
bool IsNewFailure(const std::string& path, bool failed) {
  FailedSaves& saves = TheFailedSaves();
  std::lock_guard<std::mutex> lock(saves.mutex);
  if (!failed) {
    saves.paths.erase(path);
    return false;
  }
  return saves.paths.insert(path).second;
}
}  // namespace

void TellUnreadableAlignmentFile(AlignmentFileKind kind, const std::string& path,
                                 const std::string& reason, const std::string& kept) {
  const std::string what = std::string(FileName(kind)) + " cannot be read: " + reason + ".\n";
  if (kept.empty()) {
    Tell(what + ShownPath(path) +
         "\nIt could not be moved aside, and the next alignment replaces it: copy it elsewhere "
         "now to keep it.");
    return;
  }
  Tell(what + "It is kept as " + ShownPath(kept) + ".\n" +
       (kind == AlignmentFileKind::kScans
            ? "The atlas starts unaligned: align it again"
            : "The volume keeps the window and threshold it opened with: set them again") +
       ", or mend the kept copy and rename it back.");
}

void ReportAlignmentSave(AlignmentFileKind kind, const std::string& path,
                         const std::string& problem) {
  if (!IsNewFailure(path, !problem.empty())) return;
  const std::string unsaved = kind == AlignmentFileKind::kScans
                                  ? "the alignment is not saved"
                                  : "its window and threshold are not saved";
  Tell(std::string(FileName(kind)) + " cannot be saved: " + problem + ".\n" + ShownPath(path) +
       "\n" + StepFor(problem) + "; until then " + unsaved + ".");
}

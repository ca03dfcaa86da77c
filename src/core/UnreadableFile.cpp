/*
 * Counts up until a name is unused, then renames: with a.cfg.unreadable taken, a.cfg becomes
 * a.cfg.unreadable.2.
 */
#include "core/UnreadableFile.h"

#include "platform/FileSystem.h"

std::string MoveUnreadableFileAside(const std::string& path) {
  const std::string first = path + kUnreadableSuffix;
  std::string kept = first;
  for (int number = 2; platform::ExaminePath(kept).kind != platform::PathKind::kNone; ++number)
    kept = first + "." + std::to_string(number);
  return platform::RenameFile(path, kept) ? kept : "";
}

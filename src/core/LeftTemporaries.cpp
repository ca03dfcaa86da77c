/*
 * Handles one folder at a time: names choose the candidates, and the platform's removal call
 * decides whether each one goes. A folder that cannot be listed counts as 0, and a file that stays
 * is passed over.
 */
#include "core/LeftTemporaries.h"

#include <vector>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/ReplaceFile.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileSystem.h"

int RemoveLeftTemporaries(const std::string& folder) {
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::ListDirectory(folder, entries)) return 0;
  int removed = 0;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.is_folder || !IsReplacementTemporaryName(entry.name)) continue;
    const std::string path = JoinPath(folder, entry.name);
    if (!platform::RemoveFileNoOneHolds(path)) continue;
    Log("Removed a temporary file a stopped run left: " + path);
    ++removed;
  }
  return removed;
}

void RemoveTemporariesOfStoppedRuns(const std::string& base_folder, const std::string& save_folder_name) {
  // The empty entry is the base folder itself, passed on unjoined because JoinPath would add a "/"
  // to it.
  for (const std::string& folder : {std::string(), std::string("Viewer"), std::string("Viewer/Zodu"),
                                    "Viewer/Zodu/" + save_folder_name, std::string("Images")})
    RemoveLeftTemporaries(folder.empty() ? base_folder : JoinPath(base_folder, folder));
}

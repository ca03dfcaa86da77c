// core/LeftTemporaries.h
// The temporaries of the file writer (core/ReplaceFile.h) that a killed run left behind, removed
// at the next start in the folders the program writes. Only files that carry the writer's mark
// go, and only those no live writer holds (another program writing there keeps its own); a user's
// file, a link or a folder of a like name stays. Any thread.
#pragma once

#include <string>

// Removes them directly in the folder (not in its subfolders), logging each; the count removed.
int RemoveLeftTemporaries(const std::string& folder);
// The same in the base folder, Viewer/, Viewer/Zodu/, the save folder Viewer/Zodu/<save folder
// name>/ and Images/ (the scan cache).
void RemoveTemporariesOfStoppedRuns(const std::string& base_folder, const std::string& save_folder_name);

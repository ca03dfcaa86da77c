// tools/SaveFolder.h
// Where the user's saved work (draw files) lies: the save folder Viewer/Zodu/<save-folder name>/
// under the base folder, and the name the company server knows a saved file by: the same relative
// path with "\" between its parts. The save-folder name is the one start-up stores in
// ProgramGlobals. Stateless; any thread once start-up has run.
#pragma once

#include <string>

// The save folder's full path, ending in "/".
std::string SaveFolderPath();
// The full local path of a file of the save folder (file name with its extension).
std::string SavedFilePath(const std::string& file_name);
// "Viewer\Zodu\<save-folder name>\" + the file name: what the server is asked for and stores.
std::string SavedFileServerName(const std::string& file_name);

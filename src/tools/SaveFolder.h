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

// Why `name` (a saved file's name without its extension, typed by the user or listed by the
// server) cannot name a file directly in the save folder, in words for the user ("it holds
// \":\"", "it is too long: 400 bytes, at most 249"); "" when it can. A name is refused when it
// is empty, only dots, holds "/", "\", ":" or a zero byte, or is too long with the extension for
// a folder entry, and when name + extension fails the check every name a server sends must pass
// (network/ReceivedName.h).
std::string SaveFileNameRefusal(const std::string& name, const std::string& extension);

#include "tools/SaveFolder.h"

#include "core/FileHelpers.h"
#include "core/ProgramGlobals.h"
#include "network/WinsockClientThread.h"

std::string SaveFolderPath() {
  return BaseFolder() + "/Viewer/Zodu/" + TheProgramGlobals().SaveFolderName + "/";
}

std::string SavedFilePath(const std::string& file_name) { return SaveFolderPath() + file_name; }

std::string SavedFileServerName(const std::string& file_name) {
  // The upload names a sent file the same way, so a file fetched back lands where it was saved.
  return SaveFileUploadName(file_name, "", TheProgramGlobals().SaveFolderName);
}

#include "tools/SaveFolder.h"

#include "core/FileHelpers.h"
#include "core/ProgramGlobals.h"
#include "network/ReceivedName.h"
#include "network/WinsockClientThread.h"

std::string SaveFolderPath() {
  return BaseFolder() + "/Viewer/Zodu/" + TheProgramGlobals().SaveFolderName + "/";
}

std::string SavedFilePath(const std::string& file_name) { return SaveFolderPath() + file_name; }

std::string SavedFileServerName(const std::string& file_name) {
  // The upload names a sent file the same way, so a file fetched back lands where it was saved.
  return SaveFileUploadName(file_name, "", TheProgramGlobals().SaveFolderName);
}

std::string SaveFileNameRefusal(const std::string& name, const std::string& extension) {
  if (name.empty()) return "empty name";
  if (name.find_first_not_of('.') == std::string::npos) return "a name of dots only";
  // The local path and the server's name must be the same one file of the save folder.
  if (name.find_first_of("/\\") != std::string::npos) return "name holds a folder separator";
  const CheckedName checked = CheckReceivedName(name + extension);
  return checked.accepted ? "" : checked.refusal;
}

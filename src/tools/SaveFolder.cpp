#include "tools/SaveFolder.h"

#include <algorithm>

#include "core/FileHelpers.h"
#include "core/ProgramGlobals.h"
#include "core/StringHelpers.h"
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
  if (name.empty()) return "it is empty";
  if (name.find_first_not_of('.') == std::string::npos) return "it is only dots";
  // The local path and the server's name must be the same one file of the save folder.
  if (name.find_first_of("/\\") != std::string::npos) return "it holds \"/\" or \"\\\"";
  if (name.find(':') != std::string::npos) return "it holds \":\"";
  if (name.find('\0') != std::string::npos) return "it holds a zero byte";
  // The extension takes its share of the longest name a folder entry may have.
  const std::size_t longest = kLongestNamePart - std::min(extension.size(), kLongestNamePart);
  if (name.size() > longest)
    return FormatString("it is too long: %zu bytes, at most %zu", name.size(), longest);
  const CheckedName checked = CheckReceivedName(name + extension);
  return checked.accepted ? "" : checked.refusal;
}

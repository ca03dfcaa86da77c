/*
 * Keeps the server port and the update switch in one object and moves them to and from an XML
 * file. Init, or else the first getter, loads the file; when Load returns false, the values then
 * in force are saved in its place. loaded is set even if that save fails, so the getters do not
 * try again.
 */
#include "network/PortConfig.h"

#include <tinyxml.h>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"
#include "network/WireNumber.h"

namespace {

constexpr int32_t kLowestPort = 1;
constexpr int32_t kHighestPort = 65535;

// The Value attribute of the first top-level element of that name; false when there is none.
bool TopLevelValue(TiXmlDocument& document, const char* name, std::string& value) {
  TiXmlNode* node = document.FirstChild(name);
  if (node == nullptr || node->ToElement() == nullptr) return false;
  const char* attribute = node->ToElement()->Attribute("Value");
  // An element without the attribute still counts as found, with an empty text; the caller's
  // number reading then judges it.
  value = attribute != nullptr ? attribute : "";
  return true;
}

std::string InFolder(const std::string& folder) {
  return folder.empty() ? PortConfig::kFileName : folder + "/" + PortConfig::kFileName;
}

}  // namespace

void PortConfig::Init(const std::string& folder) {
  // The defaults go in first because a failed Load may leave one or both fields untouched.
  loaded = false;
  connectionPort = kDefaultConnectionPort;
  shouldUpdate = false;
  if (!Load(InFolder(folder))) Save(InFolder(folder));
  loaded = true;
}

bool PortConfig::Load(const std::string& path) {
  if (!FileExists(path)) return false;
  TiXmlDocument document;
  if (!LoadXmlFile(document, path)) return false;

  std::string text;
  if (!TopLevelValue(document, "ConnectionPort", text)) return false;
  int32_t port = 0;
  // A bad port does not fail the load. With 70000 in the file the port becomes 63026 and reading
  // goes on, so the file is not rewritten on that account.
  if (!ReadWireInt32(text, port)) {
    port = kDefaultConnectionPort;
  } else if (port < kLowestPort || port > kHighestPort) {
    LOG_FAILURE("PortConfig::Load", path + ": ConnectionPort " + text + " is outside " +
                                        IntToString(kLowestPort) + "-" + IntToString(kHighestPort) +
                                        "; using " + IntToString(kDefaultConnectionPort));
    port = kDefaultConnectionPort;
  }
  connectionPort = port;
  Log("Connection Port: " + text);

  if (!TopLevelValue(document, "ShouldUpdate", text)) return false;
  int32_t update = 0;
  // A bad switch does fail the load, but the port read above is kept: a file with port 5000 and no
  // ShouldUpdate is written anew with 5000 and the switch in force.
  if (!ReadWireInt32(text, update)) return false;
  shouldUpdate = update != 0;
  Log("Should Update: " + text);
  return true;
}

bool PortConfig::Save(const std::string& path) const {
  const std::string problem = Write(path);
  if (!problem.empty()) LOG_FAILURE("PortConfig::Save", path + ": " + problem);
  return problem.empty();
}

std::string PortConfig::Write(const std::string& path) const {
  TiXmlDocument document;
  // LinkEndChild hands each node to the document, which deletes it; the nodes must not be freed
  // here.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* port = new TiXmlElement("ConnectionPort");
  port->SetAttribute("Value", IntToString(connectionPort).c_str());
  document.LinkEndChild(port);
  auto* update = new TiXmlElement("ShouldUpdate");
  update->SetAttribute("Value", shouldUpdate ? "1" : "0");
  document.LinkEndChild(update);
  return SaveXmlFile(document, path);
}

// Unlike Init, this does not put the defaults back, so values already set in the public fields
// stand where the file gives none.
void PortConfig::LoadOnFirstUse() {
  if (loaded) return;
  const std::string path = InFolder(BaseFolder());
  if (!Load(path)) Save(path);
  loaded = true;
}

int32_t PortConfig::GetConnectionPort() {
  LoadOnFirstUse();
  return connectionPort;
}

bool PortConfig::GetShouldUpdate() {
  LoadOnFirstUse();
  return shouldUpdate;
}

PortConfig& ThePortConfig() {
  static PortConfig config;
  return config;
}

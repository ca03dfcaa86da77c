/*
 * Names the work file, builds its XML document and restores a scene from one. Both directions go
 * through SaveOrLoadState, whose first argument is true for saving and false for loading.
 */
#include "tools/InfoWorkFile.h"

#include <tinyxml.h>

#include "atlasviews/DataDazo.h"
#include "core/HostInfo.h"
#include "core/Paths.h"

namespace {
const std::string kExtension = ".info";
}

std::string InfoWorkFilePath(const std::string& chosen) {
  const size_t first = chosen.find(kExtension);
  if (first != std::string::npos && first + kExtension.size() == chosen.size()) return chosen;
  return chosen + kExtension;
}

bool BuildInfoWorkDocument(TiXmlDocument& document, DataDazo& scene) {
  // LinkEndChild hands the node to the document, which deletes it later, so nothing is freed here.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("Document");
  root->SetAttribute("CreationDateTime", FormatTime("%Y%m%d %H%M%S", Now64()));
  root->SetAttribute("CreationUserName", GetLocalUserName());
  root->SetAttribute("CreationHostName", GetLocalHostName());
  document.LinkEndChild(root);
  return scene.SaveOrLoadState(true, 0, root);
}

bool RestoreFromInfoWorkDocument(TiXmlDocument& document, DataDazo& scene) {
  return scene.SaveOrLoadState(false, 0, document.FirstChildElement("Document"));
}

/*
 * Turns the program's XML shader definitions into entries and compiles the full ones into Shader
 * objects. LoadProgramDefinitions fills the list, CompileAll then passes each full entry to
 * CompileEntry, which expands the includes stage by stage against the same list, and GetShader
 * hands out the result. Loading has to come first and be complete, because an include finds only
 * definitions already in the list. Failures are logged or reported and the remaining entries are
 * still handled.
 */
#include "volume/ShaderManager.h"

#include <tinyxml.h>

#include "core/Log.h"
#include "core/ProgramResources.h"
#include "core/StringHelpers.h"
#include "core/XmlFile.h"
#include "volume/GraphicsErrorReport.h"
#include "volume/ShaderText.h"

namespace {

// A missing or empty child gives an empty text, which Shader takes as a stage that is not there.
std::string StageText(const TiXmlElement& root, const char* stage) {
  const TiXmlElement* element = root.FirstChildElement(stage);
  if (element == nullptr || element->GetText() == nullptr) return "";
  return element->GetText();
}

using StageField = std::string ShaderEntry::*;

std::string ExpandStage(const ShaderManager& list, const ShaderEntry& entry, StageField stage) {
  // An include resolves to the same stage of the named entry: a fragment text gets that entry's
  // fragment text, never its vertex text. Full entries can be included as well as headers. The
  // returned pointer leads into the list, which must not change during the expansion.
  IncludeLookup lookup = [&](const std::string& name) -> const std::string* {
    for (const auto& other : list.entries)
      if (other && other->name == name) return &((*other).*stage);
    return nullptr;
  };
  return ExpandIncludes(entry.*stage, lookup, entry.name);
}

}  // namespace

const std::vector<int>& ShaderManager::DefinitionResourceIds() {
  // This order becomes the list order, which decides the compile order and which of two entries
  // with equal names is found.
  static const std::vector<int> ids = {1000, 1005, 1010, 1015, 1020, 1025, 1030, 1031, 1035, 1040,
                                       1042, 1045, 1100, 1101, 1102, 1103, 1300, 1305, 1310, 1315,
                                       1320, 1415, 1425, 1430, 1450, 1451, 1452, 1453};
  return ids;
}

bool ShaderManager::ParseDefinition(const std::string& xml, const std::string& source,
                                    ShaderEntry& entry) {
  TiXmlDocument document;
  ParseXmlText(document, xml);
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr || std::string(root->Value()) != "Shader") {
    Log("ShaderManager: " + source + ": not a \"Shader\" definition");
    return false;
  }
  const char* name = root->Attribute("Name");
  const char* type = root->Attribute("Type");
  // The comparison is exact, so "full" in lower case is refused.
  if (name == nullptr || type == nullptr ||
      (std::string(type) != "Full" && std::string(type) != "Header")) {
    Log("ShaderManager: " + source +
        ": \"Name\" and a \"Type\" of \"Full\" or \"Header\" expected");
    return false;
  }
  // The entry is written only after every check has passed; a refused definition leaves it
  // untouched.
  entry.name = name;
  entry.kind = std::string(type) == "Full" ? ShaderEntry::kFull : ShaderEntry::kHeader;
  entry.vertex = StageText(*root, "Vert");
  entry.fragment = StageText(*root, "Frag");
  entry.geometry = StageText(*root, "Geom");
  return true;
}

bool ShaderManager::LoadProgramDefinitions() {
  bool all = true;
  for (int id : DefinitionResourceIds()) {
    const ProgramResource* resource = FindProgramResource("TEXT", id);
    auto entry = std::make_shared<ShaderEntry>();
    if (resource == nullptr) {
      Log("ShaderManager: no shader definition resource " + IntToString(id));
      all = false;
      continue;
    }
    // The length comes from the resource's size, so the data needs no terminating null.
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    if (!ParseDefinition(text, "resource " + IntToString(id), *entry)) {
      all = false;
      continue;
    }
    // Appends without looking for duplicates: loading twice doubles the list, and Find keeps
    // returning the earlier entry.
    entries.push_back(entry);
  }
  return all;
}

std::shared_ptr<ShaderEntry> ShaderManager::Find(const std::shared_ptr<ShaderManager>& list,
                                                 const std::string& name) {
  if (!list) return nullptr;
  for (const auto& entry : list->entries)
    if (entry && entry->name == name) return entry;
  return nullptr;
}

std::shared_ptr<Shader> ShaderManager::GetShader(const std::shared_ptr<ShaderManager>& list,
                                                 const std::string& name) {
  auto entry = Find(list, name);
  // A failed entry keeps its Shader object for a later recompile, but callers here get an empty
  // pointer instead.
  if (!entry || !entry->shader || !entry->shader->IsCompiled()) return nullptr;
  return entry->shader;
}

bool ShaderManager::CompileEntry(const std::shared_ptr<ShaderManager>& list, ShaderEntry& entry) {
  if (!list) return false;
  // The expanded texts are temporary and the entry keeps its directives, so a later compile picks
  // up changed headers.
  const std::string vertex = ExpandStage(*list, entry, &ShaderEntry::vertex);
  const std::string fragment = ExpandStage(*list, entry, &ShaderEntry::fragment);
  const std::string geometry = ExpandStage(*list, entry, &ShaderEntry::geometry);
  // Reusing the object lets parts that already hold this shader see the new program, and avoids
  // registering a second one.
  if (entry.shader)
    entry.shader->SetSources(fragment, vertex, geometry, {});
  else
    entry.shader = Shader::Create(fragment, vertex, geometry, {});
  // Without GLSL every entry would fail for the same reason, which Compile has already logged, so
  // no error is reported for each.
  if (!entry.shader->IsCompiled() && ShadersEnabled())
    ReportGraphicsError(entry.name + " (GLSL): " + entry.shader->InfoLog(), "Shader Error");
  return entry.shader->IsCompiled();
}

bool ShaderManager::CompileAll(const std::shared_ptr<ShaderManager>& list) {
  if (!list) return false;
  bool all = true;
  // Headers are pieces and are not compiled alone. CompileEntry stands before "&& all" so that one
  // failure does not skip the entries after it.
  for (const auto& entry : list->entries)
    if (entry && entry->kind == ShaderEntry::kFull) all = CompileEntry(list, *entry) && all;
  return all;
}

// Returned by reference so that start-up can assign the filled list to it.
std::shared_ptr<ShaderManager>& TheShaderList() {
  static std::shared_ptr<ShaderManager> list;
  return list;
}

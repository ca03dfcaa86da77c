/*
 * Fills a fresh SavedSceneState from the XML, step by step, so that whatever does not read keeps
 * its default. One integer reader serves the slice number, the flags and the UIDs.
 */
#include "atlas/SavedSceneState.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {

// Reads an attribute as a whole integer: "%lld" first, then its 32-bit value.
bool ReadIntAttribute(const TiXmlElement* element, const char* name, int32_t& value) {
  const char* text = element->Attribute(name);
  long long wide = 0;
  // On failure value stays untouched, which is what preserves the caller's default. Text after the
  // digits is ignored: "12abc" reads as 12.
  if (text == nullptr || std::sscanf(text, "%lld", &wide) != 1) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

// Keeps an unreadable flag apart from a false one: "0" gives false, "2" gives true, a missing
// attribute gives an empty result.
std::optional<bool> ReadFlagAttribute(const TiXmlElement* element, const char* name) {
  int32_t value = 0;
  if (!ReadIntAttribute(element, name, value)) return std::nullopt;
  return value != 0;
}

}  // namespace

std::optional<SavedSceneState> ReadSavedSceneState(TiXmlNode* parent) {
  TiXmlElement* dazo = parent != nullptr ? parent->FirstChildElement("Dazo") : nullptr;
  if (dazo == nullptr) return std::nullopt;
  SavedSceneState state;
  if (const TiXmlElement* area = dazo->FirstChildElement("BodyArea"))
    ReadIntAttribute(area, "SliceNumber", state.SliceNumber);
  CurrentDrawSettings::SaveOrLoad(false, state.DrawSettings, dazo);
  const TiXmlElement* list = dazo->FirstChildElement("VisibilityList");
  // Tells a missing list from an empty one; without a list, the slice number and view settings
  // read so far are still returned.
  state.HasVisibilityList = list != nullptr;
  if (list == nullptr) return state;
  for (const TiXmlElement* object = list->FirstChildElement("Object"); object != nullptr;
       object = object->NextSiblingElement("Object")) {
    SavedStructure structure;
    if (!ReadIntAttribute(object, "UID", structure.Uid)) {
      Log("Dazo: Object UID \"" + MakeString(object->Attribute("UID")) + "\" is not an integer; skipped");
      continue;
    }
    structure.ShowLeft = ReadFlagAttribute(object, "ShowLeft");
    structure.ShowRight = ReadFlagAttribute(object, "ShowRight");
    structure.Color = ReadColorChannels(object);
    state.Structures.push_back(structure);
  }
  return state;
}

// Fuzz target: the ".info" work file as the info panel opens it (TinyXML, encoding left to
// detection), its scene state read from the "Document" root; what was read, written back as the
// scene writes it, reads back the same.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "atlas/SavedSceneState.h"
#include "core/XmlFile.h"

namespace {

// The printer owns the text CStr points to, so it is copied into the returned string before the
// printer goes out of scope.
std::string Printed(const TiXmlNode& node) {
  TiXmlPrinter printer;
  node.Accept(&printer);
  return printer.CStr();
}

// Builds the tree under the caller's parent, which takes ownership of each linked element and
// frees them all with itself, so nothing is deleted here.
void WriteBack(const SavedSceneState& state, TiXmlNode& parent) {
  auto* dazo = new TiXmlElement("Dazo");
  parent.LinkEndChild(dazo);
  auto* area = new TiXmlElement("BodyArea");
  area->SetAttribute("SliceNumber", state.SliceNumber);
  dazo->LinkEndChild(area);
  // SaveOrLoad also loads into its settings argument and so needs a mutable one; the state is
  // const, hence the copy.
  CurrentDrawSettings settings = state.DrawSettings;
  CurrentDrawSettings::SaveOrLoad(true, settings, dazo);
  // A missing list and an empty one are different states: with the flag set and no structures, an
  // empty VisibilityList is still written.
  if (!state.HasVisibilityList) return;
  auto* list = new TiXmlElement("VisibilityList");
  dazo->LinkEndChild(list);
  for (const SavedStructure& structure : state.Structures) {
    auto* object = new TiXmlElement("Object");
    object->SetAttribute("UID", structure.Uid);
    // An unset side writes no attribute, while a side set to false writes 0, so the two stay
    // distinct for Same.
    if (structure.ShowLeft) object->SetAttribute("ShowLeft", *structure.ShowLeft ? 1 : 0);
    if (structure.ShowRight) object->SetAttribute("ShowRight", *structure.ShowRight ? 1 : 0);
    auto* color = new TiXmlElement("Color");
    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    // Channels are optional one by one: with only the first and last set, Color carries just Red
    // and Alpha.
    for (int i = 0; i < 4; ++i)
      if (structure.Color[i]) color->SetAttribute(kChannels[i], *structure.Color[i]);
    object->LinkEndChild(color);
    list->LinkEndChild(object);
  }
}

// Structures are compared by position, so the same ones in another order count as different.
bool Same(const SavedSceneState& a, const SavedSceneState& b) {
  if (a.SliceNumber != b.SliceNumber || a.HasVisibilityList != b.HasVisibilityList ||
      a.Structures.size() != b.Structures.size())
    return false;
  for (std::size_t i = 0; i < a.Structures.size(); ++i) {
    const SavedStructure& x = a.Structures[i];
    const SavedStructure& y = b.Structures[i];
    if (x.Uid != y.Uid || x.ShowLeft != y.ShowLeft || x.ShowRight != y.ShowRight || x.Color != y.Color) return false;
  }
  // Settings are compared by the XML they save to, so a difference that SaveOrLoad does not write
  // goes unnoticed.
  TiXmlElement first("Settings"), second("Settings");
  CurrentDrawSettings left = a.DrawSettings, right = b.DrawSettings;
  CurrentDrawSettings::SaveOrLoad(true, left, &first);
  CurrentDrawSettings::SaveOrLoad(true, right, &second);
  return Printed(first) == Printed(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TiXmlDocument document;
  ParseXmlText(document, std::string(reinterpret_cast<const char*>(data), size), TIXML_ENCODING_UNKNOWN);
  if (document.Error()) return 0;
  const std::optional<SavedSceneState> read = ReadSavedSceneState(document.FirstChildElement("Document"));
  if (!read) return 0;
  TiXmlElement root("Document");
  WriteBack(*read, root);
  const std::optional<SavedSceneState> again = ReadSavedSceneState(&root);
  // A state that cannot be read back at all traps too, and testing that first keeps the empty
  // optional from being dereferenced.
  if (!again || !Same(*read, *again)) __builtin_trap();
  return 0;
}

// Fuzz target: the view settings of a saved scene (the "DrawSettings" element of the scene XML
// and of the .info work file), parsed with TinyXML and loaded; what loads saves and loads again
// to the same element.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "atlas/CurrentDrawSettings.h"
#include "core/XmlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TiXmlDocument document;
  ParseXmlText(document, std::string(reinterpret_cast<const char*>(data), size));
  if (document.Error()) return 0;
  CurrentDrawSettings settings;
  CurrentDrawSettings::SaveOrLoad(false, settings, &document);
  TiXmlDocument saved;
  CurrentDrawSettings::SaveOrLoad(true, settings, &saved);
  CurrentDrawSettings again;
  CurrentDrawSettings::SaveOrLoad(false, again, &saved);
  TiXmlDocument resaved;
  CurrentDrawSettings::SaveOrLoad(true, again, &resaved);
  TiXmlPrinter first, second;
  saved.Accept(&first);
  resaved.Accept(&second);
  if (std::string(first.CStr()) != second.CStr()) __builtin_trap();
  return 0;
}

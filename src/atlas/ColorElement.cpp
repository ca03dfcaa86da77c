#include "atlas/ColorElement.h"

#include <tinyxml.h>

#include <cinttypes>
#include <cstdio>

#include "core/StringHelpers.h"

namespace {

constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};

}  // namespace

bool SaveOrLoadColorElement(TiXmlNode* node, Rgba& color, bool save) {
  if (node == nullptr) return true;
  if (save) {
    auto* element = new TiXmlElement("Color");
    element->SetAttribute("Type", "8888");
    for (int i = 0; i < 4; ++i) element->SetAttribute(kChannels[i], IntToString(color[i]));
    node->LinkEndChild(element);
    return true;
  }
  const TiXmlElement* element = node->FirstChildElement("Color");
  if (element == nullptr) return true;
  for (int i = 0; i < 4; ++i) {
    const char* text = element->Attribute(kChannels[i]);
    long long value = 0;
    if (text != nullptr && std::sscanf(text, "%lld", &value) == 1)
      color[i] = static_cast<uint8_t>(value);
  }
  return true;
}

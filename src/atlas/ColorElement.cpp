/*
 * Writes a colour as decimal attributes, and loads it in two steps: the channels that parse are
 * gathered first, then only those overwrite the colour's bytes. A missing element thus leaves the
 * colour as it was.
 */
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
    // The node takes ownership of the element here, so it must not be deleted.
    node->LinkEndChild(element);
    return true;
  }
  ApplyColorChannels(ReadColorChannels(node), color);
  return true;
}

ColorChannels ReadColorChannels(const TiXmlNode* node) {
  ColorChannels channels;
  const TiXmlElement* element = node != nullptr ? node->FirstChildElement("Color") : nullptr;
  if (element == nullptr) return channels;
  for (int i = 0; i < 4; ++i) {
    const char* text = element->Attribute(kChannels[i]);
    long long value = 0;
    // A leading integer is enough: "12abc" gives 12. Values wrap to a byte, so 300 becomes 44 and
    // -1 becomes 255.
    if (text != nullptr && std::sscanf(text, "%lld", &value) == 1) channels[i] = static_cast<uint8_t>(value);
  }
  return channels;
}

void ApplyColorChannels(const ColorChannels& channels, Rgba& color) {
  for (int i = 0; i < 4; ++i)
    if (channels[i]) color[i] = *channels[i];
}

// atlas/ColorElement.h
// The "Color" child element that the scene state writes for a structure colour. Loading changes
// only the bytes whose attributes read as integers (an integer keeps its low 8 bits) and never
// fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "atlas/CurrentDrawSettings.h"

class TiXmlNode;

// Red, green, blue, alpha as a "Color" element gives them; a channel that does not read is empty.
using ColorChannels = std::array<std::optional<uint8_t>, 4>;

bool SaveOrLoadColorElement(TiXmlNode* node, Rgba& color, bool save);
// The channels of the node's "Color" child (all empty without one).
ColorChannels ReadColorChannels(const TiXmlNode* node);
// Changes the bytes of color whose channel was read.
void ApplyColorChannels(const ColorChannels& channels, Rgba& color);

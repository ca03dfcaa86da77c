// atlas/ColorElement.h
// The "Color" child element that the scene state writes for a structure colour. Loading changes
// only the bytes whose attributes read as integers (an integer keeps its low 8 bits) and never
// fails.
#pragma once

#include "atlas/CurrentDrawSettings.h"

class TiXmlNode;

bool SaveOrLoadColorElement(TiXmlNode* node, Rgba& color, bool save);

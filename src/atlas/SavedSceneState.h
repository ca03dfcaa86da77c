// atlas/SavedSceneState.h
// The scene state a saved scene or ".info" work file holds in its "Dazo" element (slice number,
// view settings, shown structures with their colours), read from the parsed XML without touching
// the scene; the scene owner applies what was read. No shared state: any thread.
//   <Dazo><BodyArea SliceNumber="12"/><DrawSettings .../>
//     <VisibilityList><Object UID="5005101" ShowLeft="1" ShowRight="0"><Color .../></Object>
//     </VisibilityList></Dazo>
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "atlas/ColorElement.h"
#include "atlas/CurrentDrawSettings.h"

class TiXmlNode;

struct SavedStructure {
  int32_t Uid = 0;
  std::optional<bool> ShowLeft;  // empty when the attribute does not read
  std::optional<bool> ShowRight;
  ColorChannels Color;
};

struct SavedSceneState {
  int32_t SliceNumber = 0;           // 0 when absent or not a number
  CurrentDrawSettings DrawSettings;  // the defaults with every saved attribute that reads
  bool HasVisibilityList = false;    // a scene without one is refused once the rest is applied
  std::vector<SavedStructure> Structures;  // in file order; objects whose UID does not read are logged and left out
};

// Reads the "Dazo" child of parent; empty when parent is null or has none.
std::optional<SavedSceneState> ReadSavedSceneState(TiXmlNode* parent);

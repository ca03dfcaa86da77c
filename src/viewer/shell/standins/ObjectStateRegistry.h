// viewer/shell/standins/ObjectStateRegistry.h
// Stand-in for the atlas scene's structure-state registry until the atlas scene lands: the state
// of each structure by UID (shown on the left, shown on the right, highlighted) and the set of
// highlighted structures. The list of shown structures that the scene draws, and the change
// counter that tells when to rebuild it, come with the real registry; RefreshVisibleList here has
// nothing to rebuild. Replaced
// (and this file removed) when the atlas scene lands.
//
// Program-wide storage, created empty on first use and never released. Any thread: every
// operation takes the registry's lock. The states live as long as the registry.
#pragma once

#include <cstdint>
#include <string>

struct ObjectState {
  int32_t uid = 0;
  bool showLeft = false;
  bool showRight = false;
  bool highlighted = false;
};

class ObjectStateRegistry {
 public:
  // Empties the document's highlighted name, clears the flag of every highlighted state and
  // empties the highlighted set (count_change: no counter here to move).
  static void ClearHighlight(bool count_change);
  // The structure's state, created and registered when absent. Never null.
  static ObjectState* GetOrCreate(int32_t uid);
  // Hides both sides of every registered structure.
  static void HideAll();
  // Once per frame: rebuilds the list of shown structures when the counter moved since the last call.
  static void RefreshVisibleList();
  // Highlights the structure and makes `name` the document's highlighted name.
  static void Highlight(int32_t uid, const std::string& name);
  static int64_t HighlightedCount();
  // Forgets every state (tests).
  static void Reset();
};

// Sets the sides asked for; logs "UID Doesn't Exist" for a missing state.
void SetObjectVisibility(ObjectState* state, bool change_left, bool change_right, bool left_shown, bool right_shown);

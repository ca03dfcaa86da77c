// atlas/ObjectStateRegistry.h
// The one program-wide owner of the structure states: exactly one ObjectState per UID for the
// whole run, the list the renderers walk, the highlighted and visible sets, and two change
// counters that renderers and forms poll instead of being notified.
// One re-entrant lock guards the containers; the hierarchy walks (SetObjectVisibility and the
// recursive setters) and ClearGeometry take none and run on the GUI thread. The counters are
// read without the lock; a stale read only rebuilds a frame late.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "atlas/HighlightNames.h"
#include "atlas/ObjectState.h"
#include "core/LazyLock.h"

class ObjectStateRegistry {
 public:
  // The structure's state, created and registered when absent (UID 0 is an ordinary key); its
  // diagnostic record is looked up while it has none. Never null.
  static ObjectState* GetOrCreate(int32_t uid);
  // Marks the state highlighted; with show_name, its name becomes the highlighted name in both
  // texts of `names`. Nothing for a null state or while there is no document (no document text).
  static void Highlight(ObjectState* state, bool show_name, HighlightNames& names);
  // Clears every highlight and the highlighted names; DisplayChangeCount moves only with
  // count_change. Nothing while there is no document.
  static void ClearHighlight(bool count_change, HighlightNames& names);
  // The hover highlight: only the first structure hit by one event is highlighted, named, and
  // marks the event handled. handled is the event's flag.
  static void HighlightOnHover(ObjectState* state, bool& handled, HighlightNames& names);
  // Hides both sides of every structure (groups pass it to their descendants) and restores
  // every default colour.
  static void HideAll();
  // Once a frame: rebuilds the visible set when VisibilityChangeCount moved (no lock otherwise).
  static void RefreshVisibleList();
  // Drops every state's outlines, path outlines and models before a body area is loaded.
  static void ClearGeometry();

  static int32_t VisibilityChangeCount();
  static int32_t DisplayChangeCount();
  // The key views and the opacity form move it when the outlines shown in 2D change.
  static void CountDisplayChange();
  static void CountVisibilityChange();
  static int64_t StateCount();
  // Every state in creation order (a copy taken under the lock).
  static std::vector<ObjectState*> States();
  // The states that have models, and those states by layer (list n holds layer n; list 0 stays
  // empty): the lists the element passes walk. The caller holds Lock().
  static std::vector<ObjectState*>& ModelStates();
  static std::vector<std::vector<ObjectState*>>& LayerLists();
  static int64_t HighlightedCount();
  static std::set<ObjectState*> VisibleStates();
  // The visited set of the hierarchy walks.
  static std::set<const ObjectState*>& Visited();
  static LazyLock& Lock();

  // The states of one layer list (highlighted, shown, or in layer 1) whose models the segment
  // from p to q meets or lies inside; empty for a layer without a list.
  static std::vector<ObjectState*> StructuresHitBySegment(int32_t layer, const glm::dvec3& p,
                                                          const glm::dvec3& q);
  // The shown or highlighted structure whose model is hit nearest to `near_point` on the way to
  // `far_point` (ties: the earlier in the model list), with the hit; none when nothing is hit.
  static ObjectState* NearestModelHit(const glm::dvec3& near_point, const glm::dvec3& far_point,
                                      glm::dvec3& hit);

  // Forgets every state and resets the counters (tests only: live pointers dangle).
  static void Reset();
};

// Shows or hides one or both sides of a structure; a group structure (one without outlines of its
// own) passes the change to its descendants. A null state logs "UID Doesn't Exist". The counter
// moves only when a side was asked to change.
void SetObjectVisibility(ObjectState* state, bool set_left, bool set_right, bool left, bool right);

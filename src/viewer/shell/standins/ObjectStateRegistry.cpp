/*
 * Keeps structure states in a map by UID, beside a set of the highlighted UIDs, both behind one
 * lock. Highlight and ClearHighlight change the state's flag, the set and the document's
 * highlighted name together, so the three agree as long as highlighting goes through them.
 * GetOrCreate hands out plain pointers that callers use after the lock is released.
 */
#include "viewer/shell/standins/ObjectStateRegistry.h"

#include <map>
#include <memory>
#include <set>

#include "core/LazyLock.h"
#include "core/Log.h"
#include "gui/WindowState.h"
#include "viewer/shell/GLDocument.h"

namespace {
struct Registry {
  LazyLock lock;
  std::map<int32_t, std::unique_ptr<ObjectState>> states;
  std::set<int32_t> highlighted;
};

Registry& TheRegistry() {
  static Registry* const registry = new Registry;  // never released: other threads may use it at exit
  return *registry;
}

void SetDocumentHighlightedName(const std::string& name) {
  // Without a document the name is dropped, while flags and set still change.
  if (GLDocument* document = TheWindowState().MainDocument) document->highlightedName = name;
}
}  // namespace

void ObjectStateRegistry::ClearHighlight(bool count_change) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  SetDocumentHighlightedName("");
  // Relies on each highlighted UID having a state: indexing a missing one would insert a null
  // pointer and then follow it. Highlight creates the state before it adds the UID, and Reset
  // empties both containers.
  for (const int32_t uid : registry.highlighted) registry.states[uid]->highlighted = false;
  registry.highlighted.clear();
}

ObjectState* ObjectStateRegistry::GetOrCreate(int32_t uid) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  // Indexing inserts an empty pointer for a new UID, and the reference lets the new state be
  // stored straight into the map.
  std::unique_ptr<ObjectState>& state = registry.states[uid];
  if (!state) {
    state = std::make_unique<ObjectState>();
    state->uid = uid;
  }
  return state.get();
}

void ObjectStateRegistry::HideAll() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  for (auto& entry : registry.states) {
    entry.second->showLeft = false;
    entry.second->showRight = false;
  }
}

// The stand-in keeps no list of shown structures (no scene draws them), so there is nothing to rebuild.
void ObjectStateRegistry::RefreshVisibleList() {}

void ObjectStateRegistry::Highlight(int32_t uid, const std::string& name) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  // GetOrCreate takes the same lock again, so the lock has to allow re-entry by the thread that
  // holds it.
  GetOrCreate(uid)->highlighted = true;
  registry.highlighted.insert(uid);
  SetDocumentHighlightedName(name);
}

int64_t ObjectStateRegistry::HighlightedCount() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  // Highlighting one UID twice counts once, as the set holds no duplicates.
  return static_cast<int64_t>(registry.highlighted.size());
}

void ObjectStateRegistry::Reset() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  // Frees the states, so pointers obtained from GetOrCreate earlier must not be used afterwards.
  registry.states.clear();
  registry.highlighted.clear();
}

void SetObjectVisibility(ObjectState* state, bool change_left, bool change_right, bool left_shown, bool right_shown) {
  if (state == nullptr) {
    Log("UID Doesn't Exist");
    return;
  }
  ScopedLock hold(TheRegistry().lock);
  // A side whose change flag is false keeps its value, whatever its shown argument says.
  if (change_left) state->showLeft = left_shown;
  if (change_right) state->showRight = right_shown;
}

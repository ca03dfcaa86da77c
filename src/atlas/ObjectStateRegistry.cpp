/*
 * Keeps the structure states in one process-wide Registry, on which both the ObjectState methods
 * and the static ObjectStateRegistry functions work. States enter through GetOrCreate, gain
 * outlines and models, and are then switched by the visibility, colour and highlight calls, which
 * leave flags on the state itself. Readers learn of changes from counters: RefreshVisibleList
 * compares visibilityChanges with its last value and only then turns the flags into the visible
 * set. The hierarchy walks share one visited set, so it has to be emptied before each walk and two
 * walks must not overlap.
 */
#include "atlas/ObjectStateRegistry.h"

#include <algorithm>
#include <map>
#include <memory>

#include "atlas/BezierObject.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/NameEntry.h"
#include "atlas/OutlineChanges.h"
#include "core/Log.h"

namespace {

struct Registry {
  LazyLock lock;
  // Only byUid owns states; the other containers hold plain pointers that have to go when a state
  // dies.
  std::map<int32_t, std::unique_ptr<ObjectState>> byUid;
  std::vector<ObjectState*> states;  // creation order
  std::vector<ObjectState*> withModels;
  std::vector<std::vector<ObjectState*>> layers;  // withModels by layer
  std::set<ObjectState*> highlighted;
  std::set<ObjectState*> visible;
  std::set<const ObjectState*> visited;
  int32_t visibilityChanges = 0;
  int32_t displayChanges = 0;
  int32_t lastRefreshed = 0;
};

Registry& TheRegistry() {
  static Registry* const registry =
      new Registry;  // never released: other threads may use it at exit
  return *registry;
}

template <typename T>
void AppendOnce(std::vector<T*>& list, T* item) {
  for (T* present : list)
    if (present == item) return;
  list.push_back(item);
}

}  // namespace

ObjectState::~ObjectState() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  registry.highlighted.erase(this);
  registry.visible.erase(this);
  registry.visited.erase(this);
  // The old index goes to erase and i then steps back, because the next element moves into the
  // freed place. At index 0 the unsigned value wraps and ++i brings it back to 0.
  for (std::size_t i = 0; i < registry.withModels.size(); ++i)
    if (registry.withModels[i] == this)
      registry.withModels.erase(registry.withModels.begin() + i--);
}

void ObjectState::AddOutline(BezierObject* outline) {
  if (outline == nullptr) return;
  ScopedLock hold(TheRegistry().lock);
  // An entry set earlier is kept; otherwise the first outline supplies both names, and later
  // outlines leave them alone.
  if (NameEntry == nullptr) {
    ownName_ = std::make_unique<::NameEntry>();
    ownName_->Uid = outline->Uid;
    ownName_->Name = outline->Name;
    ownName_->SearchName = outline->Name;
    ownName_->Owner = this;
    NameEntry = ownName_.get();
  }
  Outlines.push_back(outline);
  CountOutlineChange();
  // An outline with number 0 and step 0 stays in the flat list only; number 0 with step 2 is still
  // filed, under PathOutlines[0][2].
  if (outline->PathNumber != 0 || outline->PathStep != 0)
    PathOutlines[outline->PathNumber][outline->PathStep].push_back(outline);
}

void ObjectState::ForgetOutlines(const std::unordered_set<BezierObject*>& outlines) {
  ScopedLock hold(TheRegistry().lock);
  auto forget = [&](std::vector<BezierObject*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](BezierObject* o) { return outlines.count(o) != 0; }),
               list.end());
  };
  forget(Outlines);
  CountOutlineChange();
  // erase returns the following iterator, so both loops advance exactly once whether or not an
  // entry is dropped. Emptied steps and paths go too, leaving no key without outlines.
  for (auto path = PathOutlines.begin(); path != PathOutlines.end();) {
    for (auto step = path->second.begin(); step != path->second.end();) {
      forget(step->second);
      step = step->second.empty() ? path->second.erase(step) : std::next(step);
    }
    path = path->second.empty() ? PathOutlines.erase(path) : std::next(path);
  }
}

void ObjectState::AttachModel(std::shared_ptr<RenderObject> model) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  Models.push_back(std::move(model));
  // Only the first model registers the state, so withModels holds it once. ClearGeometry has to
  // empty both lists together to keep this true.
  if (Models.size() == 1) registry.withModels.push_back(this);
  for (BezierObject* outline : Outlines) outline->DropGeometry();
}

void ObjectState::AddParent(ObjectState* parent) {
  ScopedLock hold(TheRegistry().lock);
  if (parent != this) AppendOnce(Parents, parent);
}

void ObjectState::AddChild(ObjectState* child) {
  ScopedLock hold(TheRegistry().lock);
  if (child != this) AppendOnce(Children, child);
}

void ObjectState::SetVisibilityRecursive(bool set_left, bool set_right, bool left, bool right,
                                         bool recurse) {
  // The insert doubles as the test: it fails for a state already reached, which ends loops in the
  // hierarchy and stops a child with two parents from being walked twice. Entries left from an
  // earlier walk would make this return without changing anything.
  if (!TheRegistry().visited.insert(this).second) return;
  if (set_left) ShowLeft = left;
  if (set_right) ShowRight = right;
  if (!recurse) return;
  for (ObjectState* child : Children)
    if (child != nullptr) child->SetVisibilityRecursive(set_left, set_right, left, right, recurse);
}

void ObjectState::SetColorRecursive(const Rgba& color, bool recurse) {
  if (!TheRegistry().visited.insert(this).second) return;
  // DefaultColor is left alone, so HideAll can undo this.
  Color = color;
  if (!recurse) return;
  for (ObjectState* child : Children)
    if (child != nullptr) child->SetColorRecursive(color, recurse);
}

ObjectState* ObjectStateRegistry::GetOrCreate(int32_t uid) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  std::unique_ptr<ObjectState>& state = registry.byUid[uid];
  if (!state) {
    state = std::make_unique<ObjectState>(uid);
    registry.states.push_back(state.get());
  }
  // Tried again on each call while the lookup finds nothing, so a record that becomes available
  // later is still picked up.
  if (state->DiagnosticInfo == nullptr) state->DiagnosticInfo = FindDiagnosticEntry(uid);
  return state.get();
}

void ObjectStateRegistry::Highlight(ObjectState* state, bool show_name, HighlightNames& names) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  std::string* name = names.DocumentHighlightedName();
  // Tested before any change, so without a document the flag, the set and the counter all stay as
  // they are.
  if (state == nullptr || name == nullptr) return;
  state->Highlighted = true;
  if (show_name && state->NameEntry != nullptr) {
    *name = state->NameEntry->Name;
    if (std::string* copy = names.KeyHighlightedName()) *copy = *name;
  }
  registry.highlighted.insert(state);
  ++registry.displayChanges;
}

void ObjectStateRegistry::ClearHighlight(bool count_change, HighlightNames& names) {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  std::string* name = names.DocumentHighlightedName();
  if (name == nullptr) return;
  name->clear();
  if (std::string* copy = names.KeyHighlightedName()) copy->clear();
  for (ObjectState* state : registry.highlighted) state->Highlighted = false;
  registry.highlighted.clear();
  if (count_change) ++registry.displayChanges;
}

void ObjectStateRegistry::HighlightOnHover(ObjectState* state, bool& handled,
                                           HighlightNames& names) {
  if (handled) return;
  // Passing false avoids counting twice: Highlight counts the clear and the new highlight as one
  // display change.
  ClearHighlight(false, names);
  Highlight(state, true, names);
  handled = true;
}

void ObjectStateRegistry::HideAll() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  for (ObjectState* state : registry.states) {
    // Each state starts a walk of its own; without emptying the set, a state reached through an
    // earlier group would stop at once.
    registry.visited.clear();
    state->SetVisibilityRecursive(true, true, false, false, state->Outlines.empty());
    ++registry.visibilityChanges;
    state->Color = state->DefaultColor;
  }
  ++registry.displayChanges;
  // With three states the visibility counter moves by four in total. RefreshVisibleList tests it
  // for inequality only, so the amount does not matter.
  ++registry.visibilityChanges;
}

void ObjectStateRegistry::RefreshVisibleList() {
  Registry& registry = TheRegistry();
  if (registry.visibilityChanges == registry.lastRefreshed) return;
  // Recorded before the scan, so a change counted during the rebuild leaves the two values unequal
  // and the next call rebuilds again.
  registry.lastRefreshed = registry.visibilityChanges;
  ScopedLock hold(registry.lock);
  registry.visible.clear();
  for (ObjectState* state : registry.states)
    if (state->ShowLeft || state->ShowRight) registry.visible.insert(state);
}

void ObjectStateRegistry::ClearGeometry() {
  for (ObjectState* state : TheRegistry().states) {
    state->Outlines.clear();
    state->PathOutlines.clear();
    state->Models.clear();
  }
  // No state has models any more.
  TheRegistry().withModels.clear();
  TheRegistry().layers.clear();
  CountOutlineChange();
}

int32_t ObjectStateRegistry::VisibilityChangeCount() { return TheRegistry().visibilityChanges; }
int32_t ObjectStateRegistry::DisplayChangeCount() { return TheRegistry().displayChanges; }
void ObjectStateRegistry::CountDisplayChange() { ++TheRegistry().displayChanges; }
void ObjectStateRegistry::CountVisibilityChange() { ++TheRegistry().visibilityChanges; }

std::vector<ObjectState*> ObjectStateRegistry::States() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  return registry.states;
}

std::vector<ObjectState*>& ObjectStateRegistry::ModelStates() { return TheRegistry().withModels; }

std::vector<std::vector<ObjectState*>>& ObjectStateRegistry::LayerLists() {
  return TheRegistry().layers;
}

int64_t ObjectStateRegistry::StateCount() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  return static_cast<int64_t>(registry.states.size());
}

int64_t ObjectStateRegistry::HighlightedCount() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  return static_cast<int64_t>(registry.highlighted.size());
}

std::set<ObjectState*> ObjectStateRegistry::VisibleStates() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  return registry.visible;
}

std::set<const ObjectState*>& ObjectStateRegistry::Visited() { return TheRegistry().visited; }
LazyLock& ObjectStateRegistry::Lock() { return TheRegistry().lock; }

void ObjectStateRegistry::Reset() {
  Registry& registry = TheRegistry();
  ScopedLock hold(registry.lock);
  std::map<int32_t, std::unique_ptr<ObjectState>> states;
  states.swap(registry.byUid);
  states.clear();  // the destructors take the lock again and leave the sets
  registry.states.clear();
  registry.withModels.clear();
  registry.layers.clear();
  registry.highlighted.clear();
  registry.visible.clear();
  registry.visited.clear();
  // The counter and lastRefreshed become equal, so the next RefreshVisibleList does nothing, which
  // fits the emptied visible set.
  registry.visibilityChanges = registry.displayChanges = registry.lastRefreshed = 0;
  CountOutlineChange();  // the outlines' states are gone
}

void SetObjectVisibility(ObjectState* state, bool set_left, bool set_right, bool left, bool right) {
  if (state == nullptr) {
    Log("UID Doesn't Exist");
    return;
  }
  ObjectStateRegistry::Visited().clear();
  // Outlines that lost their points to a model still sit in the list, so such a structure does not
  // count as a group.
  state->SetVisibilityRecursive(set_left, set_right, left, right, state->Outlines.empty());
  // Counted after the walk, so a refresh triggered by the new count finds the flags already set.
  if (set_left || set_right) ObjectStateRegistry::CountVisibilityChange();
}

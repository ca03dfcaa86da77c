/*
 * Runs the one context menu that the structures share, and the colour picker opened from it.
 * Opening the menu records the structure and the scene's actions in g_opened; a chosen item's
 * callback reads them back and passes its text to StructureMenuAction, which picks the branch by
 * comparing strings. A colour choice comes back later through OnColorChosen, so the picker's
 * colour and target have to outlive the call that opened it.
 */
#include "atlasviews/StructureMenu.h"

#include "atlas/BezierObject.h"
#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SceneActions.h"
#include "atlas/StructureNames.h"
#include "atlas/StructureSearchLinks.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/ColorForm.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"

namespace {
Menu* g_menu = nullptr;         // lives for the run
// What the open menu acts on, and through which actions.
struct OpenedFor {
  ObjectState* target = nullptr;   // registered states live for the run
  SceneActions* actions = nullptr;  // the opener's, which outlives its menus
} g_opened;
ColorRGBA g_picked;             // the colour the picker edits for the target

// Shows or hides the structure and its descendants on both sides.
void ShowWithDescendants(ObjectState& state, bool shown) {
  ObjectStateRegistry::Visited().clear();
  state.SetVisibilityRecursive(true, true, shown, shown, true);
  ObjectStateRegistry::CountVisibilityChange();
}

// One visible side is enough, so a structure shown only on the left counts as shown and the on/off
// items then hide it on both sides.
bool Shown(const ObjectState& state) { return state.ShowLeft || state.ShowRight; }

void Search(StructureSearch search, const ObjectState& state, SceneActions& actions) {
  actions.OpenWebLink(StructureSearchLink(search, LookupStructureSearchName(state.Uid)));
}

// The data pointer is the target given to the picker's Open. A null choice leaves the colour as it
// was.
void OnColorChosen(void* data, const ColorRGBA* chosen) {
  auto* state = static_cast<ObjectState*>(data);
  if (state == nullptr || chosen == nullptr) return;
  ObjectStateRegistry::Visited().clear();
  state->SetColorRecursive({chosen->r, chosen->g, chosen->b, chosen->a}, state->Outlines.empty());
}
}  // namespace

Menu* StructureContextMenu() { return g_menu; }
ObjectState* StructureMenuTarget() { return g_opened.target; }

void OpenStructureMenu(ObjectState& state, SceneActions& actions) {
  if (g_menu == nullptr) return;
  // Both pointers are replaced together before the menu opens, so an item cannot pair one
  // structure with another opening's actions.
  g_opened = {&state, &actions};
  g_menu->OpenAt(Toolkit().Input.current, nullptr);
}

void OpenStructureColorPicker(ObjectState& state) {
  if (TheColorForm() == nullptr) return;
  // The state is looked up again by its Uid because the pointer is kept until the picker answers,
  // and registered states live for the run.
  ObjectState* target = ObjectStateRegistry::GetOrCreate(state.Uid);
  g_picked = {target->Color[0], target->Color[1], target->Color[2], target->Color[3]};
  TheColorForm()->Open(&g_picked, target, OnColorChosen);
}

void StructureMenuAction(const std::string& item, ObjectState& state, SceneActions& actions) {
  // The scene may be absent. The page and the web searches work without it, while the other items
  // then do nothing.
  Scene* dazo = TheDataDazo();
  if (item == "Text") {
    Log("BezierObject: Right Clicked - URL=" + IntToString(state.Uid));
    actions.OpenStructurePage(state.Uid);
  } else if (item == "Find Slice") {
    if (dazo == nullptr) return;
    // Without a current body area no slice is looked for, but the structure is still shown.
    if (BodyArea* area = dazo->CurrentBodyArea()) area->FindSlice(state.Uid);
    ShowWithDescendants(state, true);
  } else if (item == "Structure On/Off") {
    if (dazo != nullptr) ShowWithDescendants(state, !Shown(state));
  } else if (item == "Related Structures On/Off") {
    // The clicked structure's own visibility decides for the whole subtree: if it is shown, the
    // subtree is asked to hide, whatever its other members show.
    if (dazo != nullptr) actions.SetSubtreeShown(state.Uid, !Shown(state));
  } else if (item == "Change Color") {
    if (dazo != nullptr) OpenStructureColorPicker(state);
  } else if (item == "Yottalook") {
    Search(StructureSearch::Images, state, actions);
  } else if (item == "PubMed") {
    Search(StructureSearch::Literature, state, actions);
  } else if (item == "Google") {
    Search(StructureSearch::Web, state, actions);
  }
}

const std::vector<std::string>& StructureMenuItems() {
  // These texts are also the keys that StructureMenuAction compares, so a text changed only here
  // would give an item that does nothing.
  static const std::vector<std::string> items = {"Text",         "Find Slice", "Structure On/Off",
                                                 "Related Structures On/Off", "Change Color",
                                                 "Yottalook",    "PubMed",     "Google"};
  return items;
}

void BuildStructureContextMenu() {
  // A second call must not replace the menu or add its items twice.
  if (g_menu != nullptr) return;
  g_menu = new Menu(nullptr, "BezierObjectContextMenu");
  for (const std::string& item : StructureMenuItems())
    g_menu->AddCallbackItem(item, [](const std::string& text, Control*) {
      // Testing the target covers the actions too, since OpenStructureMenu sets both.
      if (g_opened.target != nullptr) StructureMenuAction(text, *g_opened.target, *g_opened.actions);
    });
}

// atlasviews/StructureMenu.h
// The shared structure context menu "BezierObjectContextMenu": the structure's page, its slice,
// showing and hiding it (alone or with its related structures), its colour, and three web
// searches for its name. Made once for the run (BuildStructureContextMenu, by the document);
// opened for one structure at a time, with the scene's actions its items act through. GUI thread.
#pragma once

#include <string>
#include <vector>

class Menu;
class ObjectState;
class SceneActions;  // atlasviews/SceneActions.h

// Makes the shared structure menu "BezierObjectContextMenu" once.
void BuildStructureContextMenu();
// The menu, or none before it is built.
Menu* StructureContextMenu();
// Opens the menu at the current pointer for the structure; its items then act through `actions`
// (not owned; kept until the next opening). Nothing before the menu is built.
void OpenStructureMenu(ObjectState& state, SceneActions& actions);
// The structure the open menu acts on (none while no menu was opened).
ObjectState* StructureMenuTarget();
// Opens the colour picker on a copy of the structure's colour; "Save" gives the choice to the
// structure (and, for a structure without outlines of its own, to its descendants). Nothing
// without a picker.
void OpenStructureColorPicker(ObjectState& state);
// The items in menu order, and what choosing one does for a structure (unknown items: nothing).
const std::vector<std::string>& StructureMenuItems();
void StructureMenuAction(const std::string& item, ObjectState& state, SceneActions& actions);

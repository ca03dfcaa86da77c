// tools/InfoItem.h
// One row of the info panel's structure tree: the structure's name and two check boxes that show
// it on the left and on the right side of the body, bound to the structure's ObjectState, and
// the rows below it. The tree walks here drive visibility through the atlas scene's registry; the
// list that shows a tree (tools/InfoControl.h) draws the rows and hands them the mouse.
//
// Geometry: a row is one row height (InfoRowHeight) high; its side boxes stand at x 0 and x 24.
// Rows are not children of any control (the side boxes are the row's children); the list walks
// them itself, moving the origin one row down per row drawn (see InfoItemView.cpp).
// Ownership: a row owns its child rows and its two side boxes; the state is the registry's.
// GUI thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "atlas/CurrentDrawSettings.h"  // Rgba
#include "gui/CheckBox.h"
#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class InfoControl;
class ObjectState;

// The default font's line height + 4 (4 without a font).
int32_t InfoRowHeight();

class InfoItem : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing. A row of a list acts on
  // its list's scene, whenever the list was given it (the trees are read before the scene exists).
  void SetScene(Scene* scene) { scene_ = scene; }
  Scene* SceneOrNull() const;
  // Named and titled `text`; the width rounded up to a multiple of 4. Makes the side boxes and
  // loads the two row pictures once. `list` is the list the row belongs to (none for a bare row).
  InfoItem(Control* parent, const std::string& text, int32_t top, int32_t left, int32_t width,
           int32_t height, InfoControl* list = nullptr);
  ~InfoItem() override;

  // ---- Control overrides, in slot order -------------------------------------------------------
  // A side box was toggled: the change goes to every structure below the row.
  void OnChildActivated(Control* sender) override;
  // The row (boxes, tree line, picture, name) and, while expanded, the rows below; the origin ends
  // one row further down per row drawn.
  void OnDraw() override;
  // The event is in row space: y 0 is this row's top. Each passes the event down the expanded
  // tree, one row height per row, and acts only on the row under the point.
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;

  // ---- Tree building and walks ----------------------------------------------------------------
  // Reads one table record (level, UID, and the text of an accepted record) through the data-file
  // descrambler and binds the row to its structure. A refused record reads no text.
  void Read(std::istream& in);
  // The row of a shown structure in the flat list: level 0, the structure's name as text. Nothing
  // without a scene with an open body area.
  void BindToState(ObjectState* state);
  // Appends a child row (owned from then on).
  void AppendChild(std::unique_ptr<InfoItem> child);
  // Gathers the states below every row into its subtree list; a shown side of a row is shown on
  // every row below it, and a row without a state (a root) hides its whole tree. Appends this
  // row's subtree and own state to `out`.
  void CollectSubtreeStates(std::vector<ObjectState*>& out);
  // Binds the states of the subtree and links them as parents and children in the registry; a
  // structure without a colour of its own takes the colour of its first child that has or gets
  // one. Returns the row's colour.
  Rgba LinkStates();
  // Rows of the whole subtree (counted once and kept) / of the expanded part; both raise `width`
  // to the widest row met.
  int32_t CountItems(int32_t& width);
  int32_t CountVisibleRows(int32_t& width);
  // Every row expanded only when its level is below 0.
  void CollapseAll();
  // Deletes every row below this one.
  void DeleteSubtree();
  // This row and every row below: expanded = level < n.
  void SetExpandedBelowLevel(int32_t n);
  // Exchanges the places of the two side boxes, here and below.
  void SwapSideBoxes();
  // Opens the rows above the shown structure with the UID (-1: above every shown structure).
  // True when the subtree holds it.
  bool ExpandToShown(int32_t uid);
  // Shows or hides both sides of the structure with the UID and everything below it (UID 0: this
  // row and everything below).
  void SetSubtreeShown(bool shown, int32_t uid);

  // ---- State ----------------------------------------------------------------------------------
  const std::vector<std::unique_ptr<InfoItem>>& Rows() const { return rows; }
  const std::vector<ObjectState*>& SubtreeStates() const { return subtreeStates; }
  bool Expanded() const { return expanded; }
  void SetExpanded(bool value) { expanded = value; }
  int32_t Level() const { return level; }
  void SetLevel(int32_t value) { level = value; }
  int32_t Uid() const { return uid; }
  InfoItem* ParentRow() const { return parentRow; }
  ObjectState* State() const { return state; }
  CheckBox* LeftBox() const { return leftBox.get(); }
  CheckBox* RightBox() const { return rightBox.get(); }

 private:
  // Binds the row to the registry's state of its UID and the boxes to the state's sides.
  void BindState();
  // Runs `act` on this row when the point is on it (not a root, not handled), then hands the
  // event to the rows below through `pass` while expanded, one row down for each.
  template <typename Act>
  void Route(MouseEventArgs& event, void (InfoItem::*pass)(MouseEventArgs&), Act act);
  // Flips expanded, keeping the hierarchy list's scroll position.
  void ToggleExpanded();

  std::unique_ptr<CheckBox> leftBox;
  std::unique_ptr<CheckBox> rightBox;
  std::vector<std::unique_ptr<InfoItem>> rows;
  std::vector<ObjectState*> subtreeStates;  // not owned
  bool expanded = false;
  int32_t level = 0;      // 0 for top rows, -1 for a root
  int32_t itemCount = 0;  // 0 until counted
  int32_t uid = 0;
  InfoItem* parentRow = nullptr;
  ObjectState* state = nullptr;  // the registry's
  InfoControl* list = nullptr;   // not owned; the list whose scroll position a toggle keeps
 private:
  Scene* scene_ = nullptr;
};

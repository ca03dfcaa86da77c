// tools/InfoControl.h
// A scrolled list of the info panel that shows one structure tree (tools/InfoItem.h): either the
// hierarchy of the current body area, read once for every area from its table
// "Viewer/Zodu/pallisform<n>.tss", or the flat list of the shown structures sorted by name.
//
// Table: a 10-byte header, then records until the end of the file, each scrambled with the
// data-file descrambler (core/Encryptor.h): int32 level, int32 UID, and for an accepted record a
// string record (ReadEncryptedString). A record whose level is above 50 or whose UID is below
// kSmallestTableUid is refused without its text. Placing a row by its level (previous row p, the
// root first; levels compare signed):
//   level 0                      last child of the root
//   level = p.level + 1          last child of p
//   level > p.level + 1          not placed (rows directly below it hang under it, unseen)
//   otherwise                    from the root down the last children while level > node.level + 1
// Each of these rows becomes p, placed or not; a row without text or with UID 0 stays out of the
// tree and leaves p as it was.
//
// Drawing, scrolling and the mouse are in InfoControlView.cpp. The two scroll bars are the form's
// and shared by both of its lists. Ownership: the list owns its roots (and through them every
// row) and the rows that never found a place in a tree. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "tools/InfoItem.h"

class Scene;  // atlasviews/Scene.h

class ObjectState;
class Slider;
struct TumorRecord;

// The smallest structure UID a table record may carry: a record below it is a misread or foreign
// row, never placed as a structure.
constexpr int32_t kSmallestTableUid = 5000000;
// The deepest level a table record may carry.
constexpr int32_t kDeepestTableLevel = 50;
// The body areas whose tables the hierarchy reads: 1 to kLastTableArea.
constexpr int32_t kLastTableArea = 10;

class InfoControl : public Control {
 public:
  // The scene it reads and changes, and whose actions it asks (the tumour orientation, the
  // highlighted names); not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  Scene* SceneOrNull() const { return scene_; }
  InfoControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height);
  ~InfoControl() override;

  // ---- Control overrides, in slot order (InfoControlView.cpp, SaveOrLoadState here) -------------
  // Draws through OnDraw only (no children, no border of the base), and only while visible.
  void Render() override;
  // Initialises when needed, rebuilds the flat list when the visibility counter moved, counts the
  // rows and hides the scroll bars that are not needed.
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a drag over the list is a click.
  void OnLeftDrag(MouseEventArgs& event) override;
  // 5 rows a notch, 1 with Shift; then the row under the pointer is hovered again.
  void OnMouseWheel(MouseEventArgs& event) override;
  // <Name FirstTumorStartUID= FirstTumorModeDataOrientation= BodyAreaNumber=> with one
  // <Item UID= Expanded="1"/> per expanded row of the flat list. Loading initialises the body area
  // and expands the listed rows.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;

  // ---- Scrolled content -------------------------------------------------------------------------
  // Pixel offsets of the content, from the bars' positions; a bar that is not needed goes to 0.
  virtual int32_t HorizontalOffset();
  virtual int32_t VerticalOffset();

  // ---- Trees ------------------------------------------------------------------------------------
  // Reads every area's table once (unless "--no-infoform"), collapses the trees, makes area n's
  // tree current and shows the chosen tumour's structures.
  void Initialize(int32_t n);
  // Reads area n's table (under the base folder) into a new tree.
  void LoadTree(int32_t n);
  // The list of shown structures, sorted by name, as the one tree (only with a document and a
  // scene).
  void BuildCurrentList();
  // Every row of the flat list and below it: expanded = level < n.
  void ExpandToLevel(int32_t n);
  // Swaps the side boxes of every row of every tree.
  void SwapSides();
  // Sets the flag on every row of the flat list with the UID.
  void SetExpandedByUID(bool expanded, int32_t uid);
  // The larger of the current tree's visible rows and the visible-rows field.
  int32_t RowCount();
  // Empties the flat list and deletes every tree's rows.
  void ClearItems();
  // Flips a row's expanded flag through `toggle` and moves the vertical bar so that the same part
  // of the tree stays in view.
  void KeepScrollPosition(const std::function<void()>& toggle);

  // The form's two shared bars (not owned) and the list whose scroll position row toggles keep.
  void SetScrollBars(Slider* vertical, Slider* horizontal);
  void SetHierarchyList(InfoControl* list) { hierarchyList = list; }
  InfoControl* HierarchyList() const { return hierarchyList; }

  InfoItem* CurrentRoot() const { return currentRoot; }
  InfoItem* Tree(int32_t n) const;
  const std::vector<InfoItem*>& FlatList() const { return flatList; }
  int32_t BodyAreaNumber() const { return bodyAreaNumber; }
  int32_t VisibleRows() const { return visibleRows; }
  int32_t TotalRows() const { return totalRows; }
  int32_t ContentWidth() const { return contentWidth; }
  int32_t FirstTumorStartUID = -1;
  int32_t FirstTumorModeDataOrientation = -1;

 private:
  // A row of this list (width of the list - 26, one row high) with the list's side order.
  std::unique_ptr<InfoItem> MakeRow(Control* owner, const std::string& text);
  // An expanded row of level -1 that the list owns as a tree.
  std::unique_ptr<InfoItem> MakeRoot(const std::string& text);
  // Shows the tumour's structures on the sides its orientation gives (0: entry flags as left and
  // right, 1: mirrored, 2: both sides when either flag is set).
  void ApplyTumorStructures(const TumorRecord& tumor, int32_t orientation);
  // Hands a copy of the event, moved into row space, to the current root; true when a row took it.
  template <typename Handler>
  bool RouteToRows(MouseEventArgs& event, Handler handler);
  // Moves the vertical bar by `step` rows, clamped, and tells the bar's parent.
  void ScrollRows(double step);
  // Sets a bar's position and tells its parent.
  static void MoveBar(Slider* bar, float position);

  int32_t changeSnapshot = 0;
  int32_t bodyAreaNumber = 0;
  std::vector<InfoItem*> flatList;                  // not owned
  std::vector<std::unique_ptr<InfoItem>> trees;     // roots by body-area number
  std::vector<std::unique_ptr<InfoItem>> unplaced;  // rows that found no place in a tree
  InfoItem* currentRoot = nullptr;
  int32_t visibleRows = 0;
  int32_t totalRows = 0;
  int32_t contentWidth = 0;
  Slider* verticalBar = nullptr;    // the form's
  Slider* horizontalBar = nullptr;  // the form's
  InfoControl* hierarchyList = this;
  bool sidesSwapped = false;  // rows made later take the swapped order too
 private:
  Scene* scene_ = nullptr;
};

// gui/Menu.h
// The toolkit's context menu. A menu and each of its items are the same class: a menu's items
// are Menus; an item with items of its own is a sub-menu; a leaf carries one action, called with
// the menu's target control (the control the menu was opened for):
//   text handler (item text, target), number handler (number, target), member handler (item text,
//   target) on an object, or a Boolean of the owner that it flips (a toggle; no tick is drawn).
// A leaf without an action reports itself up the owner chain: the top menu then tells its parent
// (OnChildActivated with the top menu).
//
// Opening: a control's right click opens its context menu at the pointer with itself as target
// (OpenAtEvent), so one shared menu serves every control of a kind. An open menu is the mouse
// capture control (gui/InputDispatch.h): it takes every mouse event, is drawn above everything by
// the document root (OnDraw, identity matrix: it translates to its own top-left itself) and
// closes on the next left or right click (or the release that ends a drag); a left click over an
// item runs that item's action. At most one menu is open at a time.
//
//   Menu* menu = new Menu(nullptr, "LabelContextMenu");
//   menu->AddCallbackItem("Read This", [](const std::string&, Control* target) { ... });
//   menu->OpenAtEvent(label, Toolkit().Input.current, label);
//
// Geometry: the name is the text without blanks; left and top are window pixels for a top menu.
// Width: widened to the widest item text + 4, then rounded by the rule of 50 (a remainder above
// 25 gives (width / 50) * 50 + 100); height: items x line height + 4.
//
// Ownership: a menu owns its items (deleted with it); shared context menus live for the whole run.
// The target is not owned. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/Control.h"

class Menu : public Control {
 public:
  using TextHandler = std::function<void(const std::string& text, Control* target)>;
  using NumberHandler = std::function<void(int32_t number, Control* target)>;

  // A plain menu: a top menu (parent usually none; it is also the owner until opened), a
  // sub-menu, or a leaf whose only effect is to report itself.
  Menu(Control* parent, const std::string& text);
  ~Menu() override;  // deletes the items

  // Leaf items with one action each; `owner` becomes the item's owner and parent. Not yet added.
  static Menu* MenuWithCallback(Menu* owner, const std::string& text, TextHandler handler);
  static Menu* MenuWithArgumentCallback(Menu* owner, const std::string& text, int32_t number,
                                        NumberHandler handler);
  template <typename T>
  static Menu* MenuWithMemberCallback(Menu* owner, const std::string& text, T* object,
                                      void (T::*function)(const std::string&, Control*)) {
    Menu* item = new Menu(owner, text);
    item->SetMemberHandler(object, function);
    return item;
  }
  static Menu* MenuWithToggle(Menu* owner, const std::string& text, bool* flag);

  // Appends the item (takes ownership; its owner becomes `menu`) and sizes `menu`. Nothing for none.
  static void AddItem(Menu* item, Menu* menu);
  // Build the matching leaf with this menu as owner and add it. Each returns the item.
  Menu* AddCallbackItem(const std::string& text, TextHandler handler);
  template <typename T>
  Menu* AddMemberItem(const std::string& text, T* object, void (T::*function)(const std::string&, Control*)) {
    Menu* item = MenuWithMemberCallback(this, text, object, function);
    AddItem(item, this);
    return item;
  }
  Menu* AddToggleItem(const std::string& text, bool* flag);

  // A leaf's actions can also be set (or replaced) one by one. A leaf that holds several runs only
  // the first in the order: text handler, number handler, member handler, toggle.
  void SetTextHandler(TextHandler handler) { textHandler = std::move(handler); }
  void SetNumberHandler(int32_t argument, NumberHandler handler) {
    number = argument;
    numberHandler = std::move(handler);
  }
  template <typename T>
  void SetMemberHandler(T* object, void (T::*function)(const std::string&, Control*)) {
    memberHandler = [object, function](const std::string& itemText, Control* openedFor) {
      (object->*function)(itemText, openedFor);
    };
  }
  void SetToggledFlag(bool* flag) { toggledFlag = flag; }

  // ---- Control overrides, in slot order -------------------------------------------------------
  // With an owner: the owner's OnChildActivated(child); else the parent's OnChildActivated(this).
  void OnChildActivated(Control* child) override;
  void OnDraw() override;
  // Highlights the row under the pointer and passes the move on to a highlighted sub-menu.
  void OnMouseMove(MouseEventArgs& event) override;
  // Runs the action of the item under the click (or, for a click beside the menu, a highlighted
  // sub-menu's) and closes the menu.
  void OnLeftClick(MouseEventArgs& event) override;
  // Closes the menu (clears the capture); marks handled.
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a drag acts as the click; drag steps do nothing.
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;

  // ---- New virtual operations ------------------------------------------------------------------
  // Parent becomes `parent`; placed at (x, y), flipped to the left of x (above y) when it would
  // not end inside the window; then Open.
  virtual void OpenAtPoint(Control* parent, int32_t x, int32_t y, Control* target);
  // Keeps its parent (the caller is not used); then OpenAt.
  virtual void OpenAtEvent(Control* caller, const MouseEventArgs& event, Control* target);
  // Placed at the event (window pixels), flipped to the left (above) when x + width (y + height)
  // reaches the window's width (height); then Open.
  virtual void OpenAt(const MouseEventArgs& event, Control* target);
  // Owner none, target stored in the menu and every item (recursively, each item's owner its
  // menu), no row highlighted, and the menu becomes the capture control.
  virtual void Open(Control* target);

  // True while this menu holds the mouse capture.
  bool IsOpen() const;
  const std::vector<Menu*>& Items() const { return items; }
  int32_t HighlightedItem() const { return highlighted; }
  Control* Target() const { return target; }
  Control* Owner() const { return owner; }

 private:
  // Target, highlight and owners for this menu and its items, without touching the capture.
  void PrepareItems(Control* openedFor);
  // The row index for a window y, -1 without a font.
  int32_t RowAt(double y) const;
  bool NamesItem(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(items.size()); }
  // A copy of the event moved into the space of the highlighted item.
  MouseEventArgs ToItemSpace(const MouseEventArgs& event) const;
  // The leaf's action, in order of precedence; reports itself when it has none.
  void RunAction();

  Control* owner = nullptr;  // not owned
  int32_t highlighted = -1;
  std::vector<Menu*> items;
  TextHandler memberHandler;
  int32_t number = 0;
  NumberHandler numberHandler;
  TextHandler textHandler;
  bool* toggledFlag = nullptr;
  Control* target = nullptr;
};

/*
 * Builds, places, draws and operates a tree of context menu items that are all of one class.
 * Opening a menu resets the tree for its target and then claims the mouse capture, and giving up
 * that capture is what closes it. Each level remembers a highlighted row, which decides the
 * sub-menu that is drawn and where moves and clicks are passed on, shifted into the child's space
 * where needed. A chosen leaf runs its action or reports up the owner chain. Items have to be
 * added before opening, because placement depends on the size they give the menu.
 */
#include "gui/Menu.h"

#include <GL/glew.h>

#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"

namespace {

constexpr int kMenuBackgroundPicture = 132;
constexpr int kSubMenuArrowPicture = 127;

// Gives 0 while there is no default font, so code that divides by it has to test it first.
int32_t MenuLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

}  // namespace

Menu::Menu(Control* parent, const std::string& itemText)
    : Control(parent, RemoveAll(itemText, " "), 0, 0, 0, 0), owner(parent) {
  text = itemText;
  ToolkitPicture(kMenuBackgroundPicture);
  ToolkitPicture(kSubMenuArrowPicture);
}

Menu::~Menu() {
  // Deleting an item deletes its own items in turn. An item must therefore be added to one menu
  // only, and only once, or it would be deleted twice.
  for (Menu* item : items) delete item;
}

Menu* Menu::MenuWithCallback(Menu* owner, const std::string& text, TextHandler handler) {
  // The caller holds the new item until AddItem puts it into a menu, which then deletes it.
  Menu* item = new Menu(owner, text);
  item->textHandler = std::move(handler);
  return item;
}

Menu* Menu::MenuWithArgumentCallback(Menu* owner, const std::string& text, int32_t number, NumberHandler handler) {
  Menu* item = new Menu(owner, text);
  item->number = number;
  item->numberHandler = std::move(handler);
  return item;
}

Menu* Menu::MenuWithToggle(Menu* owner, const std::string& text, bool* flag) {
  Menu* item = new Menu(owner, text);
  item->toggledFlag = flag;
  return item;
}

void Menu::AddItem(Menu* item, Menu* menu) {
  if (item == nullptr || menu == nullptr) return;
  item->owner = menu;
  menu->items.push_back(item);
  const int32_t textWidth = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(item->Text()) : 0;
  if (textWidth > menu->width) menu->SetWidth(textWidth + 4);
  // A text 80 wide gives 84, whose remainder 34 exceeds 25, so the width becomes 50 + 100 = 150. A
  // text 60 wide gives 64, remainder 14, and stays at 64.
  if (menu->width % 50 > 25) menu->SetWidth(menu->width / 50 * 50 + 100);
  // The extra 4 pixels leave room for the 2-pixel inset at which OnDraw starts the rows. Three
  // items with a line height of 16 give 52.
  menu->SetHeight(static_cast<int32_t>(menu->items.size()) * MenuLineHeight() + 4);
}

Menu* Menu::AddCallbackItem(const std::string& itemText, TextHandler handler) {
  Menu* item = MenuWithCallback(this, itemText, std::move(handler));
  AddItem(item, this);
  return item;
}

Menu* Menu::AddToggleItem(const std::string& itemText, bool* flag) {
  Menu* item = MenuWithToggle(this, itemText, flag);
  AddItem(item, this);
  return item;
}

void Menu::OnChildActivated(Control* child) {
  if (owner != nullptr) {
    owner->OnChildActivated(child);
  } else if (parent != nullptr) {
    parent->OnChildActivated(this);
  }
}

void Menu::OnDraw() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  const int32_t lineHeight = MenuLineHeight();
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  DrawTexture(ToolkitPicture(kMenuBackgroundPicture));
  DrawBorder(DefaultBorderColor);

  GL::PushMatrix();
  glTranslatef(2.0f, 2.0f, 0.0f);
  const GLTexture& arrow = ToolkitPicture(kSubMenuArrowPicture);
  for (size_t i = 0; i < items.size(); ++i) {
    const ColorRGBA& color = static_cast<int32_t>(i) == highlighted ? DefaultHoverColor : TintColor;
    glColor4ub(color.r, color.g, color.b, alpha);
    // Each text is drawn at the origin, because the matrix moves down one line after each row.
    if (Toolkit().DefaultFont) Toolkit().DefaultFont->DrawText(items[i]->Text(), 0, 0);
    if (!items[i]->items.empty()) {
      arrow.Draw(width - arrow.ImageWidth() / 2 - 5, 5, arrow.ImageWidth() / 2.0, arrow.ImageHeight() / 2.0,
                 alpha);
    }
    glTranslatef(0.0f, static_cast<float>(lineHeight), 0.0f);
  }
  // Returns to the menu's own corner, so the sub-menu's offset below counts from there and not
  // from the last row.
  GL::PopMatrix();

  if (NamesItem(highlighted)) {
    // A sub-menu opens flush to the right of its row; a leaf draws nothing visible.
    glTranslatef(static_cast<float>(width), static_cast<float>(lineHeight * highlighted), 0.0f);
    items[highlighted]->OnDraw();
  }
  GL::PopMatrix();
}

int32_t Menu::RowAt(double y) const {
  const int32_t lineHeight = MenuLineHeight();
  if (lineHeight <= 0) return -1;
  // The row is not checked against the item count. With three items of 16 pixels, a point 50 below
  // the top gives 3, which callers reject through NamesItem.
  return static_cast<int32_t>((y - top) / lineHeight);
}

MouseEventArgs Menu::ToItemSpace(const MouseEventArgs& event) const {
  MouseEventArgs moved = event;
  // For a menu at (100, 200), 150 wide, with a line height of 16 and row 2 highlighted, the point
  // (260, 240) becomes (12, 10). The highlighted row must name an item, which the callers test
  // first.
  moved.x = event.x - left - (width - 2);
  moved.y = event.y - top - (MenuLineHeight() * highlighted - 2);
  return moved;
}

void Menu::OnMouseMove(MouseEventArgs& event) {
  // Outside the menu the highlight stays as it was, which keeps a sub-menu open while the pointer
  // travels into it.
  if (!event.handled && Contains(event)) highlighted = RowAt(event.y);
  if (NamesItem(highlighted)) {
    MouseEventArgs moved = ToItemSpace(event);
    items[highlighted]->OnMouseMove(moved);
  }
  event.handled = true;
}

void Menu::OnLeftClick(MouseEventArgs& event) {
  // The row under the click is chosen, not the one the last move highlighted: a click may arrive
  // before any move over its row.
  const bool over = !event.handled && Contains(event);
  if (over) highlighted = RowAt(event.y);
  if (over && NamesItem(highlighted)) {
    items[highlighted]->OnLeftClick(event);
  } else if (items.empty()) {
    // A leaf gets here when its menu passes the click on: it has no rows of its own, so the click
    // means its action.
    RunAction();
  } else if (NamesItem(highlighted) && !items[highlighted]->items.empty()) {
    // Beside the menu only a highlighted item with items of its own receives the click; a
    // highlighted leaf does not run.
    MouseEventArgs moved = ToItemSpace(event);
    items[highlighted]->OnLeftClick(moved);
  }
  event.handled = true;
  // Closes the menu even when the click hit nothing.
  Toolkit().Input.capture = nullptr;
}

void Menu::RunAction() {
  if (textHandler) {
    textHandler(std::string(text), target);
  } else if (numberHandler) {
    numberHandler(number, target);
  } else if (memberHandler) {
    memberHandler(std::string(text), target);
  } else if (toggledFlag != nullptr) {
    *toggledFlag = !*toggledFlag;
  } else if (!text.empty()) {
    // An item with neither action nor text does nothing, so a blank entry can stand between
    // others.
    OnChildActivated(this);
  }
}

void Menu::OnRightClick(MouseEventArgs& event) {
  Toolkit().Input.capture = nullptr;
  event.handled = true;
}

void Menu::OnLeftDrag(MouseEventArgs& event) {
  if (!event.handled && !event.leftDown) OnLeftClick(event);
}

void Menu::OnRightDrag(MouseEventArgs& event) {
  if (!event.handled && !event.rightDown) OnRightClick(event);
}

void Menu::OpenAtPoint(Control* newParent, int32_t x, int32_t y, Control* openedFor) {
  SetParent(newParent);
  const WindowState& window = Toolkit().Window;
  // With a window height of 768, a menu 100 high opened at y = 700 would end at 800, so its top
  // goes to 600.
  SetTop(y + height < window.Height ? y : y - height);
  SetLeft(x + width < window.Width ? x : x - width);
  Open(openedFor);
}

void Menu::OpenAtEvent(Control*, const MouseEventArgs& event, Control* openedFor) { OpenAt(event, openedFor); }

void Menu::OpenAt(const MouseEventArgs& event, Control* openedFor) {
  const WindowState& window = Toolkit().Window;
  const int32_t x = static_cast<int32_t>(event.x);
  const int32_t y = static_cast<int32_t>(event.y);
  SetLeft(x + width >= window.Width ? x - width : x);
  SetTop(y + height >= window.Height ? y - height : y);
  Open(openedFor);
}

void Menu::Open(Control* openedFor) {
  // Without an owner, a report from a leaf ends at this menu, and OnChildActivated passes it to
  // the parent.
  owner = nullptr;
  PrepareItems(openedFor);
  Toolkit().Input.capture = this;
}

void Menu::PrepareItems(Control* openedFor) {
  target = openedFor;
  // Clears the row left from the previous opening; otherwise a shared menu would come up with its
  // last sub-menu unfolded.
  highlighted = -1;
  for (Menu* item : items) {
    item->PrepareItems(openedFor);
    item->owner = this;
  }
}

bool Menu::IsOpen() const { return Toolkit().Input.capture == this; }

// gui/DropDownBox.cpp
#include "gui/DropDownBox.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "core/StringHelpers.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"
#include "gui/Tooltip.h"

namespace {

constexpr int kBackgroundPicture = 132;
constexpr int kArrowPicture = 125;
constexpr ColorRGBA kDisabledBackground{24, 24, 24, 255};
constexpr ColorRGBA kDisabledText{128, 128, 128, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};

// The colour's own alpha is ignored; the GUI opacity takes its place.
void SetColor(const ColorRGBA& colour) { glColor4ub(colour.r, colour.g, colour.b, Toolkit().Window.GuiAlpha); }

// Stable sort by a lower-case key, compared byte for byte.
template <typename Key>
void SortByLowerCase(std::vector<DropDownItem>& entries, Key key) {
  if (entries.size() < 2) return;
  // The lower-case copies live only for one comparison, so the entries keep their own spelling.
  std::stable_sort(entries.begin(), entries.end(), [&key](const DropDownItem& a, const DropDownItem& b) {
    return ToLower(key(a)) < ToLower(key(b));
  });
}

}  // namespace

// The toolkit's default font must exist before a box is built, because its line height becomes the
// box's height.
DropDownBox::DropDownBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width)
    : Control(parent, name, top, left, width, Toolkit().DefaultFont->LineHeight()) {
  ToolkitPicture(kBackgroundPicture);
  ToolkitPicture(kArrowPicture);
}

int32_t DropDownBox::LineHeight() const { return Toolkit().DefaultFont->LineHeight(); }

bool DropDownBox::IsIndexOf(int32_t index, const std::vector<DropDownItem>& entries) {
  return index >= 0 && index < static_cast<int32_t>(entries.size());
}

int32_t DropDownBox::FindLabel(const std::vector<DropDownItem>& entries, const std::string& text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].label == text) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t DropDownBox::FindValue(const std::vector<DropDownItem>& entries, const std::string& text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value == text) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---- Entries and selection -----------------------------------------------------------------------

void DropDownBox::Clear() {
  // hover is not reset here, so it may point past the end afterwards; DrawEntryTooltip
  // range-checks it before indexing.
  items.clear();
  open = false;
  selected = -1;
}

void DropDownBox::AddItem(const DropDownItem& item) {
  if (!item.label.empty()) items.push_back(item);
}

void DropDownBox::AddUniqueItem(const DropDownItem& item) {
  if (!item.label.empty() && FindLabel(items, item.label) < 0) items.push_back(item);
}

std::string DropDownBox::GetSelectedLabel() { return IsIndexOf(selected, items) ? items[selected].label : ""; }
std::string DropDownBox::GetSelectedValue() { return IsIndexOf(selected, items) ? items[selected].value : ""; }
int32_t DropDownBox::Count() { return static_cast<int32_t>(items.size()); }

void DropDownBox::SelectFirst() {
  if (Count() > 0) selected = 0;
}

void DropDownBox::SelectLabel(const std::string& label) { selected = FindLabel(items, label); }
void DropDownBox::SelectValue(const std::string& value) { selected = FindValue(items, value); }

void DropDownBox::SelectValueIfPresent(const std::string& value) {
  const int32_t found = FindValue(items, value);
  if (found >= 0) selected = found;
}

void DropDownBox::FitWidthToItems() {
  int32_t widest = 0;
  for (const DropDownItem& item : items) widest = std::max(widest, Toolkit().DefaultFont->TextWidth(item.label));
  // Text is drawn from x = 2, so 4 extra pixels leave 2 on either side of the widest label.
  SetWidth(widest + 4);
}

void DropDownBox::SortByLabel() {
  SortByLowerCase(items, [](const DropDownItem& item) -> const std::string& { return item.label; });
}

void DropDownBox::SortByValue() {
  SortByLowerCase(items, [](const DropDownItem& item) -> const std::string& { return item.value; });
}

// ---- Geometry and input ----------------------------------------------------------------------------

bool DropDownBox::Contains(const MouseEventArgs& event) {
  if (disabled) return false;
  // Claiming every point while open is what lets a click outside the list reach the box and close
  // it.
  if (open) return true;
  return Control::Contains(event);
}

bool DropDownBox::IsModal() { return open; }

// Only this answer grows with the list. HeightAtLeast and MinimumHeight stay at one line, so
// opening the box does not change the size it asks for.
int32_t DropDownBox::GetHeight() { return open ? height + listHeight : height; }
int32_t DropDownBox::HeightAtLeast(int32_t) { return height; }
int32_t DropDownBox::MinimumHeight() { return height; }

int32_t DropDownBox::RowAt(const MouseEventArgs& event) {
  const double lineHeight = LineHeight();
  // Also keeps the division below from dividing by zero.
  if (lineHeight <= 0) return -1;
  // Subtracting 1 skips the box's own line. With top 100 and lines of 16, y = 140 gives 40 / 16 =
  // 2.5, cut to 2, so row 1; y = 110 gives 0 - 1 = -1, no row. Only y is looked at.
  const int32_t row = static_cast<int32_t>(std::trunc((event.y - top) / lineHeight)) - 1;
  return IsIndexOf(row, items) ? row : -1;
}

void DropDownBox::OnUpdate() {
  // The open list covers the box's siblings.
  if (open && parent != nullptr) parent->MoveChildToFront(this);
  // Computed while closed too, so the height is already there when a click opens the box.
  listHeight = Count() * LineHeight();
}

bool DropDownBox::Accepts(const MouseEventArgs& event) {
  if (disabled || event.handled) return false;
  return open || IsHoverControl(this) || Contains(event);
}

void DropDownBox::OnMouseMove(MouseEventArgs& event) {
  if (!Accepts(event)) return;
  // Changes only while the list is open; after closing, hover keeps the last row.
  if (open && !items.empty()) hover = RowAt(event);
  SetCursorShape(kArrowCursor);
  event.handled = true;
}

// One click either opens or closes the box, and the parent hears of it only when the box ends up
// closed. A box without entries never opens, so a click on it leaves the selection alone but is
// still reported.
void DropDownBox::OnLeftClick(MouseEventArgs& event) {
  if (!Accepts(event)) return;
  DropFocus();
  if (!items.empty()) {
    if (open) {
      open = false;
      // RowAt gives -1 outside the entries, which clears the selection.
      selected = RowAt(event);
    } else {
      open = true;
      selected = -1;
    }
  }
  // Must follow the block above: with one entry, a click outside the list sets selected to -1
  // there and to 0 here. An opening click is kept out by the test of open.
  if (!open && items.size() == 1 && selected == -1) selected = 0;
  event.handled = true;
  if (parent == nullptr) return;
  BringToFront();
  if (!open) parent->OnChildActivated(this);
}

void DropDownBox::OnLeftDrag(MouseEventArgs& event) {
  // Only the release counts as a click, so dragging down an open list and letting go over row 1
  // chooses row 1. Steps with the button still down go to Control.
  if (event.dragEnded && !event.leftDown) {
    OnLeftClick(event);
  } else {
    Control::OnLeftDrag(event);
  }
}

// ---- Drawing ---------------------------------------------------------------------------------------

void DropDownBox::OnDraw() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  const GLTexture& background = ToolkitPicture(kBackgroundPicture);
  if (disabled || items.empty()) {
    FillRect(kDisabledBackground);
  } else {
    background.Draw(0, 0, width, height, alpha);
  }
  bool scissor = false;
  // The same flag goes to PopScissor at the end, so the two calls must stay paired around the
  // drawing between them.
  PushScissor(*this, scissor);

  Font& font = *Toolkit().DefaultFont;
  if (IsIndexOf(selected, items)) {
    SetColor(disabled ? kDisabledText : kWhite);
    // Labels come from files and servers: only what the box shows of them is drawn.
    font.DrawText(font.ShownPart(items[selected].label, width - 2), 2, 2);
  }

  // The arrow at half its picture size; lower while pressed.
  const GLTexture& arrow = ToolkitPicture(kArrowPicture);
  const bool pressed = IsHoverControl(this) && Toolkit().Input.previous.leftDown;
  // Integer division: a box 18 high puts the arrow at 6, or at 9 while pressed.
  const double arrowTop = pressed ? height / 2 : height / 3;
  arrow.Draw(width - arrow.ImageWidth() / 2 - 2, arrowTop, arrow.ImageWidth() / 2, arrow.ImageHeight() / 2, alpha);

  if (open) {
    const int32_t lineHeight = LineHeight();
    const double listTop = lineHeight + 1;
    // With lines of 16 and three entries, listHeight is 48 and the list's frame runs from y = 17
    // to 48 + 16 - 1 = 63.
    const double listBottom = listHeight + height - 1;
    background.Draw(1, listTop, width - 2, listBottom - listTop, alpha);
    // GL_LINE_BIT covers the line width but not the current colour, which is why each row below
    // sets its colour again.
    GL::PushAttrib(GL_LINE_BIT);
    glLineWidth(1.25f);
    SetColor(IsHoverControl(this) ? hoverColor : DefaultBorderColor);
    glBegin(GL_LINE_LOOP);
    glVertex2d(1, listTop);
    glVertex2d(1, listBottom);
    glVertex2d(width, listBottom);
    glVertex2d(width, listTop);
    glEnd();
    GL::PopAttrib();
    for (int32_t i = 0; i < Count(); ++i) {
      SetColor(i == hover ? hoverColor : kWhite);
      // Row i starts at lineHeight * (i + 1), the same spacing RowAt assumes; change both together
      // or clicks will choose a different row from the one drawn.
      font.DrawText(font.ShownPart(items[i].label, width - 2), 2, lineHeight * (i + 1) + 2);
    }
    DrawEntryTooltip();
  }

  PopScissor(scissor);
  DrawBorder(DefaultBorderColor);
}

void DropDownBox::DrawEntryTooltip() {
  if (!IsIndexOf(hover, items) || items[hover].tooltip.empty()) return;
  // Waits for more than a second of hovering: with a start at 10.0 nothing is drawn at 10.8, but
  // the tip shows at 11.2.
  if (Toolkit().HoverStartSeconds >= CurrentSeconds() - 1) return;
  const MouseEventArgs& pointer = Toolkit().Input.current;
  GL::PushMatrix();
  // Drops the current transform so that the pointer's window coordinates can be used directly.
  glLoadIdentity();
  // Called with the box's scissor still in force; GL_ENABLE_BIT brings the scissor test back at
  // PopAttrib, and GL_CURRENT_BIT the colour.
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_SCISSOR_TEST);
  SetColor(kWhite);
  // Shortened before it is measured, so the left edge is computed from the text really drawn.
  const std::string tip = Toolkit().DefaultFont->ShownPart(items[hover].tooltip, Toolkit().Window.Width);
  const int left = LabelLeftInsideWindow(static_cast<int>(pointer.x), Toolkit().DefaultFont->TextWidth(tip),
                                         Toolkit().Window.Width);
  Toolkit().DefaultFont->DrawTextOnBackground(tip, left, pointer.y + LineHeight() + 5);
  GL::PopAttrib();
  GL::PopMatrix();
}

// ---- State -------------------------------------------------------------------------------------------

bool DropDownBox::SaveOrLoadState(bool save, int32_t, TiXmlNode* parentNode) {
  if (parentNode == nullptr) return false;
  if (save) {
    auto* element = new TiXmlElement(name.c_str());
    element->SetAttribute("SelectedValue", GetSelectedValue().c_str());
    // The parent node takes ownership of the element, so it is not deleted here.
    parentNode->LinkEndChild(element);
    return true;
  }
  if (const TiXmlElement* element = parentNode->FirstChildElement(name.c_str())) {
    const char* value = element->Attribute("SelectedValue");
    // Attribute returns null when the attribute is missing, and a std::string must not be built
    // from null.
    SelectValue(value != nullptr ? value : "");
  }
  return true;
}

// gui/TextBox.cpp
#include "gui/TextBox.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>

#include "core/StringHelpers.h"
#include "gui/Clipboard.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/HeldKeys.h"
#include "gui/InputDispatch.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"

namespace {

constexpr ColorRGBA kTextBoxDisabledBackground{24, 24, 24, 255};
constexpr ColorRGBA kDisabledText{128, 128, 128, 255};
constexpr char kPasteControlCharacter = 22;  // Ctrl+V arriving as a character
constexpr int kBackgroundPicture = 132;  // shared by every box

// The default filter: the printable characters of the C locale, codes 32 to 126.
int IsPrintableAscii(int c) { return c >= 32 && c <= 126; }

// The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
// become.
bool IsAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsIndentCharacter(char c) { return c == '\t' || c == ' '; }
bool EndsInWhiteSpace(const std::string& line) {
  return !line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0;
}

int32_t LengthOf(const std::string& text) { return static_cast<int32_t>(text.size()); }
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

}  // namespace

TextBox::TextBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, bool multiLine,
                 bool wordWrap, CaseMode caseMode)
    : Control(parent, name, top, left, width, Toolkit().DefaultFont->LineHeight()),
      multiLine(multiLine),
      wordWrap(wordWrap),
      caseMode(caseMode),
      charFilter(&IsPrintableAscii),
      font(Toolkit().DefaultFont) {
  ToolkitPicture(kBackgroundPicture);
  // Room in advance, not a limit: CommitEdit adds entries without a cap.
  history.reserve(100);
}

// ---- Text, history and display lines -----------------------------------------------------------

void TextBox::ApplyCase(std::string& value) const {
  if (caseMode == CaseMode::Lower) value = ToLower(value);
  if (caseMode == CaseMode::Upper) value = ToUpper(value);
}

// Rebuilds the display lines; each change of the text has to be followed by it, mostly through
// CommitEdit. Caret positions index the text but are looked up in these lines, so a single-line
// box swaps a line feed for exactly one space. Without wrapping, "ab\ncd" becomes "ab\n" and
// "cd\n", together one character longer than the text.
void TextBox::SplitLines(const std::string& value) {
  lines.clear();
  std::string shown = RemoveAll(value, "\r");
  ApplyCase(shown);
  if (multiLine) {
    if (wordWrap) {
      lines = font->WrapText(shown, width - marginRight - marginLeft);
    } else {
      for (const std::string& piece : Split(shown, '\n')) lines.push_back(piece + "\n");
    }
  } else {
    lines.push_back(ReplaceAll(shown, "\n", " "));
  }
  // At least one line remains, so an empty text still has a line for the caret.
  if (lines.empty()) lines.emplace_back();
}

// Takes each line's length off the position until the rest falls inside a line. With "ab\n" and
// "cd\n", position 2 gives {0, 2}, position 3 gives {1, 0} and position 5 gives {1, 2}. The end of
// a line that ends in white space counts as the start of the next, so the returned line can equal
// lines.size(); code that indexes lines with it has to check first.
std::pair<int32_t, int32_t> TextBox::LineAndColumn(int32_t position) const {
  int32_t line = 0;
  int32_t column = position;
  for (const std::string& display : lines) {
    const int32_t length = LengthOf(display);
    if (length < column) {
      column -= length;
    } else if (length == column && EndsInWhiteSpace(display)) {
      column = 0;
    } else {
      break;
    }
    ++line;
  }
  return {line, column};
}

// A line number past the end gives the total length of the lines.
int32_t TextBox::StartOfLine(int32_t line) const {
  int32_t start = 0;
  for (int32_t i = 0; i < line && i < static_cast<int32_t>(lines.size()); ++i) start += LengthOf(lines[i]);
  return start;
}

// Records the text as an undo step and rebuilds the lines. Unchanged text adds no entry, so a
// second call after the same edit does no harm. With entries "a", "ab", "abc" and one Undo the
// index is 1; an edit to "abx" cuts the list to two entries and appends, which leaves "a", "ab",
// "abx" and nothing to redo.
void TextBox::CommitEdit() {
  if (historyEnabled) {
    const int32_t count = static_cast<int32_t>(history.size());
    const bool inside = historyIndex >= 0 && historyIndex < count;
    if (history.empty() || (inside && text != history[historyIndex])) {
      if (inside) history.resize(historyIndex + 1);
      history.push_back(text);
      historyIndex = static_cast<int32_t>(history.size()) - 1;
    }
  }
  // The text, not the history entry: with the history off the two differ.
  SplitLines(text);
}

// Caret and anchor can stand in either order, and either can lie outside the text; the result is
// ordered and clamped to it.
std::pair<int32_t, int32_t> TextBox::SelectionBounds() const {
  const int32_t length = LengthOf(text);
  return {Clamp(std::min(caret, anchor), 0, length), Clamp(std::max(caret, anchor), 0, length)};
}

// Touches neither the history nor the display lines; the caller has to finish with CommitEdit.
void TextBox::DeleteSelection() {
  const auto [lo, hi] = SelectionBounds();
  text.erase(lo, hi - lo);
  caret = anchor = lo;
}

// ---- Editing operations ------------------------------------------------------------------------

void TextBox::SetText(const std::string& value) {
  // OnDraw holds the same lock, so the text and its lines are not replaced in the middle of a
  // drawing.
  ScopedLock hold(lock);
  std::string cased = value;
  ApplyCase(cased);
  // SplitLines drops carriage returns as well; left in the text, they would make positions in the
  // text and in the lines differ.
  text = RemoveAll(cased, "\r");
  CommitEdit();
  caret = anchor = LengthOf(text);
}

std::string TextBox::GetText() { return text; }

std::string TextBox::GetSelectedText() {
  // With no selection the whole text is returned, and so Copy puts all of it on the clipboard.
  if (!HasSelection()) return text;
  const auto [lo, hi] = SelectionBounds();
  return text.substr(lo, hi - lo);
}

// A selection is replaced: in "abcd" with the ends at 1 and 3, inserting "X" gives "aXd" and puts
// both ends at 2.
void TextBox::InsertText(const std::string& value) {
  if (HasSelection()) DeleteSelection();
  std::string cased = value;
  ApplyCase(cased);
  const int32_t at = Clamp(caret, 0, LengthOf(text));
  text.insert(at, cased);
  caret = anchor = at + LengthOf(cased);
  CommitEdit();
}

void TextBox::Delete() {
  if (HasSelection()) {
    DeleteSelection();
  } else if (caret >= 0 && caret < LengthOf(text)) {
    text.erase(caret, 1);
  }
  anchor = caret;
  CommitEdit();
}

void TextBox::Backspace() {
  if (HasSelection()) {
    DeleteSelection();
  } else if (caret > 0) {
    // A caret past the end is brought back first, so the character erased is then the last one.
    caret = std::min(caret, LengthOf(text));
    if (caret > 0) text.erase(--caret, 1);
  }
  if (text.empty()) caret = 0;
  anchor = caret;
  CommitEdit();
}

void TextBox::SelectAll() {
  anchor = 0;
  caret = LengthOf(text);
}

void TextBox::Copy() { CopyTextToClipboard(GetSelectedText()); }

void TextBox::Cut() {
  // Read before Delete, which collapses the selection.
  const std::string cut = GetSelectedText();
  Delete();
  CopyTextToClipboard(cut);
  CommitEdit();
}

void TextBox::Paste() {
  if (HasSelection()) DeleteSelection();
  const std::string pasted = RemoveAll(PasteTextFromClipboard(), std::string(1, kPasteControlCharacter));
  text.insert(Clamp(caret, 0, LengthOf(text)), pasted);
  CommitEdit();
}

void TextBox::Undo() {
  // Entry 0 is the oldest state, with nothing before it to go back to.
  if (historyIndex > 0 && historyIndex <= static_cast<int32_t>(history.size())) RestoreHistory(historyIndex - 1);
}

void TextBox::Redo() {
  if (historyIndex >= 0 && historyIndex + 1 < static_cast<int32_t>(history.size())) RestoreHistory(historyIndex + 1);
}

void TextBox::RestoreHistory(int32_t index) {
  // The index moves together with the text, so the next CommitEdit finds the two equal and adds no
  // entry. It must be a valid index; Undo and Redo check that.
  historyIndex = index;
  text = history[index];
  SplitLines(text);
  // The ends stay where they are unless the restored text is shorter.
  caret = std::min(caret, LengthOf(text));
  anchor = std::min(anchor, LengthOf(text));
}

// ---- Caret motion ------------------------------------------------------------------------------

void TextBox::ShowEnd(int32_t position) {
  caret = position;
  // With Shift held the anchor stays, so the move extends the selection.
  if (!ShiftHeld()) anchor = caret;
}

void TextBox::CaretLeft() {
  if (text.empty()) {
    caret = 0;
    return;
  }
  int32_t position = std::min(caret, LengthOf(text));
  if (position > 0) {
    if (!CtrlHeld()) {
      --position;
    } else {
      // In front of the nearest character before the caret that is not part of a word.
      int32_t i = position - 1;
      while (i >= 0 && IsAlphanumeric(text[i])) --i;
      // In "foo bar" the caret goes from 7 to 3, in front of the space, and from there to 0, where
      // i has run down to -1.
      position = std::max(i, 0);
    }
  }
  ShowEnd(position);
}

void TextBox::CaretRight() {
  if (text.empty()) {
    caret = 0;
    return;
  }
  int32_t position = caret;
  const int32_t length = LengthOf(text);
  if (position < length) {
    if (!CtrlHeld()) {
      ++position;
    } else {
      // One step is taken in any case, which gets the caret past a space it stands at: in "foo
      // bar" it goes from 0 to 3, then to 7.
      position = std::max(position, 0) + 1;
      while (position < length && IsAlphanumeric(text[position])) ++position;
    }
  }
  ShowEnd(position);
}

void TextBox::Home() {
  int32_t position = 0;
  // Only an unwrapped multi-line box goes to the start of the caret's line; otherwise, and with
  // Ctrl, Home means position 0.
  if (!CtrlHeld() && multiLine && !wordWrap) position = StartOfLine(LineAndColumn(caret).first);
  ShowEnd(position);
}

void TextBox::End() {
  int32_t position = LengthOf(text);
  if (!CtrlHeld() && multiLine && !wordWrap) {
    // The line feed that ends the caret's line (the last display line carries one the text has
    // not). Behind a final line feed there is no display line: the end of the text.
    const int32_t line = LineAndColumn(caret).first;
    // For "ab\ncd" the first line ends at 3 - 1 = 2 and the last at 6 - 1 = 5, the length of the
    // text.
    if (line < static_cast<int32_t>(lines.size())) position = StartOfLine(line + 1) - 1;
  }
  ShowEnd(position);
}

void TextBox::Up() { MoveCaretByLines(-1); }
void TextBox::Down() { MoveCaretByLines(+1); }

// Keeps the horizontal pixel position rather than the column, since characters can differ in
// width. With no line to go to the caret stays, but ShowEnd still drops the selection unless Shift
// is held.
void TextBox::MoveCaretByLines(int32_t step) {
  if (text.empty()) {
    caret = 0;
    return;
  }
  int32_t position = caret;
  if (multiLine) {
    const auto [line, column] = LineAndColumn(caret);
    const int32_t count = static_cast<int32_t>(lines.size());
    const int32_t target = line + step;
    if (target >= 0 && target < count) {
      // Behind a final line feed the caret has no display line of its own: it stands at x 0.
      const int32_t x = line < count ? font->PrefixWidth(lines[line], column) : 0;
      const std::string& to = lines[target];
      // Never behind the target line's last character (its line feed, when it has one).
      position = StartOfLine(target) + std::min(font->IndexAtX(to, x), std::max(LengthOf(to) - 1, 0));
    }
  }
  ShowEnd(position);
}

// ---- Tab and new line --------------------------------------------------------------------------

void TextBox::Tab() {
  // A single-line box takes no tab; the key only collapses the selection to the caret.
  if (!multiLine) {
    anchor = caret;
    CommitEdit();
    return;
  }
  const int32_t caretLine = LineAndColumn(caret).first;
  const int32_t anchorLine = LineAndColumn(anchor).first;
  // Within one line Tab replaces the selection, and Shift+Tab removes a tab directly before the
  // caret. Once the ends are on different lines, whole lines are shifted instead and the selection
  // is kept.
  if (caretLine == anchorLine) {
    if (HasSelection()) DeleteSelection();
    if (ShiftHeld()) {
      if (caret >= 1 && caret <= LengthOf(text) && text[caret - 1] == '\t') text.erase(--caret, 1);
    } else {
      const int32_t at = Clamp(caret, 0, LengthOf(text));
      text.insert(at, 1, '\t');
      caret = at + 1;
    }
    anchor = caret;
    CommitEdit();
    return;
  }
  const int32_t first = std::min(caretLine, anchorLine);
  const int32_t last = std::max(caretLine, anchorLine);
  // An end behind a final line feed yields lines.size(), which would index past the lines.
  if (first < 0 || last >= static_cast<int32_t>(lines.size())) return;
  if (ShiftHeld()) {
    OutdentLines(first, last);
  } else {
    IndentLines(first, last);
  }
  // One commit for all the lines, so a single Undo takes back the whole block.
  CommitEdit();
}

// The display lines are edited along with the text so that StartOfLine stays right for the lines
// that follow.
void TextBox::IndentLines(int32_t first, int32_t last) {
  // For "ab\ncd" with the ends at 1 and 4, the first tab moves the second line's start from 3 to
  // 4, where the next tab goes. The text becomes "\tab\n\tcd" and the ends 2 and 6, still behind
  // "a" and behind "c".
  for (int32_t line = first; line <= last; ++line) {
    text.insert(StartOfLine(line), 1, '\t');
    lines[line].insert(0, 1, '\t');
  }
  // The earlier end lies on the first line, behind its new tab; the later end on the last line,
  // behind all of them.
  int32_t& earlier = caret < anchor ? caret : anchor;
  int32_t& later = caret < anchor ? anchor : caret;
  // Both references were bound before either end moves, so this change cannot swap their roles.
  earlier += 1;
  later += last - first + 1;
}

void TextBox::OutdentLines(int32_t first, int32_t last) {
  for (int32_t line = first; line <= last; ++line) {
    // At most one tab or space goes from each line; a line without either at its start is left as
    // it is.
    if (lines[line].empty() || !IsIndentCharacter(lines[line][0])) continue;
    // Asked for anew on each turn, because the lines before it may have become shorter.
    const int32_t at = StartOfLine(line);
    text.erase(at, 1);
    lines[line].erase(0, 1);
    // An end moves back only when the removed character stood before it, so an end at the start
    // of a line stays on that line.
    if (caret > at) --caret;
    if (anchor > at) --anchor;
  }
}

void TextBox::NewLine() {
  if (HasSelection()) DeleteSelection();
  InsertText("\n");
  if (multiLine) {
    // The new line takes the indentation of the line that was broken, the display line above it.
    const int32_t broken = LineAndColumn(caret).first - 1;
    if (autoIndent && broken >= 0 && broken < static_cast<int32_t>(lines.size())) {
      const std::string& above = lines[broken];
      // The search gives npos for a line of nothing but tabs, and the min turns that into its
      // length. Enter at the end of "\t\tx" puts the caret at 4; two tabs follow and it ends at 6.
      const size_t tabs = std::min(above.find_first_not_of('\t'), above.size());
      text.insert(Clamp(caret, 0, LengthOf(text)), tabs, '\t');
      caret += static_cast<int32_t>(tabs);
    }
  }
  anchor = caret;
  // With the history on, added tabs form an entry of their own after the one from InsertText, so
  // the first Undo removes just the indentation.
  CommitEdit();
}

// ---- Keys --------------------------------------------------------------------------------------

bool TextBox::OnKey(int32_t code) {
  // Returns true when the key was used up. Codes up to 255 are characters, with Ctrl and a letter
  // arriving as the letter's place in the alphabet, such as 1 for A and 3 for C. Other keys have
  // 256 added to keep them apart: 256 + 46 deletes, while a plain 46 is a full stop to be typed.
  BringToFront();
  // Called after the edit, so the parent finds the new text in place.
  const auto notify = [this] {
    if (notifyOnChange) NotifyParent();
  };
  switch (code) {
    case 1:
      SelectAll();
      return true;
    case 3:
      Copy();
      return true;
    case 8:
      Backspace();
      notify();
      return true;
    case 9:
      Tab();
      return true;
    case 10:
    case 13:
      // In a single-line box Enter leaves the text alone but still notifies the parent if
      // notifyOnChange is set.
      if (multiLine) NewLine();
      notify();
      return true;
    case 22:
      Paste();
      return true;
    case 24:
      Cut();
      return true;
    case 25:
      Redo();
      return true;
    case 26:
      Undo();
      return true;
    // Used up without any effect, whatever the filter says.
    case 27:
      return true;
    case 256 + 35:
      End();
      return true;
    case 256 + 36:
      Home();
      return true;
    case 256 + 37:
      CaretLeft();
      return true;
    case 256 + 38:
      Up();
      return true;
    case 256 + 39:
      CaretRight();
      return true;
    case 256 + 40:
      Down();
      return true;
    case 256 + 46:
      Delete();
      notify();
      return true;
    default:
      break;
  }
  // Has to precede the filter and the cast to char: an unlisted key from 256 up would otherwise be
  // cut down to some unrelated character.
  if (code < 0 || code > 255) return false;
  // A null filter accepts every code that gets this far.
  if (charFilter != nullptr && charFilter(code) == 0) return false;
  InsertText(CharToString(static_cast<char>(code)));
  notify();
  return true;
}

// ---- Mouse -------------------------------------------------------------------------------------

bool TextBox::TakesPointer(const MouseEventArgs& event) {
  // While the box is the hover control it takes the pointer even outside its own rectangle.
  return !disabled && !event.handled && (IsHoverControl(this) || Contains(event));
}

int32_t TextBox::PositionAt(const MouseEventArgs& event) {
  // The event is in the parent's coordinates, so the box's corner and the margins come off first.
  // With left 10 and a left margin of 4, x 34 is 20 pixels into the line.
  return font->IndexAtPoint(lines, event.x - left - marginLeft, event.y - top - marginTop);
}

void TextBox::FinishPointerEdit(MouseEventArgs& event) {
  // Marked even without a parent; TakesPointer refuses the event from then on.
  event.handled = true;
  if (parent == nullptr) return;
  parent->BringToFront();
  parent->OnChildActivated(this);
}

void TextBox::OnMouseMove(MouseEventArgs& event) {
  if (!TakesPointer(event)) {
    SetCursorShape(kArrowCursor);
    return;
  }
  if (parent != nullptr) parent->MoveChildToFront(this);
  SetCursorShape(kIBeamCursor);
  event.handled = true;
}

void TextBox::OnLeftClick(MouseEventArgs& event) {
  if (TakesPointer(event)) PlaceCaretAt(event);
}

void TextBox::PlaceCaretAt(MouseEventArgs& event) {
  TakeFocus();
  caret = PositionAt(event);
  if (!ShiftHeld()) anchor = caret;
  FinishPointerEdit(event);
}

void TextBox::OnLeftDrag(MouseEventArgs& event) {
  if (!TakesPointer(event)) return;
  TakeFocus();
  // The selection runs from the press point (a click there sets both ends) to the pointer.
  MouseEventArgs press = Toolkit().Input.press;
  ToLocal(press);
  // Works on the copy, so event itself is not yet marked as handled. With Shift held this click
  // leaves the anchor where it was.
  OnLeftClick(press);
  caret = PositionAt(event);
  FinishPointerEdit(event);
}

void TextBox::OnMouseWheel(MouseEventArgs&) {}

void TextBox::OnUpdate() {
  // OnKey does not look at the disabled flag, so a disabled box has to give up the focus.
  if (disabled && Toolkit().KeyboardFocus == this) SetKeyboardFocus(nullptr);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TextBox::DrawFrame(bool disabledLook) {
  if (disabledLook) {
    FillRect(kTextBoxDisabledBackground);
  } else {
    ToolkitPicture(kBackgroundPicture).Draw(0, 0, width, height, Toolkit().Window.GuiAlpha);
  }
  DrawBorder(DefaultBorderColor);
}

void TextBox::OnDraw() {
  ScopedLock hold(lock);
  DrawFrame(disabled);
  bool scissor = false;
  PushScissor(*this, scissor);
  const ColorRGBA& colour = disabled ? kDisabledText : textColour;
  glColor4ub(colour.r, colour.g, colour.b, Toolkit().Window.GuiAlpha);
  const bool focused = Toolkit().KeyboardFocus == this;
  const int32_t lineHeight = font->LineHeight();
  if (!multiLine) {
    // Only what the box shows of a long line (a pasted megabyte) is drawn; a selection end or the
    // caret past it stands at its end, outside the box.
    const std::string shown = font->ShownPart(text, width - marginLeft);
    const int32_t end = LengthOf(shown);
    font->DrawTextWithSelection(shown, std::min(anchor, end), std::min(caret, end), hoverColor, focused, marginLeft,
                                height / 2 - lineHeight / 2);
  } else {
    // The lines that fit, and one more that is partly visible.
    const int32_t last = lineHeight > 0 ? std::max((height - marginTop) / lineHeight, 1) : 0;
    if (HasSelection()) {
      font->DrawLinesWithSelection(lines, anchor, caret, focused, 0, last, hoverColor, marginLeft, marginTop);
    } else {
      font->DrawLines(lines, caret, focused, 0, last, marginLeft, marginTop);
    }
  }
  PopScissor(scissor);
}

// ---- Sizes and state ---------------------------------------------------------------------------

int32_t TextBox::MinimumWidth() { return width; }
// A multi-line box takes the height it is offered; a single-line box keeps its own.
int32_t TextBox::HeightAtLeast(int32_t offered) { return multiLine ? offered : height; }
int32_t TextBox::MinimumHeight() { return font->LineHeight(); }

bool TextBox::SaveOrLoadState(bool save, int32_t, TiXmlNode* parentNode) {
  if (parentNode == nullptr) return false;
  if (save) {
    // The control's name serves as the element name, so it has to be valid in XML and unique under
    // this parent: loading takes the first match. LinkEndChild hands the element over to the
    // parent node, which deletes it.
    auto* element = new TiXmlElement(name.c_str());
    element->SetAttribute("Text", text.c_str());
    parentNode->LinkEndChild(element);
    return true;
  }
  const TiXmlElement* element = parentNode->FirstChildElement(name.c_str());
  const char* saved = element != nullptr ? element->Attribute("Text") : nullptr;
  // A missing element or attribute empties the box and still counts as loaded. SetText commits, so
  // with the history on Undo can bring back the text from before.
  SetText(saved != nullptr ? saved : "");
  return true;
}

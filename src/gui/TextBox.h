// gui/TextBox.h
// The toolkit's text input: an editable byte text with a caret and a selection, edited from the
// keyboard while the box holds the keyboard focus, selected with the mouse, cut, copied and pasted
// through gui/Clipboard.h, with an undo history of whole texts and its text as XML state. A box is
// single-line or multi-line (optionally word-wrapped); derived boxes (search boxes, PasswordBox)
// override the editing operations, which are all virtual.
//
// Owned by whoever created it, like every control. GUI thread only; SetText and OnDraw take the
// control's own lock.
//
// Keys (OnKey): a character (0-255) or a virtual key + 256. N = notifies the parent when
// notifyOnChange is set. Shift and Ctrl are read from the window's current keyboard table.
//   1 Ctrl+A SelectAll     3 Ctrl+C Copy       8 Backspace (N)     9 Tab
//   10/13 Enter: multi-line NewLine; single-line nothing else (N)
//   22 Ctrl+V Paste        24 Ctrl+X Cut       25 Ctrl+Y Redo      26 Ctrl+Z Undo
//   27 Escape: swallowed   other 0-255: InsertText when charFilter accepts it (N), else unhandled
//   256+35 End  256+36 Home  256+37 Left  256+38 Up  256+39 Right  256+40 Down  256+46 Delete (N)
//   other codes above 255: unhandled
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/ColorRGBA.h"
#include "gui/Control.h"

class Font;

enum class CaseMode : int32_t { AsTyped = 0, Lower = 1, Upper = 2 };

// Decides whether a typed character is accepted (non-zero) or refused (0).
using CharFilter = int (*)(int);

class TextBox : public Control {
 public:
  // Height: one line of the default font. The text starts empty.
  TextBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, bool multiLine,
          bool wordWrap, CaseMode caseMode);

  // ---- Control operations -----------------------------------------------------------------------
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // True when the key was handled (see the table above).
  bool OnKey(int32_t code) override;
  // Saves an element named after the box with the attribute "Text"; loading sets the text from it
  // (empty when the element or attribute is missing). False without a parent node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  int32_t MinimumWidth() override;                 // the current width
  int32_t HeightAtLeast(int32_t offered) override;  // multi-line: the offer; single-line: own height
  int32_t MinimumHeight() override;                // one line of the box's font

  // ---- Editing operations -----------------------------------------------------------------------
  // Replaces the whole text (case mode applied, carriage returns removed), records it in the
  // history and puts caret and anchor at its end.
  virtual void SetText(const std::string& value);
  virtual std::string GetText();
  // The selected characters; the whole text when nothing is selected.
  virtual std::string GetSelectedText();
  // Multi-line without wrap: start / end of the caret's line; otherwise start / end of the text.
  // With Ctrl: start / end of the text.
  virtual void Home();
  virtual void End();
  // Single-line: collapses the selection. Multi-line: a tab at the caret (Shift: removes the tab
  // before it); a selection over several lines is indented (Shift: outdented) line by line.
  virtual void Tab();
  virtual void Delete();     // the selection, else the character after the caret
  virtual void Backspace();  // the selection, else the character before the caret
  // A line feed; with autoIndent the new line starts with as many tabs as the line it broke.
  virtual void NewLine();
  virtual void Up();
  virtual void Down();
  // One character left / right, with Ctrl one word (Control::Right() is the right edge, hence the names).
  virtual void CaretLeft();   // with Ctrl: to the start of the word
  virtual void CaretRight();  // with Ctrl: behind the word
  virtual void SelectAll();
  virtual void Cut();
  virtual void Copy();
  // Clipboard text at the caret (neither case mode nor filter applied); the caret stays in front of
  // it. One history entry.
  virtual void Paste();
  virtual void Undo();
  virtual void Redo();
  // Replaces the selection by `value` (case mode applied) and puts the caret behind it.
  virtual void InsertText(const std::string& value);

  // ---- State (public: owners and derived boxes adjust it after construction) ---------------------
  int32_t caret = 0;   // insertion point, 0 .. text length
  int32_t anchor = 0;  // other end of the selection; equal to caret: nothing selected
  bool multiLine;
  bool wordWrap;       // with multiLine: display lines wrapped to the width
  std::vector<std::string> lines;  // display lines (SplitLines)
  CaseMode caseMode;
  bool autoIndent = true;
  bool historyEnabled = true;
  std::vector<std::string> history;  // whole texts, oldest first
  int32_t historyIndex = 0;
  int32_t marginLeft = 4, marginRight = 4, marginTop = 2, marginBottom = 2;
  ColorRGBA textColour{255, 255, 255, 255};
  bool notifyOnChange = true;  // typing, Backspace, Delete and Enter call NotifyParent
  CharFilter charFilter;       // null accepts every character; default: printable ASCII
  std::shared_ptr<Font> font;  // default: DefaultFont

 protected:
  // Rebuilds `lines` from the text: case mode applied, carriage returns removed; wrapped or split at
  // line feeds (each piece keeps a line feed, the last one too) in a multi-line box, one line with
  // line feeds as blanks in a single-line box; never empty.
  void SplitLines(const std::string& value);
  // (display line, column) of a text position; a position at the end of a line that ends in white
  // space belongs to the start of the next line.
  std::pair<int32_t, int32_t> LineAndColumn(int32_t position) const;
  int32_t StartOfLine(int32_t line) const;  // sum of the lengths of the lines before it
  // Records a changed text in the history (dropping entries after the current one) and rebuilds
  // the display lines. Ends every editing operation.
  void CommitEdit();
  // Removes the selected characters; caret and anchor go to its start. Does not commit.
  void DeleteSelection();
  // The selection's start and end, both within the text.
  std::pair<int32_t, int32_t> SelectionBounds() const;
  bool HasSelection() const { return caret != anchor; }
  // The text position under an event in the parent's space (margins taken off). A click sets the
  // caret there; a drag sets it there after clicking at the press point.
  virtual int32_t PositionAt(const MouseEventArgs& event);
  // A click's work once its guard let it through: focus, the caret (without Shift the anchor too)
  // at PositionAt, then FinishPointerEdit.
  void PlaceCaretAt(MouseEventArgs& event);
  // Focus, bring the parent to the front and tell it, after a click or drag placed the caret.
  void FinishPointerEdit(MouseEventArgs& event);
  // The enabled, unhandled, hovered-or-contained test of the mouse handlers.
  bool TakesPointer(const MouseEventArgs& event);
  // Draws the shared background (or the disabled fill) and the border.
  void DrawFrame(bool disabledLook);

 private:
  void ApplyCase(std::string& value) const;
  void IndentLines(int32_t first, int32_t last);
  void OutdentLines(int32_t first, int32_t last);
  void ShowEnd(int32_t position);  // caret to position; anchor follows unless Shift is held
  void MoveCaretByLines(int32_t step);  // Up (-1) and Down (+1): the column nearest the same x
  void RestoreHistory(int32_t index);   // Undo and Redo: that entry becomes the text
};

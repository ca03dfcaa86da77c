// gui/PasswordBox.h
// A single-line text box for secrets: it shows one "*" per character in the fixed-width font,
// never puts its text on the clipboard, keeps no undo history, neither saves nor loads its text as
// XML state, and wipes its text from memory when destroyed. Every other key and editing operation
// works on the real text as in TextBox.
// Owned by whoever created it; GUI thread only.
#pragma once

#include <string>

#include "gui/TextBox.h"

class PasswordBox : public TextBox {
 public:
  // Single-line, case as typed, FixedFont; the height stays one line of the default font.
  PasswordBox(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width);
  ~PasswordBox() override;

  void OnDraw() override;
  // Focus and caret from the masked text; taken whenever the box contains the point.
  void OnLeftClick(MouseEventArgs& event) override;
  // Writes nothing and reads nothing: the text never reaches a state file. True with a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  void Cut() override;   // deletes like Delete; the clipboard is left alone
  void Copy() override;  // nothing

  // One "*" per character of the text.
  std::string MaskedText() const { return std::string(text.size(), '*'); }

 protected:
  int32_t PositionAt(const MouseEventArgs& event) override;
};

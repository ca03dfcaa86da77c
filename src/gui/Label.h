// gui/Label.h
// The toolkit's text control: text in one colour with the label's font (DefaultFont unless set),
// aligned left, centred or right, on one line or wrapped to the label's width.
//
// Sizing (SetText): a label of width 0 sizes itself to one line: text width + both margins,
// rounded down to a multiple of 4, plus 4 (37 -> 40, 40 -> 44). A label with a width wraps to
// width - margins and grows in height to lines x line height + 4 when that gives more than one
// line; one line (or no text) is one default-font line high. In ellipsis mode the text itself is
// shortened to fit on one line, ending in "...". Layout re-wraps, so a layout that changes the
// width re-flows the text. A label with a width keeps it in every layout; one of width 0 takes
// what it is offered.
//
// Every label carries the shared context menu "LabelContextMenu" whose one item "Read This"
// reads the label's text aloud (core/TextToSpeech.h); the first label makes the menu and,
// when there is none yet, the program's TextToSpeech. Both live for the whole run.
//
// Ownership: does not add itself to its parent's children. Threads: SetText and DrawText hold the
// label's own lock, so another thread may set the text while the GUI thread draws; everything
// else is GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"

class Font;
class Menu;

constexpr int32_t kLabelLeft = 0;
constexpr int32_t kLabelCentered = 1;
constexpr int32_t kLabelRight = 2;

class Label : public Control {
 public:
  // Height one DefaultFont line; alignment kLabelLeft, kLabelCentered or kLabelRight.
  Label(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
        const std::string& text, int32_t alignment);

  // ---- Control overrides, in slot order -------------------------------------------------------
  void Layout(int32_t marginX, int32_t marginY) override;  // SetText with its own text
  void OnDraw() override;                                   // DrawText in the text colour
  void OnMouseMove(MouseEventArgs& event) override;         // arrow cursor
  // When enabled, not handled and (hover control or contained): drops the keyboard focus, comes
  // to the front and reports to its parent (OnChildActivated).
  void OnLeftClick(MouseEventArgs& event) override;
  // When not handled and (hover control or contained): comes to the front and opens its context
  // menu at the pointer with itself as target.
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;   // the release that ends a drag: a click
  void OnRightDrag(MouseEventArgs& event) override;  // likewise for the right button
  int32_t WidthAtLeast(int32_t offered) override;    // own width, or the offer when 0
  int32_t MinimumWidth() override;                   // own width
  int32_t HeightAtLeast(int32_t offered) override;   // own height, or the offer when 0
  int32_t MinimumHeight() override;                  // own height

  // ---- New virtual operations ------------------------------------------------------------------
  // The text in `color` (GUI alpha); a disabled label first fills its rectangle with (24, 24, 24).
  // With SetDrawOnlyRowsInScissor, of a wrapped left-aligned text only the lines inside the
  // scissor box are drawn (all without a box).
  virtual void DrawText(const ColorRGBA& color);
  // Sets, wraps and measures the text (see above); returns the natural width: the widest of the
  // text's own lines (split only at its line breaks) plus both margins, 0 while the width is 0.
  virtual int32_t SetText(const std::string& text);

  // Set before SetText; they take effect at the next SetText (or Layout).
  void SetEllipsis(bool value) { ellipsis = value; }
  void SetFont(std::shared_ptr<Font> value) { font = std::move(value); }
  void SetVertical(bool value) { vertical = value; }  // drawn turned by -90 degrees
  void SetTextColor(const ColorRGBA& value) { textColor = value; }
  // For a label in a scrolled view, which draws it where its screen position (ScreenTopGL) says
  // and clips it there: a long text then costs what shows of it.
  void SetDrawOnlyRowsInScissor(bool value) { onlyRowsInScissor = value; }

  const ColorRGBA& TextColor() const { return textColor; }
  // The wrapped lines; empty while the text is drawn as one line.
  const std::vector<std::string>& Lines() const { return lines; }
  int32_t NaturalWidth() const { return naturalWidth; }
  int32_t Alignment() const { return alignment; }

 private:
  // Left-aligned wrapped lines, those in the scissor box only; under the label's lock.
  void DrawWrappedLinesInScissor();

  // What the last SetText wrapped and measured.
  struct Wrapped {
    std::string text;
    int32_t width = -1;
    int32_t height = -1;
    const Font* font = nullptr;
  } wrapped;
  bool ellipsis = false;
  ColorRGBA textColor{255, 255, 255, 255};
  std::vector<std::string> lines;
  int32_t leftMargin = 4;
  int32_t rightMargin = 4;
  int32_t topMargin = 2;
  int32_t naturalWidth = 0;
  std::shared_ptr<Font> font;
  bool vertical = false;
  bool onlyRowsInScissor = false;
  int32_t alignment;
};

// The shared "LabelContextMenu" (one item, "Read This"); made by the first label, never deleted.
Menu* LabelContextMenu();

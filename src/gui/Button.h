// gui/Button.h
// The toolkit's push button: a bevelled face with a caption. A click reaches the application in
// two ways, in this order: the `clicked` signal (with the button), then the parent's
// OnChildActivated (with the button); forms tell their buttons apart by comparing that pointer.
// A click clears the keyboard focus. A press dragged off the button and released elsewhere is no
// click. Layouts never stretch a button: every size answer is its own size.
//
// The button does not add itself to its parent's children (the owner does, or a layout's
// AttachChildren). Owned by its creator; the signal's connections die with it.
// GUI thread only.
#pragma once

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

#include "gui/FixedSizeControl.h"

// Caption placement bits. Horizontal bits are tested in the order left, right, centre, vertical
// ones in the order top, bottom, centre; the first set bit of each axis wins, none gives 0.
constexpr int32_t kCaptionLeft = 0x01;     // x = left margin
constexpr int32_t kCaptionCenterX = 0x02;  // x = width / 2 - caption width / 2
constexpr int32_t kCaptionRight = 0x04;    // x = width - right margin - caption width
constexpr int32_t kCaptionTop = 0x08;      // y = top margin
constexpr int32_t kCaptionBottom = 0x10;   // y = height - line height - bottom margin
constexpr int32_t kCaptionCenterY = 0x20;  // y = height / 2 - line height / 2

struct CaptionMargins {
  int32_t top = 2, left = 2, right = 2, bottom = 2;
};

struct CaptionPlace {
  int32_t x = 0, y = 0;
};

// Where a caption of captionWidth goes in a box of width x height (integer halves).
CaptionPlace PlaceCaption(int32_t alignment, int32_t width, int32_t height, int32_t captionWidth,
                          int32_t lineHeight, const CaptionMargins& margins);

// Face colours (drawn with the GUI alpha).
inline constexpr ColorRGBA kRaisedFaceColor{51, 51, 51, 255};
inline constexpr ColorRGBA kSunkenFaceColor{86, 86, 86, 255};
inline constexpr ColorRGBA kDisabledFaceColor{24, 24, 24, 255};
inline constexpr ColorRGBA kFaceLightColor{153, 153, 153, 255};
inline constexpr ColorRGBA kFaceDarkColor{10, 10, 10, 255};
inline constexpr ColorRGBA kDisabledCaptionColor{128, 128, 128, 255};

class Button : public FixedSizeControl {
 public:
  // Width 4 line heights and height one line height of DefaultFont (0 without it), then SetText.
  Button(Control* parent, const std::string& name, int32_t top, int32_t left, const std::string& text);

  // ---- Control overrides, in slot order -------------------------------------------------------
  // The sunken face while LooksPressed(), else the raised one; then the caption: hoverColor while
  // this is the hover control, grey when disabled, else the text colour.
  void OnDraw() override;
  // When enabled, not handled and (hover control or contained): drops the keyboard focus, fires
  // `clicked`, then the parent's OnChildActivated(this); marks handled.
  void OnLeftClick(MouseEventArgs& event) override;
  // When not handled and (hover control or contained): opens the context menu, if any, at the
  // pointer with no target; marks handled. Reaches disabled buttons too.
  void OnRightClick(MouseEventArgs& event) override;
  // The release that ends a drag counts as a click only when it is over the button.
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;

  // ---- New virtual operations ------------------------------------------------------------------
  // Fill (51, 51, 51) (disabled (24, 24, 24)), light lines top and left, dark lines bottom and right.
  virtual void DrawRaisedFace();
  // Fill (86, 86, 86) (disabled (24, 24, 24)), dark lines top and left, light lines bottom and right.
  virtual void DrawSunkenFace();
  // Stores the caption; with DefaultFont, a width below caption width + line height / 2 grows to
  // caption width + line height. The width never shrinks here.
  virtual void SetText(const std::string& caption);
  virtual void SetMargins(int32_t top, int32_t left, int32_t right, int32_t bottom);

  // Pressed look: the left button was held in the last dispatched event and this is the hover
  // control (the pressed control stays the hover control while it is dragged off).
  bool LooksPressed() const;

  const ColorRGBA& TextColor() const { return textColor; }
  void SetTextColor(const ColorRGBA& color) { textColor = color; }
  int32_t Alignment() const { return alignment; }
  void SetAlignment(int32_t bits) { alignment = bits; }
  const CaptionMargins& Margins() const { return margins; }

  // Fired with the button on every click, before the parent hears of it.
  boost::signals2::signal<void(Control*)> clicked;

 protected:
  // The caption in its colour at the place the alignment gives (no face).
  void DrawCaption();

  ColorRGBA textColor{255, 255, 255, 255};
  CaptionMargins margins;
  int32_t alignment = kCaptionCenterX | kCaptionCenterY;
};

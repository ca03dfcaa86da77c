// gui/ToggleButton.h
// A check box drawn as a bevelled button that stays pressed (sunken) while checked; its caption
// turns green while checked. It keeps a flag of its own (BindToOwnValue-style; IsChecked reads
// it), fires `clicked` and reports to its parent like any check box (gui/CheckBox.h).
//
// Caption colour: hoverColor while hovered, else grey when disabled, else green when checked,
// else the caption colour. Placement: the push button's alignment bits and margins
// (gui/Button.h, PlaceCaption), centred by default. GUI thread only.
#pragma once

#include <string>

#include "gui/Button.h"
#include "gui/CheckBox.h"

inline constexpr ColorRGBA kCheckedCaptionColor{0, 255, 0, 255};

class ToggleButton : public CheckBox {
 public:
  // Its own flag, not inverted; 4 line heights wide and one line height high (of DefaultFont).
  ToggleButton(Control* parent, const std::string& name, int32_t top, int32_t left, const std::string& caption);

  // Sunken while drawn as checked, else raised; then the caption.
  void OnDraw() override;

  // ---- New virtual operations -----------------------------------------------------------------
  virtual void DrawRaisedFace();
  virtual void DrawSunkenFace();

  int32_t Alignment() const { return alignment; }
  void SetAlignment(int32_t bits) { alignment = bits; }
  const CaptionMargins& Margins() const { return margins; }
  // The colour the caption is drawn in now.
  ColorRGBA CaptionDrawColor() const;

 protected:
  // The face for the current look, then the caption.
  void DrawFaceAndCaption();

  CaptionMargins margins;
  int32_t alignment = kCaptionCenterX | kCaptionCenterY;
};

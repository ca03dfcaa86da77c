// gui/ColorForm.h
// The program's colour picker, the one way any part of the program lets the user choose a colour.
// Open hands it the colour to edit; the picker writes every change into that colour at once
// (live), puts the first colour back when the user closes it with its close box, and calls the
// callback once with the chosen colour when the user presses "Save".
//
//   TheColorForm()->Open(&structure.color, this, [](void* owner, const ColorRGBA* chosen) { ... });
//
// The colour is chosen on the HSV wheel (gui/ColorKey.h) with a brightness and an opacity slider,
// or from 18 preset swatches; the old and the new colour stand side by side with the new one's
// red, green and blue values. Opening again while it is shown replaces target and callback (the
// earlier caller then never hears back). The picker is always drawn opaque.
//
// One instance for the whole run, made by the document root (reached through TheColorForm()). It
// owns its widgets and layouts. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

class Button;
class ColorExample;
class ColorKey;
class Label;
class Slider;

// Called on "Save" with the data given to Open and the chosen colour (read-only, valid during the call).
using ColorCallback = void (*)(void* callbackData, const ColorRGBA* chosen);

// A preset of the palette: the swatch's tooltip and its colour (the toolkit's stock colours).
struct NamedColor {
  const char* name;
  ColorRGBA color;
};
// "Red", "Medium Red", "Pink", "Orange", "Yellow", "Green", "Light Green", "Off Green", "Dark Green",
// "Cyan", "Blue", "Light Blue", "Purple", "White", "Light Grey", "Grey", "Dark Grey", "Black".
extern const NamedColor kPaletteColors[18];

class ColorForm : public Form {
 public:
  // A form with a close box and its widgets laid out (the document makes it as "ColorForm" at
  // (250, 250), 350 x 250, and it grows to its content). Hidden until Open.
  ColorForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~ColorForm() override;

  // Always opaque: the GUI opacity is 255 while it draws, and put back afterwards.
  void Render() override;
  // The sliders, the wheel, "Save", the close box and the swatches (see ColorForm.cpp).
  void OnChildActivated(Control* child) override;

  // Edits `color` (not owned; null: nothing is edited live, "Old" shows black) and tells `callback`
  // (may be null) on "Save". Moves the picker inside the window, shows it in front. Returns at once.
  void Open(ColorRGBA* color, void* callbackData, ColorCallback callback);
  // The new colour: the "Example" swatch and the value labels show it, and the target takes it.
  void ApplyColor(const ColorRGBA& color);

  ColorKey& Key() { return *key; }
  ColorExample& OldSwatch() { return *oldSwatch; }
  ColorExample& NewSwatch() { return *newSwatch; }
  Slider& LuminositySlider() { return *luminositySlider; }
  Slider& OpacitySlider() { return *opacitySlider; }
  Label& RedLabel() { return *redLabel; }
  Label& GreenLabel() { return *greenLabel; }
  Label& BlueLabel() { return *blueLabel; }
  Button& OkButton() { return *okButton; }
  const std::vector<std::unique_ptr<ColorExample>>& Palette() const { return palette; }
  ColorRGBA* Target() const { return target; }

 private:
  void BuildLayout();
  // Makes a nested layout that the form keeps for its whole life.

  std::unique_ptr<ColorKey> key;
  std::unique_ptr<ColorExample> oldSwatch;
  std::unique_ptr<ColorExample> newSwatch;
  std::unique_ptr<Label> valueLabel;
  std::unique_ptr<Slider> luminositySlider;
  std::unique_ptr<Label> opacityLabel;
  std::unique_ptr<Slider> opacitySlider;
  std::unique_ptr<Label> redLabel, greenLabel, blueLabel;
  std::vector<std::unique_ptr<ColorExample>> palette;
  std::unique_ptr<Button> okButton;
  FormRows layouts;
  ColorRGBA* target = nullptr;
  void* callbackData = nullptr;
  ColorCallback callback = nullptr;
};

// The program's colour picker; empty until the document root has made it.
ColorForm*& TheColorForm();

/*
 * Builds the picker's widgets and keeps the wheel's state, the example swatch and the caller's
 * colour working together. Open seeds the wheel from the colour to edit and the sliders from the
 * wheel. After that the widgets report through OnChildActivated, which stores slider values in the
 * wheel, takes the resulting colour and hands it to ApplyColor, where the caller's colour is
 * written. Saving and closing both drop the callback and hide the form; closing first applies the
 * old swatch's colour.
 */
#include "gui/ColorForm.h"

#include <algorithm>
#include <vector>

#include "core/StringHelpers.h"
#include "gui/AlignLayout.h"
#include "gui/Button.h"
#include "gui/ColorExample.h"
#include "gui/ColorKey.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/VerticalLayout.h"

const NamedColor kPaletteColors[18] = {
    {"Red", {255, 0, 0, 255}},           {"Medium Red", {128, 0, 0, 255}},  {"Pink", {255, 85, 85, 255}},
    {"Orange", {255, 128, 0, 255}},      {"Yellow", {255, 255, 0, 255}},    {"Green", {0, 255, 0, 255}},
    {"Light Green", {128, 255, 128, 255}}, {"Off Green", {76, 127, 126, 255}}, {"Dark Green", {0, 89, 0, 255}},
    {"Cyan", {0, 255, 255, 255}},        {"Blue", {0, 0, 255, 255}},        {"Light Blue", {128, 128, 255, 255}},
    {"Purple", {255, 0, 255, 255}},      {"White", {255, 255, 255, 255}},   {"Light Grey", {168, 168, 168, 255}},
    {"Grey", {128, 128, 128, 255}},      {"Dark Grey", {24, 24, 24, 255}},  {"Black", {0, 0, 0, 255}},
};

namespace {

constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kBlack{0, 0, 0, 255};
constexpr int32_t kValueWidth = 75;
constexpr int32_t kSliderWidth = 240;
constexpr int32_t kWheelSize = 315;
constexpr int32_t kSwatchSize = 75;
constexpr int32_t kPresetSize = 15;

int32_t ColorFormLineHeight() { return Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0; }

float Clamped(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

}  // namespace

ColorForm::ColorForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                     int32_t height)
    : Form(parent, name, top, left, width, height, true) {
  OwnChild(redLabel, "Red value in current selection.", this, "Red", 0, 0, kValueWidth, "",
           kLabelLeft);
  OwnChild(greenLabel, "Green value in current selection.", this, "Green", 0, 0, kValueWidth, "",
           kLabelLeft);
  OwnChild(blueLabel, "Blue value in current selection.", this, "Blue", 0, 0, kValueWidth, "",
           kLabelLeft);
  OwnChild(key, "Selects a color.", this, "Key", 0, 0, kWheelSize, kWheelSize);
  OwnChild(oldSwatch, "", this, "Old", 0, 0, kSwatchSize, kSwatchSize, kWhite,
           "The previous color.");
  OwnChild(newSwatch, "", this, "Example", 0, 0, kSwatchSize, kSwatchSize, kWhite,
           "The newly selected color.");
  OwnChild(valueLabel, "", this, "ValueLabel", 0, 0, kValueWidth, "Brightness:", kLabelRight);
  OwnChild(luminositySlider, "Changes the brightness of the current color selection.", this,
           "Luminosity", 0, 0, kSliderWidth, ColorFormLineHeight(), true);
  OwnChild(opacityLabel, "", this, "OpacityLabel", 0, 0, kValueWidth, "Opacity", kLabelRight);
  OwnChild(opacitySlider, "Changes the opacity of the current color selection.", this, "Opacity", 0,
           0, kSliderWidth, ColorFormLineHeight(), true);
  OwnChild(okButton, "Saves the currently selected color.", this, "OK", 0, 0, "Save");
  // emplace_back adds an empty pointer for OwnChild to fill. The presets share one name, so
  // OnChildActivated tells them apart by address.
  for (const NamedColor& preset : kPaletteColors)
    OwnChild(palette.emplace_back(), "", this, "ColorExample", 0, 0, kPresetSize, kPresetSize,
             preset.color, preset.name);
  // Matches the wheel's starting brightness of 1; Open sets both again.
  luminositySlider->SetPosition(1.0f);
  BuildLayout();
}

ColorForm::~ColorForm() = default;

void ColorForm::BuildLayout() {
  std::vector<RowItem> swatches;
  // A spacer follows each swatch, the last one too.
  for (const auto& swatch : palette) swatches.insert(swatches.end(), {swatch.get(), Toolkit().DefaultSpacer});
  VerticalLayout* leftColumn = layouts.Column(
      {key.get(), Toolkit().DefaultSpacer, layouts.Row({valueLabel.get(), luminositySlider.get()}),
       Toolkit().DefaultSpacer, layouts.Row({opacityLabel.get(), opacitySlider.get()}), Toolkit().DefaultSpacer,
       layouts.Row({oldSwatch.get(), Toolkit().DefaultSpacer, newSwatch.get(), Toolkit().DefaultSpacer,
                    layouts.Column({redLabel.get(), Toolkit().DefaultSpacer, greenLabel.get(), Toolkit().DefaultSpacer,
                                    blueLabel.get()})}),
       Toolkit().DefaultSpacer,
       // The button keeps its size, pushed to the right edge.
       layouts.Align(kAlignRight, okButton.get(), LayoutPlacement::KeepSize)});
  FormRows::Append(Content(), {layouts.Row({leftColumn, Toolkit().DefaultSpacer, layouts.Column(swatches)})});
  Content()->AttachChildren();
  Layout(10, 10);
}

void ColorForm::Render() {
  WindowState& window = Toolkit().Window;
  const uint8_t opacity = window.GuiAlpha;
  // GuiAlpha is shared by the whole toolkit, so it must be put back or whatever draws next would
  // come out opaque too.
  window.GuiAlpha = 255;
  Form::Render();
  window.GuiAlpha = opacity;
}

void ColorForm::Open(ColorRGBA* color, void* data, ColorCallback onSave) {
  target = color;
  if (color != nullptr) {
    newSwatch->SetColor(*color);
    oldSwatch->SetColor(*color);
  } else {
    // With no colour to edit, the new swatch keeps its last colour, and that colour seeds the
    // wheel below.
    oldSwatch->SetColor(kBlack);
  }
  key->SetColor(newSwatch->Color());
  // The wheel must be set first, since both sliders read their positions from it. An alpha of 128
  // puts the opacity slider at 128 / 255, about 0.5.
  luminositySlider->SetPosition(Clamped(key->Brightness()));
  opacitySlider->SetPosition(Clamped(key->Opacity()));
  callbackData = data;
  callback = onSave;

  const WindowState& window = Toolkit().Window;
  // Bottom and right are corrected before top and left, so a form larger than the window ends with
  // its top left corner visible. With a window 600 high and a form 700 high, top becomes -100 and
  // then 0.
  if (Bottom() > window.Height) SetTop(window.Height - height);
  if (Right() > window.Width) SetLeft(window.Width - width);
  if (top < 0) SetTop(0);
  if (left < 0) SetLeft(0);
  hidden = false;
  BringToFront();
}

void ColorForm::ApplyColor(const ColorRGBA& color) {
  newSwatch->SetColor(color);
  redLabel->SetText(IntToString(color.r));
  greenLabel->SetText(IntToString(color.g));
  blueLabel->SetText(IntToString(color.b));
  // This is the live edit: the caller's colour changes with each call, before anything is saved.
  if (target != nullptr) *target = color;
}

void ColorForm::OnChildActivated(Control* child) {
  if (child == nullptr) return;
  if (child == luminositySlider.get()) {
    key->SetBrightness(luminositySlider->Value());
    ApplyColor(key->GetColor());
  } else if (child == opacitySlider.get()) {
    key->SetOpacity(opacitySlider->Value());
    ApplyColor(key->GetColor());
  } else if (child == key.get()) {
    ApplyColor(key->GetColor());
  } else if (child == okButton.get()) {
    // A copy, so the pointer given to the callback stays good for the whole call even if the
    // callback changes the swatch.
    const ColorRGBA chosen = newSwatch->Color();
    ApplyColor(chosen);
    const ColorCallback tell = callback;
    void* data = callbackData;
    // Cleared before the call, so the callback cannot be told a second time for the same session
    // if it causes another activation.
    callback = nullptr;
    callbackData = nullptr;
    if (tell != nullptr) tell(data, &chosen);
    Hide();
  } else if (child == closeBox) {
    // The caller gets no call on closing. It sees the old colour only because ApplyColor writes it
    // back through target.
    callback = nullptr;
    callbackData = nullptr;
    ApplyColor(oldSwatch->Color());
    Hide();
  } else {
    for (const auto& swatch : palette) {
      if (child == swatch.get()) {
        ApplyColor(swatch->Color());
        return;
      }
    }
  }
}

// Returns a reference, so the code that makes the form can store it through the same function that
// others read it with.
ColorForm*& TheColorForm() {
  static ColorForm* form = nullptr;
  return form;
}

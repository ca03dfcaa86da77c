// tools/DrawToolsForm.h
// The panel of the freehand drawing tool ("Draw Tools"): drawing and the eraser on and off, the
// width and colour of the strokes drawn from now on, clearing the strokes of the current slice or
// of all slices, and saving and loading the current body area's strokes as a named draw file,
// locally in the save folder (tools/SaveFolder.h) and on the company server. "Load" with an empty
// name opens the file chooser (tools/LoadFileForm.h) over the draw files known on both sides.
//
//   row 1  "LabelWidth"     "Width"         slider, 0.5 .. 7.0, default 3.0
//   row 2  "LabelColor"     "CurrentColor"  swatch, yellow at start; a click opens the colour
//   picker row 3  "LabelFileName"  "DrawFileName"  the draw file's name without folder and
//   extension row 4  "ButtonEnable" | "ToggleErase" "ClearDrawn" | "ResetDrawn"
//   "SaveDrawFileButton"
//          "LoadDrawFileButton"
//
// Save: the trimmed name + ".draw" in the save folder is written first, then sent to the server
// when a host is connected; the message box tells which of the two worked. Load: fetched from the
// server first when a host is connected, then read from the save folder when the file is there
// and not empty. A name, typed or chosen, that would not name one file of the save folder is
// refused with a message before anything is written, fetched or read. Every action works on the
// scene's current body area and does nothing without one; the form hides itself while no body
// area is open.
//
// Made once by the document as "DrawToolsForm" (with a close box, 350 wide); the main control
// panel shows and hides it. Owns its controls and layouts; the chooser is the document's. GUI
// thread only: saving and loading wait for the server link (at most 10 s each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/ColorRGBA.h"
#include "gui/Form.h"
#include "gui/FormRows.h"

class BodyArea;
class ColorExample;
class Label;
class LoadFileForm;
class PictureButton;
class PictureToggleButton;
class Slider;
class Spacer;
class TextBox;

class DrawToolsForm : public Form {
 public:
  static constexpr const char* kDrawFileExtension = ".draw";

  DrawToolsForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                int32_t height, bool hasCloseBox = true);
  ~DrawToolsForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // Hidden, the form takes no point and no event, not even where its controls lie.
  bool Contains(const MouseEventArgs& event) override;
  void DispatchMouse(MouseEventArgs& event) override;
  // The swatch, the width slider and the four action buttons; the close box hides the form.
  void OnChildActivated(Control* child) override;
  // Hides the form without a body area; otherwise gives the area the swatch's colour and binds
  // the switches to the current draw settings.
  void OnUpdate() override;

  // The chooser "Load" opens for an empty name (not owned; none: no chooser).
  void SetFileChooser(LoadFileForm* chooser) { chooser_ = chooser; }
  // The colour picker's answer: the strokes of the current body area take the colour.
  void OnColorPicked(const ColorRGBA& color);
  // Loads the draw file of that name (extension included) from the save folder, fetching it from
  // the server first when a host is connected, and tells the outcome on the message box.
  void LoadDrawFileByName(const std::string& file_name);
  // The chooser's answer: loads the file and puts its name, without extension, into the box.
  void OnDrawFileChosen(const std::string& file_name);

  float LineWidth() const { return lineWidth_; }
  const ColorRGBA& DrawColor() const { return drawColor_; }
  Slider& WidthSlider() { return *width_; }
  ColorExample& ColorSwatch() { return *currentColor_; }
  TextBox& FileNameBox() { return *fileName_; }
  PictureToggleButton& EnableButton() { return *enable_; }
  PictureToggleButton& EraseButton() { return *erase_; }
  PictureButton& ClearButton() { return *clear_; }
  PictureButton& NewButton() { return *reset_; }
  PictureButton& SaveButton() { return *save_; }
  PictureButton& LoadButton() { return *load_; }

 private:
  // The scene's open body area; null without a scene or an open area.
  static BodyArea* SceneBodyArea();
  void SaveDrawFile();
  void LoadDrawFile();
  void OpenChooser();

  float lineWidth_ = 3.0f;
  // The swatch's colour, edited in place by the colour picker.
  ColorRGBA drawColor_{255, 255, 0, 255};
  LoadFileForm* chooser_ = nullptr;
  std::unique_ptr<Label> widthLabel_;
  std::unique_ptr<Slider> width_;
  std::unique_ptr<Label> colorLabel_;
  std::unique_ptr<ColorExample> currentColor_;
  std::unique_ptr<Label> fileNameLabel_;
  std::unique_ptr<TextBox> fileName_;
  std::unique_ptr<PictureToggleButton> enable_;
  std::unique_ptr<PictureToggleButton> erase_;
  std::unique_ptr<PictureButton> clear_;
  std::unique_ptr<PictureButton> reset_;
  std::unique_ptr<PictureButton> save_;
  std::unique_ptr<PictureButton> load_;
  std::unique_ptr<Spacer> groupGap_;  // between the button groups
  FormRows rows_;
};

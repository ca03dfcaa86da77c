// tools/OverlayImportForm.h
// Imports a picture file and lays it into the window as the overlay (tools/ScreenOverlay.h): "Open"
// chooses the file through the open dialog on its worker, "On/Off" switches the overlay, and three
// text boxes and three sliders (left, top, scale), which follow each other, place and scale it.
// Until a picture is loaded the form shows only "Open"; the first loaded picture shows the rest.
//
//   row 1  "ButtonLoad" "ButtonImport"  centred
//   row 2  "LabelLeft"  "TextBoxLeft"  "SliderLeft"    digits and '-'
//   row 3  "LabelTop"   "TextBoxTop"   "SliderTop"     digits and '-'
//   row 4  "LabelScale" "TextBoxScale" "SliderScale"   digits and '.'
//   row 5  "Image": the picture, stretched both ways
//
// Placement, with the window W x H and the picture w x h (all pixels, results truncated):
//   loaded       left (W - w) / 2, top (H - h) / 2, w x h, boxes "left" "top" "1.0", sliders 0.5
//   sliders      left = (W + w) sl - w within [10 - w, W - 10] (10 pixels stay in the window),
//                top likewise, size (ss + 0.5) w x (ss + 0.5) h; the boxes follow ("1.25")
//   text boxes   left, top and scale s as typed (0 for no number), held to the sliders' reach
//                (left and top as above, s at most 1.5), size s w x s h; the sliders go
//                to left / (W - w), top / (H - h) and s - 0.5 within [0, 1] (0.5 where the picture
//                is exactly as wide or as high as the window)
//
// Made once by the document as "OverlayImportForm" (with a close box, 300 x 300, hidden); nothing
// shows it. Owns its controls, layouts, picture and open request. GUI thread, except OnFileChosen,
// which runs on the dialog's worker (in a GL context sharing textures with the main one): the
// picture and the loaded flag are guarded by PictureLock(), which the form's drawing and the
// document's overlay drawing hold too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/Form.h"
#include "gui/FormRows.h"

class AutoLayout;
class FileDialogRequest;
class Label;
class PictureButton;
class PictureControl;
class PictureToggleButton;
class Slider;
class TextBox;
struct ScreenOverlay;

class OverlayImportForm : public Form {
 public:
  OverlayImportForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                    int32_t width, int32_t height, bool hasCloseBox = true);
  ~OverlayImportForm() override;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  // Draws the form while holding PictureLock(), so a picture being reloaded is never drawn.
  void Render() override;
  // "Open", "On/Off", the sliders and the text boxes (see above); the close box hides the form.
  void OnChildActivated(Control* child) override;
  // "Open" is disabled while the dialog runs; a picture the dialog loaded is placed and shown.
  void OnUpdate() override;

  // The overlay this form places (not owned; none: the form places nothing).
  void SetOverlay(ScreenOverlay* overlay) { overlay_ = overlay; }
  // The open dialog's completion (its worker): loads an existing file into the picture.
  void OnFileChosen(const std::string& path);
  LazyLock& PictureLock() { return lock; }
  FileDialogRequest& OpenRequest() { return *openRequest_; }

  PictureControl& Image() { return *image_; }
  PictureButton& OpenButton() { return *load_; }
  PictureToggleButton& OnOffButton() { return *import_; }
  TextBox& LeftBox() { return *leftBox_; }
  TextBox& TopBox() { return *topBox_; }
  TextBox& ScaleBox() { return *scaleBox_; }
  Slider& LeftSlider() { return *leftSlider_; }
  Slider& TopSlider() { return *topSlider_; }
  Slider& ScaleSlider() { return *scaleSlider_; }

 private:
  // Under PictureLock(): places the new picture centred at scale 1 and shows the full content.
  void ApplyLoadedPicture();
  void PlaceFromSliders();
  void PlaceFromTextBoxes();
  void SetOverlayRect(int32_t left, int32_t top, int32_t width, int32_t height);
  // The picture's width and height, read under PictureLock().
  std::pair<double, double> PictureSize();
  // Makes the full content the form's content and shows its controls.
  void ShowFullContent();

  ScreenOverlay* overlay_ = nullptr;
  bool pictureLoaded_ = false;  // under PictureLock()
  std::unique_ptr<FileDialogRequest> openRequest_;
  std::unique_ptr<PictureControl> image_;
  std::unique_ptr<PictureButton> load_;
  std::unique_ptr<PictureToggleButton> import_;
  std::unique_ptr<Label> leftLabel_, topLabel_, scaleLabel_;
  std::unique_ptr<TextBox> leftBox_, topBox_, scaleBox_;
  std::unique_ptr<Slider> leftSlider_, topSlider_, scaleSlider_;
  FormRows layouts_;
  AutoLayout* compactRow_ = nullptr;                    // "Open" alone, centred
  std::vector<std::pair<Control*, bool>> fullContent_;  // (item, stretched)
};

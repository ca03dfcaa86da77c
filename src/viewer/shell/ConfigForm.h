// viewer/shell/ConfigForm.h
// The window-size form: a width box and a height box (digits only, showing the window size of
// the moment the form was made), "Save" and "Apply". Both resize the main window's client area to
// the typed size, each side raised to at least 512; Save also hides the form and writes config.cfg.
// Nothing happens at all (no resize, no file, the form stays) unless the default font, the scene
// with its view settings and the document root exist and both sides are sizes the Width and
// Height settings accept (core/ProgramSettings.h), the ones the next start reads back; a size
// they refuse is told on the message box. The close box hides the form. It cannot be resized.
//
// Made once by the document (DocumentForms::config), hidden; owns its labels, boxes and buttons.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"

class Button;
class Label;
class TextBox;

class ConfigForm : public Form {
 public:
  static constexpr int32_t kMinimumSide = 512;

  // With a close box; laid out with margins 7.
  ConfigForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~ConfigForm() override;

  // Save, Apply and the close box.
  void OnChildActivated(Control* child) override;

  // The client size the two texts ask for, each raised to at least kMinimumSide.
  struct SizeRequest {
    int32_t width = 0;
    int32_t height = 0;
    // Why the size cannot be taken (the side, its value, the range); "" when it can.
    std::string refusal;
  };
  static SizeRequest RequestedSize(const std::string& width_text, const std::string& height_text);

  // What resizes the window: ResizeClientArea unless replaced (tests watch it).
  void SetWindowResizer(std::function<void(int32_t, int32_t)> resizer) { resize = std::move(resizer); }

  TextBox* WidthBox() const { return widthBox.get(); }
  TextBox* HeightBox() const { return heightBox.get(); }
  Button* SaveButton() const { return saveButton.get(); }
  Button* ApplyButton() const { return applyButton.get(); }

 private:
  // Save and Apply.
  void ApplySize(bool save);

  std::unique_ptr<Label> widthLabel;
  std::unique_ptr<TextBox> widthBox;
  std::unique_ptr<Label> heightLabel;
  std::unique_ptr<TextBox> heightBox;
  std::unique_ptr<Button> saveButton;
  std::unique_ptr<Button> applyButton;
  FormRows rows;
  std::function<void(int32_t, int32_t)> resize;
};

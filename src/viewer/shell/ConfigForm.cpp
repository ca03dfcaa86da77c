/*
 * Lets the user type a window size and apply it, with or without keeping it for the next start.
 * The constructor fills the boxes from the window state and arranges the controls; a click arrives
 * in OnChildActivated, which passes Save and Apply to ApplySize. That reads the boxes through
 * RequestedSize, then resizes, and for Save hides the form and writes the file. RequestedSize is
 * static and works on plain texts, so its rules can be exercised without a form.
 */
#include "viewer/shell/ConfigForm.h"

#include <algorithm>
#include <cctype>

#include "core/FileHelpers.h"
#include "core/ProgramSettings.h"
#include "core/StringHelpers.h"
#include "gui/AlignLayout.h"
#include "gui/Button.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/VerticalLayout.h"
#include "viewer/shell/ConfigFile.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainWindow.h"
#include "atlasviews/Scene.h"

namespace {
constexpr int32_t kMargin = 7;
constexpr int32_t kLabelWidth = 100;
constexpr int32_t kBoxWidth = 200;

int DigitsOnly(int character) { return std::isdigit(static_cast<unsigned char>(character)); }

}  // namespace

ConfigForm::ConfigForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                       int32_t height)
    : Form(parent, name, top, left, width, height, true), resize(ResizeClientArea) {
  const WindowState& window = Toolkit().Window;
  OwnChild(widthLabel, "", this, "LabelWidth", 0, 0, kLabelWidth, "Width: ", kLabelRight);
  OwnChild(widthBox, "", this, "TextWidth", 0, 0, kBoxWidth, false, false, CaseMode::AsTyped);
  OwnChild(heightLabel, "", this, "LabelHeight", 0, 0, kLabelWidth, "Height: ", kLabelRight);
  OwnChild(heightBox, "", this, "TextHeight", 0, 0, kBoxWidth, false, false, CaseMode::AsTyped);
  // The boxes are filled once, here; later changes of the window size do not reach them through
  // this form.
  for (const auto& [box, value] :
       {std::pair{widthBox.get(), window.Width}, {heightBox.get(), window.Height}}) {
    box->charFilter = DigitsOnly;
    box->SetText(IntToString(value));
  }
  OwnChild(saveButton, "", this, "ButtonOK", 0, 0, "Save");
  OwnChild(applyButton, "", this, "ButtonApply", 0, 0, "Apply");

  VerticalLayout* column = Content();
  // The rows take raw pointers out of the owning members, so the controls must have been made
  // before this point.
  FormRows::Append(
      column,
      {rows.Row({widthLabel.get(), Toolkit().DefaultSpacer, widthBox.get()}), Toolkit().DefaultSpacer,
       rows.Row({heightLabel.get(), Toolkit().DefaultSpacer, heightBox.get()}), Toolkit().DefaultSpacer,
       rows.Align(kAlignRight, rows.Row({saveButton.get(), Toolkit().DefaultSpacer, applyButton.get()}))});
  column->AttachChildren();
  SetResizable(false, false, false, false);
  Layout(kMargin, kMargin);
}

ConfigForm::~ConfigForm() = default;

ConfigForm::SizeRequest ConfigForm::RequestedSize(const std::string& width_text,
                                                  const std::string& height_text) {
  SizeRequest request;
  int32_t* sides[2] = {&request.width, &request.height};
  const std::string* texts[2] = {&width_text, &height_text};
  // A local array of settings, unrelated to the form's member of the same name. Its order must
  // match the sides and texts above, as one index walks all three.
  const SettingRow* rows[2] = {&settings::kWidth, &settings::kHeight};
  for (int i = 0; i < 2; ++i) {
    int64_t typed = 0;
    // A number is raised to the minimum before it is checked, so a small entry is corrected and
    // not refused: 300 is checked and returned as 512. A number above the range is still refused,
    // as raising does not alter it.
    const SettingValue side =
        ParseWholeNumber(*texts[i], &typed)
            ? CheckInteger(*rows[i], std::max<int64_t>(typed, kMinimumSide))
            : CheckSetting(*rows[i], *texts[i]);  // says why the text is no number
    // A refusal returns 0 x 0 even if the width was already accepted, so no half-filled size gets
    // out.
    if (!side.accepted) return {0, 0, side.refusal};
    *sides[i] = static_cast<int32_t>(side.integer);
  }
  return request;
}

void ConfigForm::OnChildActivated(Control* child) {
  if (child == nullptr) return;
  if (child == saveButton.get() || child == applyButton.get()) {
    // Save and Apply share one path; the flag is true for Save only.
    ApplySize(child == saveButton.get());
    return;
  }
  Form::OnChildActivated(child);  // the close box hides the form
}

void ConfigForm::ApplySize(bool save) {
  const GLDocument* document = MainDocument();
  const Scene* dazo = document != nullptr ? document->SceneOrNull() : nullptr;
  if (!Toolkit().DefaultFont || dazo == nullptr || !dazo->Settings() || MainDocument() == nullptr)
    return;
  const SizeRequest size = RequestedSize(widthBox->GetText(), heightBox->GetText());
  // Tested before anything changes: after a refusal the window keeps its size, the form stays open
  // for another try, and no file is written.
  if (!size.refusal.empty()) {
    ShowMessageBox(size.refusal, "Window Size");
    return;
  }
  // SetWindowResizer may have stored an empty function, and calling one would throw.
  if (resize) resize(size.width, size.height);
  if (save) {
    // The qualified call runs Control's own Hide even where a derived class overrides it. It comes
    // before the write, so the form is already hidden if the failure message appears.
    Control::Hide();
    std::string problem;
    // The size applies now all the same; the user learns that the next start will not have it.
    if (!WriteConfigFile(BaseFolder(), size.width, size.height, &problem))
      ShowMessageBox("The window size could not be saved: " + BaseFolder() + "/config.cfg: " +
                         problem + ".",
                     "Window Size");
  }
}

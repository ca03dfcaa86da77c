/*
 * Runs the drawing panel: button clicks and slider moves arrive in OnChildActivated, which passes
 * them on to the scene's settings or its current body area. Colour also flows from OnUpdate, which
 * pushes the swatch's colour into the area and binds the two switches to the live settings on each
 * pass. Saving and loading share one name check and one folder, with the local file as the meeting
 * point: a save writes it before sending it, and a load reads it after trying to fetch it. The
 * area is looked up afresh for each action, so no pointer to it is kept between events.
 */
#include "tools/DrawToolsForm.h"

#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlas/DrawMode.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/ColorExample.h"
#include "gui/ColorForm.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "network/ServerInterface.h"
#include "tools/LoadFileForm.h"
#include "tools/SaveFolder.h"

namespace {
constexpr int32_t kDrawToolsMargin = 7;
constexpr int32_t kDrawToolsLabelWidth = 104;
constexpr int32_t kDrawToolsSliderHeight = 16;
constexpr int32_t kGroupGap = 32;
constexpr float kMinimumWidth = 0.5f, kMaximumWidth = 7.0f, kDefaultWidth = 3.0f;
// The switch shows 195 while off and 194 while on.
constexpr int kDrawToolsSwitchOffPicture = 195, kDrawToolsSwitchOnPicture = 194;
constexpr int kErasePicture = 171, kClearPicture = 172, kSavePicture = 173, kLoadPicture = 174,
              kNewPicture = 175;

constexpr const char* kSaveCaption = "Save Notification";
constexpr const char* kLoadCaption = "Load Notification";

const std::string kWidthTip = "Change the width of any subsequent lines.";
const std::string kColorTip = "Changes the color of any subsequent lines.";
const std::string kNameTip = "The name of the current drawn file.";

// LogBegin now, LogEnd with the same text when the scope ends, on every path.
class LogSection {
 public:
  // The text is held by value because callers pass temporaries, and the closing entry needs the
  // same words after those are gone.
  explicit LogSection(std::string text) : text_(std::move(text)) { LogBegin(text_); }
  ~LogSection() { LogEnd(text_); }
  // A copy would write a second closing entry for the same opening one.
  LogSection(const LogSection&) = delete;
  LogSection& operator=(const LogSection&) = delete;

 private:
  std::string text_;
};

Rgba ToRgba(const ColorRGBA& color) { return {color.r, color.g, color.b, color.a}; }

// A draw file's name (extension included) must name one file of the save folder: a name that
// leads elsewhere is logged and told to the user under `caption`, and nothing is touched.
bool RefusedFileName(const std::string& file_name, const char* caption) {
  const std::string extension = DrawToolsForm::kDrawFileExtension;
  // The size test must come first: for a name shorter than the extension the unsigned subtraction
  // would wrap and compare would throw. With ".draw", "a.draw" gives 6 - 5 = 1, the tail matches
  // and the name is "a"; "plain" has no such tail and is checked whole, with an empty extension.
  const bool has_extension =
      file_name.size() >= extension.size() &&
      file_name.compare(file_name.size() - extension.size(), extension.size(), extension) == 0;
  const std::string name =
      has_extension ? file_name.substr(0, file_name.size() - extension.size()) : file_name;
  const std::string refusal = SaveFileNameRefusal(name, has_extension ? extension : "");
  // An empty refusal text means the name is accepted; otherwise the text doubles as the reason in
  // both the log and the message.
  if (refusal.empty()) return false;
  Log("Draw file name \"" + name + "\" refused: " + refusal);
  ShowMessageBox("The drawing's name \"" + name + "\" cannot be used: " + refusal + ".", caption);
  return true;
}
}  // namespace

DrawToolsForm::DrawToolsForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                             int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  OwnChild(widthLabel_, kWidthTip, this, "LabelWidth", 0, 0, kDrawToolsLabelWidth,
           "Line Width: ", kLabelLeft);
  // Created with width 0, since the stretch wrapper in its row supplies the width; the name box
  // works the same way.
  OwnChild(width_, kWidthTip, this, "Width", 0, 0, 0, kDrawToolsSliderHeight, true);
  // The slider edits lineWidth_ directly, so its range and default must agree with the member's
  // starting value of 3.0.
  width_->Bind(&lineWidth_, kMinimumWidth, kMaximumWidth, kDefaultWidth);
  OwnChild(colorLabel_, kColorTip, this, "LabelColor", 0, 0, kDrawToolsLabelWidth, "Color: ", kLabelLeft);
  OwnChild(currentColor_, "", this, "CurrentColor", 0, 0, kDrawToolsSliderHeight, kDrawToolsSliderHeight, drawColor_,
           kColorTip);
  OwnChild(fileNameLabel_, kNameTip, this, "LabelFileName", 0, 0, kDrawToolsLabelWidth,
           "File name: ", kLabelLeft);
  OwnChild(fileName_, kNameTip, this, "DrawFileName", 0, 0, 0, false, false, CaseMode::AsTyped);
  OwnChild(enable_, "Enables drawing in draw mode.", this, "ButtonEnable", 0, 0, 0, 0,
           kDrawToolsSwitchOffPicture, kDrawToolsSwitchOnPicture, "On/Off");
  // The same picture number is given twice, so unlike the On/Off switch the eraser has no separate
  // picture for its second state.
  OwnChild(erase_, "Turns the eraser on/off.", this, "ToggleErase", 0, 0, 0, 0, kErasePicture,
           kErasePicture, "Erase");
  OwnChild(clear_, "Clears the current slice of all drawn shapes.", this, "ClearDrawn", 0, 0, 0, 0,
           kClearPicture, kClearPicture, "Clear");
  OwnChild(reset_, "Resets the entire slice set of all drawn shapes.", this, "ResetDrawn", 0, 0, 0,
           0, kNewPicture, kNewPicture, "New");
  OwnChild(save_, "Saves the current draw file as the name in the box.", this, "SaveDrawFileButton",
           0, 0, 0, 0, kSavePicture, kSavePicture, "Save");
  OwnChild(load_, "Loads the name in the box or, if empty, displays a list of files available.",
           this, "LoadDrawFileButton", 0, 0, 0, 0, kLoadPicture, kLoadPicture, "Load");
  groupGap_ = std::make_unique<Spacer>(nullptr, "GroupGap", 0, 0, kGroupGap, 1);

  // The slider and the name box take the rest of their row's width but keep their height.
  VerticalLayout* column = Content();
  // The rows take plain pointers, so every control must exist by now. One gap spacer stands at two
  // places in the last row, and rows_ is declared after the controls so that it is destroyed
  // before them.
  FormRows::Append(
      column, {rows_.Row({widthLabel_.get(),
                          rows_.Stretch(kStretchWidth, width_.get(), LayoutPlacement::KeepSize)}),
               Toolkit().DefaultSpacer, rows_.Row({colorLabel_.get(), currentColor_.get()}), Toolkit().DefaultSpacer,
               rows_.Row({fileNameLabel_.get(), rows_.Stretch(kStretchWidth, fileName_.get(),
                                                              LayoutPlacement::KeepSize)}),
               Toolkit().QuadSpacer,
               rows_.Row({enable_.get(), groupGap_.get(), erase_.get(), Toolkit().DefaultSpacer, clear_.get(),
                          groupGap_.get(), reset_.get(), Toolkit().DefaultSpacer, save_.get(), Toolkit().DefaultSpacer,
                          load_.get()})});
  column->AttachChildren();
  SetText("Draw Tools");
  SetResizable(true, true, false, false);
  Layout(kDrawToolsMargin, kDrawToolsMargin);
}

// Defined here because the header only forward-declares the control types, and unique_ptr needs
// them complete to delete them.
DrawToolsForm::~DrawToolsForm() = default;

bool DrawToolsForm::Contains(const MouseEventArgs& event) {
  return !IsHidden() && Form::Contains(event);
}

void DrawToolsForm::DispatchMouse(MouseEventArgs& event) {
  if (!IsHidden()) Form::DispatchMouse(event);
}

BodyArea* DrawToolsForm::SceneBodyArea() const {
  return scene_ != nullptr ? scene_->CurrentBodyArea() : nullptr;
}

void DrawToolsForm::OnUpdate() {
  Form::OnUpdate();
  BodyArea* area = SceneBodyArea();
  if (area == nullptr) {
    Hide();
    return;
  }
  currentColor_->SetColor(drawColor_);
  // Repeated on every update, so a newly opened body area takes the swatch's colour without any
  // click.
  area->SetDrawColor(ToRgba(drawColor_));
  // scene_ needs no test here: a non-null area can only have come from a non-null scene. Binding
  // again on each update makes the switches follow the scene if it hands out a different settings
  // object.
  if (const std::shared_ptr<CurrentDrawSettings> settings = scene_->Settings()) {
    enable_->Bind(&settings->FreehandMode, false);
    erase_->Bind(&settings->FreehandErase, false);
  }
}

void DrawToolsForm::OnChildActivated(Control* child) {
  if (child == currentColor_.get()) {
    if (ColorForm* picker = TheColorForm()) {
      // The callback captures nothing, so the form travels as the owner pointer and is cast back.
      // The picker also holds the address of drawColor_, so the form must live as long as the
      // picker can use either.
      picker->Open(&drawColor_, this, [](void* owner, const ColorRGBA* chosen) {
        static_cast<DrawToolsForm*>(owner)->OnColorPicked(*chosen);
      });
    }
  } else if (child == width_.get()) {
    // The width reaches the settings only when the slider reports a change; OnUpdate does not
    // repeat it as it does the colour.
    Scene* scene = scene_;
    if (scene != nullptr && scene->Settings())
      scene->Settings()->DrawModeLineWidth = lineWidth_;
  } else if (child == save_.get()) {
    LogSection section("DrawToolsForm Save Draw File");
    SaveDrawFile();
  } else if (child == load_.get()) {
    LogSection section("DrawToolsForm Load Draw File");
    LoadDrawFile();
  } else if (child == clear_.get()) {
    LogSection section("DrawToolsForm Clear Drawn File");
    // True clears just the current slice, false the whole set.
    if (BodyArea* area = SceneBodyArea()) area->ResetDrawing(true);
  } else if (child == reset_.get()) {
    LogSection section("DrawToolsForm Reset Drawn File");
    if (BodyArea* area = SceneBodyArea()) {
      // With the box empty, a following Save does nothing until a name is typed, so the fresh
      // drawing is not written over the previous file by reflex.
      fileName_->SetText("");
      area->ResetDrawing(false);
    }
  } else {
    Form::OnChildActivated(child);
  }
}

void DrawToolsForm::SaveDrawFile() {
  const std::string name = Trim(fileName_->GetText());
  BodyArea* area = SceneBodyArea();
  if (name.empty() || area == nullptr) return;
  // The extension is added even if the user typed it: "a.draw" becomes "a.draw.draw" and is
  // checked as the name "a.draw". LoadDrawFile adds it in the same way, so the same typed text
  // finds the same file.
  if (RefusedFileName(name + kDrawFileExtension, kSaveCaption)) return;
  const std::string path = SavedFilePath(name + kDrawFileExtension);
  CreateDirectoryPath(path);
  Log("Saving: " + path);
  // Nothing was written: saying it was, or sending what is not there, would mislead.
  std::string problem;
  if (!area->SaveDrawFile(path, &problem)) {
    ShowMessageBox("Your drawing could not be saved.  Contact your system administrator." +
                       (problem.empty() ? "" : " (" + path + ": " + problem + ")"),
                   kSaveCaption);
    return;
  }
  // The tests run left to right, so nothing is sent without a connected server. No server, no
  // connection and a failed transfer all end in the "saved locally" message.
  ServerInterface* server = TheServerInterface();
  if (server != nullptr && server->IsConnected() && server->SendFile(path))
    ShowMessageBox("Your drawing has been saved.", kSaveCaption);
  else
    ShowMessageBox(
        "Your drawing has been saved locally; however, your drawing has failed to save over the "
        "network.  "
        "Contact your system administrator.",
        kSaveCaption);
}

void DrawToolsForm::LoadDrawFile() {
  const std::string name = Trim(fileName_->GetText());
  if (!name.empty())
    LoadDrawFileByName(name + kDrawFileExtension);
  else if (chooser_ != nullptr)
    OpenChooser();
}

void DrawToolsForm::OpenChooser() {
  Log("Draw File Name Empty");
  // The request keeps a plain pointer to this form, so the form must still exist when the chooser
  // answers.
  chooser_->SetRequest([this](const std::string& file_name) { OnDrawFileChosen(file_name); },
                       kDrawFileExtension);
  // Emptied before the server and local names are requested, so that entries from an earlier
  // opening do not stay in the list.
  chooser_->FileListBox().Clear();
  if (ServerInterface* server = TheServerInterface())
    server->GetDrawFileList(chooser_->ReplyText());
  chooser_->RelistLocalFiles();
  chooser_->Show();
}

void DrawToolsForm::LoadDrawFileByName(const std::string& file_name) {
  BodyArea* area = SceneBodyArea();
  if (area == nullptr || RefusedFileName(file_name, kLoadCaption)) return;
  const std::string path = SavedFilePath(file_name);
  Log("Loading: " + path);
  ServerInterface* server = TheServerInterface();
  // A failed or skipped fetch does not stop the load; it only means that a copy already in the
  // save folder is used.
  const bool fetched =
      server != nullptr && server->IsConnected() && server->GetFile(SavedFileServerName(file_name));
  // The file on disk decides the outcome, not the fetch: a fetch that reports success but leaves a
  // file of 0 bytes still ends in the failure message.
  if (FileExists(path) && FileSizeOf(path) > 0) {
    Log("File Exists");
    area->LoadDrawFile(path);
    ShowMessageBox(fetched ? "Your drawing was loaded successfully from the network."
                           : "Your drawing was loaded successfully from a local version.",
                   kLoadCaption);
  } else {
    Log("File Doesn't Exist");
    ShowMessageBox(
        "Your drawing failed to load; the filename may be incorrect or you may not be connected to "
        "the "
        "network.  Please try again later.  If the problem persists, please contact your system "
        "administrator.",
        kLoadCaption);
  }
}

void DrawToolsForm::OnDrawFileChosen(const std::string& file_name) {
  LoadDrawFileByName(file_name);
  // The box takes the name even when the load was refused or failed. For "a.draw" it shows "a", to
  // which Save and Load add the extension again.
  fileName_->SetText(StripExtension(file_name));
}

void DrawToolsForm::OnColorPicked(const ColorRGBA& color) {
  LogSection section("DrawToolsForm Color Picked (Color=" + ColorToHex(ToRgba(color)) + ")");
  // Applies the colour at once but leaves drawColor_ alone. The next OnUpdate sends drawColor_
  // again, so a colour that differs from it would last only until then.
  if (BodyArea* area = SceneBodyArea()) area->SetDrawColor(ToRgba(color));
}

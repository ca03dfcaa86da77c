/*
 * Runs the form that captures a series of 2D slices or a 3D rotation into a chosen folder.
 * OnChildActivated checks the folder, keeps the two mode toggles opposite and passes the scene,
 * folder and renderNow_ to the capture functions. The folder dialog runs on a detached worker,
 * which delivers the path through OnFolderChosen and clears browsing_ when it ends; OnUpdate sets
 * the browse button to match.
 */
#include "tools/ScreenshotForm.h"

#include "core/FileHelpers.h"
#include "core/LazyLock.h"
#include "gui/AlignLayout.h"
#include "gui/Button.h"
#include "gui/DetachedWorker.h"
#include "gui/FolderBrowseRequest.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"

namespace {
constexpr int32_t kScreenshotMargin = 7;
constexpr int32_t kFolderBoxWidth = 250;
constexpr int32_t kLabelPadding = 8;
const char* const kLabelText = "Filename: ";
const char* const kNoFolderMessage = "Please input a folder name for the shot(s) to be stored in.";

// Measured in the default font so the caption fits: a 60 pixel text gives 68. Without a font only
// the padding remains.
int32_t LabelWidth() {
  return (Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(kLabelText) : 0) + kLabelPadding;
}

}  // namespace

std::string ScreenshotForm::DefaultFolder() { return BaseFolder() + "/Screenshots"; }

ScreenshotForm::ScreenshotForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox),
      renderNow_([](const std::function<void()>& beforeSwap) {
        // The default draws nothing and just runs the callback; the test is needed because calling
        // an empty std::function throws.
        if (beforeSwap) beforeSwap();
      }) {
  OwnChild(label_, "", this, "LabelFilename", 0, 0, LabelWidth(), kLabelText, kLabelLeft);
  OwnChild(folderBox_, "", this, "TextFilename", 0, 0, kFolderBoxWidth, false, false,
           CaseMode::AsTyped);
  folderBox_->SetText(DefaultFolder());
  OwnChild(browse_, "", this, "ButtonBrowse", 0, 0, "Browse...");
  OwnChild(toggle2D_, "", this, "Toggle2D", 0, 0, "2D");
  OwnChild(toggle3D_, "", this, "Toggle3D", 0, 0, "3D");
  OwnChild(series_, "", this, "ButtonSeries", 0, 0, "Series");
  OwnChild(movie_, "", this, "ButtonMovie", 0, 0, "Movie");

  VerticalLayout* column = Content();
  FormRows::Append(
      column,
      {rows_.Row({label_.get(), Toolkit().DefaultSpacer, folderBox_.get(), Toolkit().DefaultSpacer, browse_.get()}),
       Toolkit().DefaultSpacer,
       rows_.Align(kAlignRight,
                   rows_.Row({toggle2D_.get(), Toolkit().DefaultSpacer, toggle3D_.get(), Toolkit().DefaultSpacer,
                              series_.get(), Toolkit().DefaultSpacer, movie_.get()}))});
  column->AttachChildren();
  Layout(kScreenshotMargin, kScreenshotMargin);
}

ScreenshotForm::~ScreenshotForm() = default;

void ScreenshotForm::OnUpdate() {
  Form::OnUpdate();
  // Neither toggle is set by the constructor, so the first update selects 2D and a capture has a
  // mode to use.
  if (!toggle2D_->IsChecked() && !toggle3D_->IsChecked()) toggle2D_->SetFlag(true);
  if (!folderRequest_) return;
  if (Browsing())
    browse_->Disable();
  else
    browse_->Enable();
}

void ScreenshotForm::OnChildActivated(Control* child) {
  const bool needsFolder = child == series_.get() || child == movie_.get();
  const std::string typed = folderBox_->GetText();
  // Tested ahead of the branches, so DeleteEarlierShots and the captures are not reached with an
  // empty folder.
  if (needsFolder && (typed.empty() || SeriesFolder(typed).empty())) {
    ShowMessageBox(kNoFolderMessage, "Error");
    return;
  }
  if (child == browse_.get()) {
    StartFolderBrowse();
  } else if (child == toggle3D_.get()) {
    // Clicking the active toggle off turns the other one on, so one mode stays selected.
    toggle2D_->SetFlag(!toggle3D_->IsChecked());
  } else if (child == toggle2D_.get()) {
    toggle3D_->SetFlag(!toggle2D_->IsChecked());
  } else if (child == series_.get()) {
    const std::string folder = SeriesFolder(typed);
    // Must come before the capture, which writes its new shots to the same folder.
    DeleteEarlierShots(folder);
    if (toggle2D_->IsChecked())
      CaptureSliceSeries(scene_, folder, renderNow_);
    else if (toggle3D_->IsChecked())
      CaptureRotationSeries(scene_, folder, renderNow_);
  } else if (child != movie_.get()) {
    Form::OnChildActivated(child);
  }
}

void ScreenshotForm::StartFolderBrowse() {
  if (!folderRequest_)
    folderRequest_ = std::make_shared<FolderBrowseRequest>(
        [this](std::string folder) { OnFolderChosen(folder); });
  if (Browsing() || folderRequest_->Busy()) return;
  // Set before the worker starts. Set afterwards, it could overwrite the false stored by a worker
  // that had already finished, and browsing would seem to go on forever.
  browsing_->store(true);
  browse_->Disable();
  // The worker holds its own shared pointer to the request, which keeps the request alive until
  // Run returns.
  const bool started = RunDetached("The folder dialog", [request = folderRequest_, browsing = browsing_] {
    request->Run();
    browsing->store(false);
  });
  if (!started) {
    // No worker exists to clear the flag after a failed start, so it is undone here and the user
    // can try again.
    browsing_->store(false);
    browse_->Enable();
  }
}

void ScreenshotForm::OnFolderChosen(const std::string& path) {
  // Called from the worker by way of the request, so the GUI tree is locked before the controls
  // are changed.
  ScopedLock tree(Toolkit().GuiTreeLock);
  folderBox_->SetText(path);
  browse_->Enable();
  BringToFront();
}

/*
 * Loads a picture file and places it in the window as the overlay. The constructor prepares two
 * contents, a row with only the open button and a full list of rows. OnFileChosen fills the
 * picture and raises pictureLoaded_ under the lock; the next OnUpdate that finds both the flag and
 * an overlay centres the picture, swaps in the full list and clears the flag. From then on
 * OnChildActivated sends edits to PlaceFromSliders or PlaceFromTextBoxes, and each writes the
 * overlay's rectangle and then brings the other set of controls into line.
 */
#include "tools/OverlayImportForm.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>

#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "gui/AlignLayout.h"
#include "gui/FileDialogRequest.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PictureControl.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/TextBox.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"
#include "tools/ScreenOverlay.h"

namespace {
constexpr int32_t kOverlayMargin = 7;
constexpr int32_t kOverlayLabelWidth = 48;
constexpr int32_t kOverlayBoxWidth = 64;
constexpr int32_t kOverlaySliderHeight = 16;
constexpr int32_t kFirstPictureSide = 200;
// At least this many pixels of the picture stay inside the window when a slider moves it.
constexpr double kKeptInWindow = 10;
// The scale slider's range.
constexpr double kSmallestScale = 0.5, kLargestScale = 1.5;
constexpr int kOpenPicture = 174;
// The switch shows 195 while off and 194 while on.
constexpr int kOverlaySwitchOffPicture = 195, kOverlaySwitchOnPicture = 194;

// The cast keeps std::isdigit defined for bytes that arrive as negative values. One character is
// judged at a time, so "5-3" passes the filter and is left to ToInt.
int SignedDigits(int c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }
int DecimalDigits(int c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// The high bound is applied last, so it wins if the bounds cross, as they do for a picture and
// window that together measure under 20 pixels.
double Limit(double value, double low, double high) { return std::min(std::max(value, low), high); }

// The slider position that stands for a place along a free run of `room` pixels.
float SliderPosition(double place, double room) {
  if (room == 0) return 0.5f;  // the picture fills the window that way: it can only be centred
  // Room is negative when the picture is larger than the window, and the quotient still works: a
  // place of -100 in a room of -200 gives 0.5. Places outside the run end at 0 or 1.
  return static_cast<float>(Limit(place / room, 0, 1));
}
}  // namespace

OverlayImportForm::OverlayImportForm(Control* parent, const std::string& name, int32_t top,
                                     int32_t left, int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox),
      openRequest_(
          std::make_unique<FileDialogRequest>([this](std::string path) { OnFileChosen(path); })) {
  OwnChild(image_, "", this, "Image", 0, 0, kFirstPictureSide, kFirstPictureSide);
  image_->SetBorder(true);
  OwnChild(load_, "", this, "ButtonLoad", 0, 0, 0, 0, kOpenPicture, kOpenPicture, "Open");
  OwnChild(import_, "", this, "ButtonImport", 0, 0, 0, 0, kOverlaySwitchOffPicture, kOverlaySwitchOnPicture,
           "On/Off");
  // The role completes the control names, so "Left" makes LabelLeft, TextBoxLeft and SliderLeft.
  const auto makeRow = [this](std::unique_ptr<Label>& label, std::unique_ptr<TextBox>& box,
                              std::unique_ptr<Slider>& slider, const std::string& role,
                              const std::string& caption, CharFilter filter) {
    OwnChild(label, "", this, "Label" + role, 0, 0, kOverlayLabelWidth, caption, kLabelLeft);
    OwnChild(box, "", this, "TextBox" + role, 0, 0, kOverlayBoxWidth, false, false, CaseMode::AsTyped);
    box->charFilter = filter;
    OwnChild(slider, "", this, "Slider" + role, 0, 0, 0, kOverlaySliderHeight, true);
    return layouts_.Row({label.get(), Toolkit().DefaultSpacer, box.get(), Toolkit().DefaultSpacer,
                         layouts_.Stretch(kStretchWidth, slider.get(), LayoutPlacement::KeepSize)});
  };
  AutoLayout* leftRow = makeRow(leftLabel_, leftBox_, leftSlider_, "Left", "Left:", SignedDigits);
  AutoLayout* topRow = makeRow(topLabel_, topBox_, topSlider_, "Top", "Top:", SignedDigits);
  AutoLayout* scaleRow =
      makeRow(scaleLabel_, scaleBox_, scaleSlider_, "Scale", "Scale:", DecimalDigits);
  compactRow_ = layouts_.Align(kAlignCenterX, layouts_.Row({load_.get()}));
  AutoLayout* buttonRow =
      layouts_.Align(kAlignCenterX, layouts_.Row({load_.get(), Toolkit().DefaultSpacer, import_.get()}));
  // The list runs from top to bottom. The toolkit's one default spacer stands in it four times,
  // which is why the loops over the list test for shared spacers before showing or hiding an item.
  fullContent_ = {{buttonRow, true},      {Toolkit().DefaultSpacer, false}, {leftRow, true},
                  {Toolkit().DefaultSpacer, false}, {topRow, true},         {Toolkit().DefaultSpacer, false},
                  {scaleRow, true},       {Toolkit().DefaultSpacer, false}, {image_.get(), true}};
  for (AutoLayout* row : {leftRow, topRow, scaleRow, buttonRow}) row->AttachChildren();
  AddChild(image_.get());
  for (const auto& [item, stretched] : fullContent_) {
    // The button row is passed over because it holds load_, which the compact row shows from the
    // start; import_ is therefore hidden by itself below.
    if (item != buttonRow && !IsSharedSpacer(item)) item->Hide();
  }
  import_->Hide();
  Content()->AddStretched(compactRow_);
  SetResizable(true, true, true, true);
  Layout(kOverlayMargin, kOverlayMargin);
}

OverlayImportForm::~OverlayImportForm() = default;

void OverlayImportForm::Render() {
  ScopedLock hold(lock);
  Form::Render();
}

void OverlayImportForm::OnUpdate() {
  Form::OnUpdate();
  // Checked on every update, so the button also comes back after a dialog that was cancelled or
  // whose file failed to load.
  if (openRequest_->Busy())
    load_->Disable();
  else
    load_->Enable();
  ScopedLock hold(lock);
  // Without an overlay the flag stays set, so a picture loaded before SetOverlay is placed by the
  // first update after it.
  if (!pictureLoaded_ || overlay_ == nullptr) return;
  ApplyLoadedPicture();
  pictureLoaded_ = false;
}

void OverlayImportForm::ApplyLoadedPicture() {
  const int32_t w = image_->Picture().ImageWidth();
  const int32_t h = image_->Picture().ImageHeight();
  const WindowState& window = Toolkit().Window;
  // In a 1000 pixel wide window a 400 pixel wide picture gets left 300, and a 1200 pixel wide one
  // gets -100, overhanging equally on both sides.
  SetOverlayRect((window.Width - w) / 2, (window.Height - h) / 2, w, h);
  leftBox_->SetText(IntToString(overlay_->left));
  topBox_->SetText(IntToString(overlay_->top));
  scaleBox_->SetText("1.0");
  // The middle agrees with the rectangle just set: the slider formula gives (W + w) / 2 - w = (W -
  // w) / 2, and the scale is 0.5 + 0.5 = 1.
  for (Slider* slider : {leftSlider_.get(), topSlider_.get(), scaleSlider_.get()})
    slider->SetPosition(0.5f);
  // Set together with the texture, so the switch reads on even if the user had turned the previous
  // picture off.
  import_->SetFlag(true);
  overlay_->texture = &image_->Picture();
  ShowFullContent();
  Layout(kOverlayMargin, kOverlayMargin);
}

void OverlayImportForm::ShowFullContent() {
  VerticalLayout* column = Content();
  // This runs again for each newly loaded picture, so the column is emptied first to keep the rows
  // from being added twice.
  column->RemoveAll();
  for (const auto& [item, stretched] : fullContent_) {
    if (!IsSharedSpacer(item)) item->Show();
    if (stretched)
      column->AddStretched(item);
    else
      column->Add(item);
  }
  import_->Show();
}

void OverlayImportForm::OnChildActivated(Control* child) {
  if (child == load_.get()) {
    {
      // Drops a loaded picture that has not been placed yet. The lock ends with this block, before
      // the dialog starts, because OnFileChosen takes it on the worker.
      ScopedLock hold(lock);
      pictureLoaded_ = false;
    }
    if (!openRequest_->Busy()) {
      RunOpenDialogAsync(*openRequest_);
      load_->Disable();
    }
  } else if (child == import_.get()) {
    // Only the texture pointer changes, so the rectangle survives and the picture returns to the
    // same place when switched on again.
    if (overlay_ != nullptr)
      overlay_->texture = import_->IsChecked() ? &image_->Picture() : nullptr;
  } else if (child == leftSlider_.get() || child == topSlider_.get() ||
             child == scaleSlider_.get()) {
    PlaceFromSliders();
  } else if (child == leftBox_.get() || child == topBox_.get() || child == scaleBox_.get()) {
    PlaceFromTextBoxes();
  } else {
    Form::OnChildActivated(child);
  }
}

void OverlayImportForm::PlaceFromSliders() {
  const double W = Toolkit().Window.Width, H = Toolkit().Window.Height;
  const auto [w, h] = PictureSize();
  const double scale = scaleSlider_->GetPosition() + kSmallestScale;
  // With W = 1000 and w = 200, position 0.75 gives 1200 * 0.75 - 200 = 700. The ends, -200 and
  // 1000, are held to -190 and 990.
  const auto left = static_cast<int32_t>(
      Limit((W + w) * leftSlider_->GetPosition() - w, kKeptInWindow - w, W - kKeptInWindow));
  const auto top = static_cast<int32_t>(
      Limit((H + h) * topSlider_->GetPosition() - h, kKeptInWindow - h, H - kKeptInWindow));
  SetOverlayRect(left, top, static_cast<int32_t>(scale * w), static_cast<int32_t>(scale * h));
  leftBox_->SetText(IntToString(left));
  topBox_->SetText(IntToString(top));
  // The text is cut to four characters, while the rectangle above used the full value. A later
  // edit in any text box reads this shortened scale back.
  scaleBox_->SetText(SubString(DoubleToString(scale), 0, 4));
}

// All three boxes are read whichever one changed, so the rectangle always matches the whole set.
void OverlayImportForm::PlaceFromTextBoxes() {
  const double W = Toolkit().Window.Width, H = Toolkit().Window.Height;
  const auto [w, h] = PictureSize();
  // Typed values are held to what the sliders can reach, so that no text, however large, makes a
  // rectangle beyond the int range (the box keeps what was typed).
  const auto left =
      static_cast<int32_t>(Limit(ToInt(leftBox_->GetText()), kKeptInWindow - w, W - kKeptInWindow));
  const auto top =
      static_cast<int32_t>(Limit(ToInt(topBox_->GetText()), kKeptInWindow - h, H - kKeptInWindow));
  // Not a number reads as 0 and gives an empty rectangle; the top is the slider's largest scale.
  const double scale = Limit(ToFloat(scaleBox_->GetText()), 0, kLargestScale);
  SetOverlayRect(left, top, static_cast<int32_t>(scale * w), static_cast<int32_t>(scale * h));
  leftSlider_->SetPosition(SliderPosition(left, W - w));
  topSlider_->SetPosition(SliderPosition(top, H - h));
  // A scale of 1.25 puts the slider at 0.75. A typed 0.2 still sizes the overlay by 0.2, though
  // the slider stops at 0.
  scaleSlider_->SetPosition(static_cast<float>(Limit(scale - kSmallestScale, 0, 1)));
}

std::pair<double, double> OverlayImportForm::PictureSize() {
  ScopedLock hold(lock);
  return {image_->Picture().ImageWidth(), image_->Picture().ImageHeight()};
}

void OverlayImportForm::SetOverlayRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Without an overlay only this step is skipped; the boxes and sliders still follow each other.
  if (overlay_ == nullptr) return;
  overlay_->left = left;
  overlay_->top = top;
  overlay_->width = width;
  overlay_->height = height;
}

void OverlayImportForm::OnFileChosen(const std::string& path) {
  // A missing file leaves the current picture and the flag untouched.
  if (!FileExists(path)) return;
  ScopedLock hold(lock);
  const bool loaded = image_->Picture().LoadFile(path);
  // The main context draws the picture as soon as the lock is free: it must be complete by then.
  if (platform::IsGLContextCurrent()) glFinish();
  // After a failed load the flag is false, so OnUpdate rearranges nothing.
  pictureLoaded_ = loaded;
}

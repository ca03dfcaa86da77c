// The master form's controls, their bindings and handlers, its layout and its XML state.
//
// Child activated -> action:
//   colour swatch       the colour picker on the window background (changed in place)
//   "Reset"             ClearSearch            "Search"   RunSearch (no single-row rule)
//   "On Top"            the window top-most or not, as the toggled flag says
//   "Intelligence"      its click flips the logic form's hidden flag it is bound to; an opened
//                       form comes to the front
//   "Home"              logged; in a case the "Home?" question, answered by the document
//   "Screenshot"        one shot into the base folder
//   "Status"            logged (its click signal shows or hides the network panel)
//   "Quit"              logged; the "Quit?" question, answered by the document
//   transparency        the GUI opacity (75..255) and a log line
//   "Recenter"          eye separation 0
#include "tools/SearchForm.h"

#include <tinyxml.h>

#include <algorithm>
#include <utility>

#include "atlas/CurrentDrawSettings.h"
#include "atlasviews/Scene.h"
#include "atlas/StructureNames.h"
#include "core/BackgroundColor.h"
#include "core/Log.h"
#include "core/ProgramOptions.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/ColorExample.h"
#include "gui/ColorForm.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/IncrementalSlider.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"
#include "platform/GLWindow.h"
#include "platform/Process.h"
#include "tools/CaptureScreenshot.h"
#include "tools/LogicForm.h"
#include "tools/SearchBox.h"

namespace {
constexpr int kHomePicture = 225;
constexpr int kNetworkPicture = 260;
constexpr int kScreenshotPicture = 255;
constexpr int kQuitPicture = 265;
constexpr int kQuitHoverPicture = 266;
constexpr int32_t kSearchLabelWidth = 60;
constexpr int32_t kTransparencyWidth = 120;
constexpr int32_t kSearchSliderHeight = 16;
constexpr int32_t kSmallestBoxWidth = 100;
constexpr int32_t kSmallestStereoSliderWidth = 100;
constexpr int32_t kRightGap = 6;
// The lower end keeps the windows from being faded out altogether: 75 of 255 is about 29 percent.
constexpr float kLeastOpacity = 75.0f;
constexpr float kMostOpacity = 255.0f;
constexpr char kHomeQuestion[] =
    "Are you sure you want to return to the home screen?  (Any unsaved progress will be "
    "permanently lost.)";

// Adds up the widths as they are now, so the controls must have their final widths before the
// call. Null entries are not allowed.
int32_t RowWidthOf(const std::vector<Control*>& controls) {
  int32_t sum = 0;
  for (Control* control : controls) sum += control->GetWidth();
  return sum;
}
}  // namespace

// The controls are made at position 0, 0 and get their real places from Layout near the end, once
// the rows and the right-hand controls have been attached. opacity_ starts from the current GUI
// opacity, so the slider bound to it begins with the value in use.
SearchForm::SearchForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                       int32_t width, int32_t height)
    : MinimalForm(parent, name, top, left, width, height), opacity_(Toolkit().Window.GuiAlpha) {
  SetText("Search");
  OwnChild(searchLabel_, "", this, "SearchLabel", 0, 0, kSearchLabelWidth, "Search: ", kLabelLeft);
  OwnChild(searchBox_, "", this, "Searchbox", 0, 0, kSmallestBoxWidth);
  OwnChild(searchButton_, "Performs the search.", this, "GoButton", 0, 0, "Search");
  OwnChild(resetButton_, "Resets the text in the search box.", this, "ResetButton", 0, 0, "Reset");
  OwnChild(onTopToggle_,
           "Enables/Disables the Tarvello Viewer being the top-most application on the desktop.",
           this, "OnTop", 0, 0, "On Top");
  // The value set here decides whether the constructor clicks the toggle near its end: with a
  // debugger attached it is false and no click follows.
  onTop_ = !platform::IsDebuggerAttached();
  onTopToggle_->Bind(&onTop_, false);
  OwnChild(intelligenceToggle_, "Shows or hides the logic search over the structures shown.", this,
           "IntelligenceToggle", 0, 0, "Intelligence");
  // Wide enough for its caption: the toggle's default width is four line heights.
  if (Toolkit().DefaultFont)
    intelligenceToggle_->SetWidth(std::max(intelligenceToggle_->GetWidth(),
                                           Toolkit().DefaultFont->TextWidth("Intelligence") + Toolkit().DefaultFont->LineHeight()));

  OwnChild(homeButton_, "Returns to the body area selection screen.", this, "Home", 0, 0, 0, 0,
           kHomePicture, kHomePicture, "Home");
  // The menu has no parent; the form owns it and lends the button a plain pointer. It stays empty
  // until SetLinks supplies a configuration form.
  homeMenu_ = std::make_unique<Menu>(nullptr, "HomeMenu");
  homeButton_->SetContextMenu(homeMenu_.get());
  OwnChild(networkToggle_, "Shows the current status for Updates and Text.", this, "NetworkButton",
           0, 0, 0, 0, kNetworkPicture, kNetworkPicture, "Status");
  // The click signal does the showing and hiding, while OnChildActivated only logs the same click.
  networkToggle_->clicked.connect([this](Control*) { OnNetworkToggled(); });
  OwnChild(screenshotButton_, "Takes a screenshot of the current screen.", this,
           "ScreenshotScreenshotButton", 0, 0, 0, 0, kScreenshotPicture, kScreenshotPicture,
           "Screenshot");
  OwnChild(quitButton_, "Quits Tarvello Viewer.", this, "QuitButton", 0, 0, 0, 0, kQuitPicture,
           kQuitHoverPicture, "Quit");

  OwnChild(reverseToggle_, "Reverses the eye separation in Stereo mode.", this,
           "StereoReverseEyesToggle", 0, 0, "Reverse");
  OwnChild(recenterButton_, "Recenters the eye separation to make the image 2D again.", this,
           "ButtonRecenterStereo", 0, 0, "Recenter");
  OwnChild(stereoSlider_,
           "Changes the magnitude of the eye separation (which defines depth perception).", this,
           "StereoSlider", 0, 0, kSmallestStereoSliderWidth, kSearchSliderHeight, true);
  // Bound straight to the toolkit's value, so moving the slider needs no handler here, and
  // "Recenter" only has to write 0 to that same value.
  stereoSlider_->Bind(&Toolkit().Window.EyeSeparation, -0.5f, 0.5f, 0.0f);
  OwnChild(transparencySlider_, "Changes the opacity of the windows inside Tarvello Viewer.", this,
           "TransparencySlider", 0, 0, kTransparencyWidth, kSearchSliderHeight, true);
  // Bound to a float of the form's own, not to the GUI opacity itself; OnChildActivated limits the
  // value and copies it over.
  transparencySlider_->Bind(&opacity_, kLeastOpacity, kMostOpacity, kMostOpacity);
  const BackgroundColor& background = TheBackgroundColor();
  // The picker edits this copy, not the background itself. Its address also tells OnUpdate whether
  // the open picker is working for this form.
  backgroundEdit_ = {background.r, background.g, background.b, 255};
  // Without a default font there is no line height to take, so the swatch falls back to the
  // sliders' height.
  const int32_t swatchSide = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : kSearchSliderHeight;
  OwnChild(backgroundSwatch_, "", this, "BackgroundColor", 0, 0, swatchSide, swatchSide,
           backgroundEdit_, "Changes the Background Color of Tarvello Viewer.");

  VerticalLayout* column = Content();
  FormRows::Append(
      column, {rows_.Row({searchLabel_.get(), searchBox_.get(), Toolkit().DefaultSpacer, searchButton_.get(),
                          Toolkit().DefaultSpacer, resetButton_.get(), Toolkit().DefaultSpacer, onTopToggle_.get(),
                          Toolkit().DefaultSpacer, intelligenceToggle_.get()})});
  // Only the row depends on stereo mode. Its controls exist either way, so Layout and the handlers
  // can use them without a test.
  if (Toolkit().Window.StereoMode != 0) {
    FormRows::Append(column, {Toolkit().DefaultSpacer,
                              rows_.Row({reverseToggle_.get(), Toolkit().DefaultSpacer, recenterButton_.get(),
                                         Toolkit().DefaultSpacer, stereoSlider_.get()})});
  }
  column->AttachChildren();
  // These stay outside the column, which is why Layout places them by hand.
  for (Control* control : RightHandControls()) AddChild(control);

  stereoSlider_->SetPosition(0.5f);
  if (!TheProgramOptions().NoAutocomplete) LoadStructureNames();
  Layout(7, 7);
  // Under a debugger the window is left as it is; otherwise the click clears the flag and applies
  // it.
  if (onTop_) onTopToggle_->Click();
  // The qualified name calls Control's own version directly, past any override in the classes
  // between.
  Control::Show();
  if (Toolkit().Window.PopupWindow) SetDockSide(false, kDockTop);
}

// Defined here, after the includes that complete the control types, because destroying the
// controls needs their full definitions.
SearchForm::~SearchForm() = default;

// The order is from the right edge inwards: Layout gives the first entry, "Quit", the outermost
// place. The constructor adds the same list as children, so a new control on this side belongs
// here.
std::vector<Control*> SearchForm::RightHandControls() const {
  return {quitButton_.get(), networkToggle_.get(),    screenshotButton_.get(),
          homeButton_.get(), backgroundSwatch_.get(), transparencySlider_.get()};
}

Slider& SearchForm::TransparencySlider() { return *transparencySlider_; }

// Nothing is owned. The scene is used again on later updates, so null must be passed before it
// goes away; that also takes the actions from the search box.
void SearchForm::SetScene(Scene* scene) {
  scene_ = scene;
  searchBox_->SetActions(scene != nullptr ? &scene->Actions() : nullptr);
}

void SearchForm::SetLinks(MasterFormLinks links) {
  links_ = std::move(links);
  // The links are stored before this test, so they are replaced on every call, while the menu item
  // is added only once. A call without a configuration form leaves the menu empty, and a later
  // call can still fill it.
  if (!links_.configForm || links_.configForm() == nullptr || !homeMenu_->Items().empty()) return;
  homeMenu_->AddCallbackItem("Window Settings", [this](const std::string&, Control*) {
    // The link is asked at the click, not when the item is made, so later links or a later form
    // are the ones used.
    if (Form* config = links_.configForm ? links_.configForm() : nullptr) config->ToggleVisible();
  });
}

// ---- Layout ---------------------------------------------------------------------------------

void SearchForm::Layout(int32_t marginX, int32_t marginY) {
  // Works from the right edge inwards. With width 1000, margin 7 and a 40 wide "Quit", right goes
  // from 993 to 953, which is the button's left, then to 947 after the gap. The last gap is
  // subtracted too, which keeps the rows on the left clear of the innermost control.
  int32_t right = GetWidth() - marginX;
  int32_t tallest = 0;
  for (Control* control : RightHandControls()) {
    right -= control->GetWidth();
    control->SetLeft(right);
    control->SetTop(marginY);
    right -= kRightGap;
    tallest = std::max(tallest, control->GetHeight());
  }
  // The search box and the eye-separation slider take the width the row's other controls leave;
  // stretched, they would take the row's height too.
  const int32_t free = right - marginX;
  // The 4 stands for the spacers in the row built by the constructor; a control or spacer added
  // there must be counted here too, or the search box gets the wrong width.
  const int32_t searchRowRest = RowWidthOf({searchLabel_.get(), searchButton_.get(), resetButton_.get(),
                                         onTopToggle_.get(), intelligenceToggle_.get()}) +
                                4 * Toolkit().DefaultSpacer->GetWidth();
  // With 700 free and 480 taken, the box gets 220. With 650 taken, only 50 would be left, so it
  // keeps the minimum of 100 and the row runs wider than its share.
  searchBox_->SetWidth(std::max(free - searchRowRest, kSmallestBoxWidth));
  const int32_t stereoRowRest =
      RowWidthOf({reverseToggle_.get(), recenterButton_.get()}) + 2 * Toolkit().DefaultSpacer->GetWidth();
  // The same sum for the stereo row, with its two spacers. Both widths must be set before the base
  // layout below, which arranges the rows from them.
  stereoSlider_->SetWidth(std::max(free - stereoRowRest, kSmallestStereoSliderWidth));
  MinimalForm::Layout(marginX, marginY);
  // The column does not contain the right-hand controls, so the base layout cannot allow for their
  // height. A tallest control of 48 with margin 7 needs at least 62.
  SetHeight(std::max(GetHeight(), tallest + 2 * marginY));
}

// ---- Update and handlers --------------------------------------------------------------------

void SearchForm::OnUpdate() {
  BackgroundColor& background = TheBackgroundColor();
  ColorForm* picker = TheColorForm();
  // The picker is shared, so its colour is copied only while it is editing this form's value;
  // otherwise a colour picked for something else would have no business here.
  if (picker != nullptr && picker->Target() == &backgroundEdit_) {
    background.r = backgroundEdit_.r;
    background.g = backgroundEdit_.g;
    background.b = backgroundEdit_.b;
  }
  // Read from the background, not from the edited copy, so a change made elsewhere shows on the
  // swatch as well.
  backgroundSwatch_->SetColor({background.r, background.g, background.b, 255});
  // The flag follows the panel on each update, so the toggle stays right when the panel is shown
  // or hidden by other means.
  if (Form* panel = links_.networkPanel ? links_.networkPanel() : nullptr)
    networkToggle_->SetFlag(!panel->IsHidden());
  // The form is asked for anew each time, so the binding follows one that was made later or
  // replaced. The flag says "hidden", hence the inverted binding.
  if (LogicForm* logic = links_.logicForm ? links_.logicForm() : nullptr)
    intelligenceToggle_->Bind(logic->HiddenFlag(), true);
  if (Toolkit().Window.StereoMode != 0) {
    Scene* scene = scene_;
    if (std::shared_ptr<CurrentDrawSettings> settings =
            scene != nullptr ? scene->Settings() : nullptr) {
      // The toggle is given the address of a field inside these settings, so the form holds on to
      // the same object for as long as the binding lasts, even after the scene is gone.
      boundSettings_ = settings;
      reverseToggle_->Bind(&settings->ReverseEyes, false);
    }
  }
  // Every other form is drawn over the bar, except while the search's list is open: the box
  // then keeps the bar in front so that the list floats over the forms below it.
  if (parent != nullptr && searchBox_->Results.empty()) parent->MoveChildToBack(this);
  MinimalForm::OnUpdate();
}

// Expects the toggle to have changed already: it reads the new state and makes the panel match.
// Without a panel nothing happens.
void SearchForm::OnNetworkToggled() {
  Form* panel = links_.networkPanel ? links_.networkPanel() : nullptr;
  if (panel == nullptr) return;
  if (networkToggle_->IsChecked())
    panel->Show();
  else
    panel->Hide();
}

// Passes on the flag as it stands, so it must run after the toggle has flipped it. Without a main
// window nothing happens.
void SearchForm::ApplyOnTop() {
  if (platform::GLWindow* window = Toolkit().Window.MainWindow) window->SetAlwaysOnTop(onTop_);
}

// Finds the action by comparing addresses with the form's own controls. A child without a branch,
// such as the stereo slider, goes on to the base class.
void SearchForm::OnChildActivated(Control* child) {
  if (child == backgroundSwatch_.get()) {
    ColorForm* picker = TheColorForm();
    if (!Toolkit().Window.StartupDone || picker == nullptr) return;
    const BackgroundColor& background = TheBackgroundColor();
    // The copy is refreshed before the picker opens, because the background may have changed
    // since. With an old copy, the next OnUpdate would write the old colour back as soon as the
    // picker targets it.
    backgroundEdit_ = {background.r, background.g, background.b, 255};
    picker->Open(&backgroundEdit_, nullptr, nullptr);
  } else if (child == resetButton_.get()) {
    searchBox_->ClearSearch();
  } else if (child == searchButton_.get()) {
    searchBox_->RunSearch();
  } else if (child == onTopToggle_.get()) {
    ApplyOnTop();
  } else if (child == intelligenceToggle_.get()) {
    // The click has already flipped the form's hidden flag; a form just opened comes to the front.
    LogicForm* logic = links_.logicForm ? links_.logicForm() : nullptr;
    // A click that has just hidden the form must not bring it forward, hence the test.
    if (logic != nullptr && !logic->IsHidden()) logic->BringToFront();
  } else if (child == homeButton_.get()) {
    Log("Home Button Hit");
    // Outside a case there is nothing to lose, so no question is asked.
    if (!links_.caseOpen || !links_.caseOpen()) return;
    TheMessageBox()->Show(kMessageBoxYes | kMessageBoxNo, kHomeQuestion, "Home?",
                          [this](MessageBoxResult answer) {
                            // Every answer is passed on as a number, "No" included, so the
                            // receiver has to tell them apart. The link is tested when the answer
                            // comes, and the captured form must still exist then.
                            if (links_.homeAnswer) links_.homeAnswer(static_cast<int>(answer));
                          });
  } else if (child == screenshotButton_.get()) {
    CaptureScreenshot(nullptr);
  } else if (child == networkToggle_.get()) {
    Log("Network Button Hit");
  } else if (child == quitButton_.get()) {
    Log("Quit Button Hit");
    TheMessageBox()->Show(kMessageBoxYes | kMessageBoxNo, "Are you sure you want to quit?", "Quit?",
                          [this](MessageBoxResult answer) {
                            if (links_.quitAnswer) links_.quitAnswer(static_cast<int>(answer));
                          });
  } else if (child == transparencySlider_.get()) {
    // Limited before the cast, since a float outside the byte range has no defined conversion: 300
    // becomes 255, and 40 becomes 75. opacity_ itself is left unchanged.
    const float value = std::clamp(opacity_, kLeastOpacity, kMostOpacity);
    Toolkit().Window.GuiAlpha = static_cast<uint8_t>(value);
    Log("Transparency Slider (" + FormatString("%ld", static_cast<long>(value)) + ")");
  } else if (child == recenterButton_.get()) {
    Toolkit().Window.EyeSeparation = 0.0f;
  } else {
    MinimalForm::OnChildActivated(child);
  }
}

// ---- XML state ------------------------------------------------------------------------------

bool SearchForm::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* node) {
  // Without a node nothing is read or written, and the call reports failure.
  if (node == nullptr) return false;
  bool ok = true;
  // Saving makes a new element, which the node then owns. Loading looks for an existing one and
  // gives null when it is missing; that block is then skipped without counting as a failure.
  const auto element = [&](const std::string& elementName) -> TiXmlNode* {
    if (save) return node->LinkEndChild(new TiXmlElement(elementName));
    return node->FirstChildElement(elementName);
  };
  if (TiXmlNode* form = element(name)) {
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, one failure would skip the rest. The qualified name goes directly to Form's version.
    ok = Form::SaveOrLoadState(save, unused, form) && ok;
    ok = searchBox_->SaveOrLoadState(save, unused, form) && ok;
  }
  // The form's state is kept under two elements, the search box with the first and the opacity
  // with the second. On loading, Form's state is applied twice when both exist, this one last.
  if (TiXmlNode* master = element("MasterForm")) {
    ok = Form::SaveOrLoadState(save, unused, master) && ok;
    ok = transparencySlider_->SaveOrLoadState(save, unused, master) && ok;
  }
  // Loading changes only the slider and its value, so the handler is run as if the slider had been
  // moved, which carries the opacity over to the GUI.
  if (!save) OnChildActivated(transparencySlider_.get());
  return ok;
}

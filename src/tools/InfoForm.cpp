/*
 * Shows one of two structure lists over a shared pair of scroll bars and turns button presses into
 * visibility changes, level changes and file dialogs. Presses arrive in OnChildActivated, which
 * compares the sender with the form's own controls and passes unknown ones to the base class.
 * OnUpdate polls the two dialog requests, binds the Reverse toggle to the scene's current settings
 * and places the controls again. SaveWorkFile and LoadWorkFile are handed to the dialog requests
 * as callbacks; they hold the GUI tree lock only while they touch the scene or the controls, not
 * during file access. A scene has to be set before either of them does anything.
 */
#include "tools/InfoForm.h"

#include <tinyxml.h>

#include <algorithm>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramOptions.h"
#include "core/XmlFile.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/MessageBoxForm.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "tools/InfoControl.h"
#include "tools/InfoWorkFile.h"

namespace {
// Pictures of the buttons.
constexpr int kSwitchOffPicture = 195;
constexpr int kSwitchOnPicture = 194;
constexpr int kRemovePicture = 172;
constexpr int kArrowUpPicture = 124;
constexpr int kArrowDownPicture = 125;
constexpr int kAffirmativePicture = 177;
constexpr int kAddPicture = 281;
constexpr int32_t kBarThickness = 16;

// Pairs of label and pattern, each part ended by a zero byte. The literal's own terminator adds
// the second zero in a row that ends the list.
const char kDialogFilter[] = "Info Files (*.info)\0*.info\0All Files (*.*)\0*.*\0";

// Told when the file is missing or empty, or when its contents cannot be restored; kOpenFailed is
// for a file that does not parse as XML.
const std::string kLoadFailed =
    "Your work failed to load.  Please try again later.  If the problem persists, please contact "
    "your system "
    "administrator.";
const std::string kOpenFailed =
    "Your file failed to open.  Please try again later.  If the problem persists, please contact "
    "your system "
    "administrator.";

// The work file's messages come from a dialog's worker: the box is changed under the tree lock.
void Tell(const std::string& message, const std::string& caption) {
  // Both callers leave their own locked blocks before they come here, so the lock is not taken
  // twice by one call chain.
  ScopedLock hold(Toolkit().GuiTreeLock);
  ShowMessageBox(message, caption);
}
}  // namespace

// The last two members are references into infoList, so infoList has to be declared before them in
// the class and must not be replaced while the form lives.
InfoForm::InfoForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                   int32_t width, int32_t height)
    : MinimalForm(parent, name, top, left, width, height),
      saveRequest([this](std::string path) { SaveWorkFile(path); }),
      openRequest([this](std::string path) { LoadWorkFile(path); }),
      infoList(std::make_unique<InfoControl>(this, "InfoList", 0, 0, width, height)),
      currentList(std::make_unique<InfoControl>(this, "CurrentList", 0, 0, width, height)),
      firstTumorStartUID(infoList->FirstTumorStartUID),
      firstTumorDataOrientation(infoList->FirstTumorModeDataOrientation) {
  for (FileDialogRequest* request : {&saveRequest, &openRequest}) {
    // The length is passed because the filter holds zero bytes; building the string from the
    // pointer alone would stop after the first label.
    request->SetFilter(std::string(kDialogFilter, sizeof(kDialogFilter)));
    request->SetInitialDirectory(BaseFolder() + "/Viewer/Zodu/SaveFiles/");
  }
  saveRequest.SetTitle("Save Info Panel As...");
  openRequest.SetTitle("Open Info Panel File...");

  OwnChild(normalButton, "Changes the view mode between hierarchy and ordered list.", this,
           "NormalButton", 0, 0, "Visible");
  // The toggle writes normalMode itself, so ShowModeList finds the new value when the press is
  // reported.
  normalButton->Bind(&normalMode, false);
  OwnChild(reverse,
           "Changes the Right/Left sides to match a surgical view instead of a radiology view.",
           this, "Reverse", 0, 0, 0, 0, kSwitchOffPicture, kSwitchOnPicture, "Switch");
  OwnChild(clear, "Clears all enabled items in the hierarchy.", this, "ButtonClear", 0, 0, 0, 0,
           kRemovePicture, kRemovePicture, "Clear");
  OwnChild(reduce, "Reduces the level which all items are open to.", this, "ButtonReduce", 0, 0, 0,
           0, kArrowUpPicture, kArrowUpPicture, "Reduce");
  OwnChild(expand, "Expands the level which all items are open to.", this, "ButtonExpand", 0, 0, 0,
           0, kArrowDownPicture, kArrowDownPicture, "Expand");
  OwnChild(save, "Saves the current info panel for later.", this, "SaveButton", 0, 0, 0, 0,
           kAffirmativePicture, kAffirmativePicture, "Save");
  OwnChild(load, "Loads the current info panel from a file.", this, "ButtonLoad", 0, 0, 0, 0,
           kAddPicture, kAddPicture, "Load");
  OwnChild(verticalBar, "", this, "VerticalScrollbar", 0, 0, kBarThickness, height, false);
  OwnChild(horizontalBar, "", this, "HorizontalScrollbar", 0, 0, width, kBarThickness, true);
  verticalBar->SetPosition(0.0f);
  horizontalBar->SetPosition(0.0f);
  // Both lists work out their offsets from these same bars. A bar's position is a share of what
  // does not fit in a list, not a row number.
  for (InfoControl* list : {infoList.get(), currentList.get()})
    list->SetScrollBars(verticalBar.get(), horizontalBar.get());
  currentList->SetHierarchyList(infoList.get());
  // Matches normalMode, which starts as true.
  currentList->Hide();

  // The row takes raw pointers to the buttons, so they have to exist by now. PlaceLists reads its
  // height, so it must be set before the first Layout.
  buttonRow =
      rows.Row({reverse.get(), Toolkit().QuadSpacer, clear.get(), Toolkit().QuadSpacer, reduce.get(), Toolkit().DefaultSpacer,
                expand.get(), Toolkit().QuadSpacer, save.get(), Toolkit().DefaultSpacer, load.get()});
  Content()->AddStretched(buttonRow);
  Content()->AttachChildren();
  // These controls stand outside the button row; PlaceLists gives them their places.
  for (Control* child :
       {static_cast<Control*>(infoList.get()), static_cast<Control*>(currentList.get()),
        static_cast<Control*>(verticalBar.get()), static_cast<Control*>(horizontalBar.get()),
        static_cast<Control*>(normalButton.get())})
    AddChild(child);
  SetDockSide(false, kDockRight);
  SetAutoHide(false);
  SetBodyArea(0);
  Layout(7, 7);
}

// Defined here because the header only forward-declares the control classes, and the unique_ptr
// members need the complete types to delete them.
InfoForm::~InfoForm() = default;

// The base layout goes first because PlaceLists measures from the top of the content and the
// height of the button row.
void InfoForm::Layout(int32_t marginX, int32_t marginY) {
  MinimalForm::Layout(marginX, marginY);
  PlaceLists();
}

// With width 300, marginX 7 and a bar of 16, the lists are 300 - 14 - 16 = 270 wide and the
// vertical bar runs from 277 to 293, which leaves the right margin of 7. Sizes that would come out
// negative in a small form are held at 0.
void InfoForm::PlaceLists() {
  const int32_t list_top =
      Content()->GetTop() + buttonRow->GetHeight() + Toolkit().DefaultSpacer->GetHeight();
  const int32_t list_width = std::max(width - 2 * marginX - kBarThickness, 0);
  const int32_t toggle_height = normalButton->GetHeight() + Toolkit().DefaultSpacer->GetHeight();
  // With height 400, marginY 7, list_top 50, a toggle 20 high and a spacer of 5, this gives 400 -
  // 7 - 50 - 16 - 25 = 302. The horizontal bar then covers 352 to 368 and the toggle starts at
  // 373, one spacer lower.
  const int32_t list_height =
      std::max(height - marginY - list_top - kBarThickness - toggle_height, 0);
  infoList->SetBounds(list_top, marginX, list_width, list_height);
  currentList->SetBounds(list_top, marginX, list_width, list_height);
  verticalBar->SetBounds(list_top, marginX + list_width, kBarThickness, list_height);
  horizontalBar->SetBounds(list_top + list_height, marginX, list_width, kBarThickness);
  normalButton->SetTop(height - marginY - normalButton->GetHeight());
  normalButton->SetLeft(marginX);
}

void InfoForm::OnChildActivated(Control* sender) {
  if (sender == verticalBar.get()) {
    if (Toolkit().Window.StartupDone && scene_ != nullptr)
      ObjectStateRegistry::ClearHighlight(false, scene_->Actions());
  } else if (sender == clear.get()) {
    ObjectStateRegistry::HideAll();
  } else if (sender == normalButton.get()) {
    ShowModeList();
  } else if (sender == reverse.get()) {
    // The hidden list is swapped too, so that its boxes stand the same way round when the mode
    // changes.
    infoList->SwapSides();
    currentList->SwapSides();
  } else if (sender == reduce.get()) {
    // At 0, or at kDeepestOpenLevel for Expand, the level stays but is applied again, which also
    // resets rows that were opened or closed by hand.
    if (openLevel > 0) --openLevel;
    ApplyOpenLevel();
  } else if (sender == expand.get()) {
    if (openLevel < kDeepestOpenLevel) ++openLevel;
    ApplyOpenLevel();
  } else if (sender == save.get()) {
    Log("Info Save Button Hit");
    // A request serves one dialog at a time. The button is disabled at once and OnUpdate enables
    // it again when the request is no longer busy.
    if (!saveRequest.Busy()) {
      RunSaveDialogAsync(saveRequest);
      save->Disable();
    }
  } else if (sender == load.get()) {
    Log("Info Load Button Hit");
    if (!openRequest.Busy()) {
      RunOpenDialogAsync(openRequest);
      load->Disable();
    }
  } else {
    MinimalForm::OnChildActivated(sender);
  }
}

void InfoForm::OnUpdate() {
  saveRequest.Busy() ? save->Disable() : save->Enable();
  openRequest.Busy() ? load->Disable() : load->Enable();
  SetText(title.empty() ? "Info" : "Info - " + title);
  // Without a scene or settings the Reverse toggle goes back to a value of its own, so it does not
  // stay bound to a flag inside settings that may be gone.
  Scene* dazo = scene_;
  const std::shared_ptr<CurrentDrawSettings> settings =
      dazo != nullptr ? dazo->Settings() : nullptr;
  // Bound again every frame: the scene makes new settings for every body area.
  if (settings)
    reverse->Bind(&settings->ReverseLeftRight, false);
  else
    reverse->BindToOwnValue();
  // The first edge can be dragged in either state, the other three only while the form floats.
  SetResizable(true, floating, floating, floating);
  PlaceLists();  // the document and resize drags change the form's size without a layout
  MinimalForm::OnUpdate();
}

// With NoInfoForm set, neither the hierarchy nor the open level is touched.
void InfoForm::SetBodyArea(int32_t n) {
  if (TheProgramOptions().NoInfoForm) return;
  infoList->Initialize(n);
  openLevel = 0;
  ApplyOpenLevel();
}

void InfoForm::SetSubtreeShown(int32_t uid, bool shown) {
  // There is no root while the area has no tree. A uid of 0 applies to the whole tree.
  if (InfoItem* root = infoList->CurrentRoot()) root->SetSubtreeShown(shown, uid);
  // The flat list holds the shown structures, so it has to be built anew after the change.
  currentList->BuildCurrentList();
}

void InfoForm::ApplyOpenLevel() {
  infoList->ExpandToLevel(openLevel);
  currentList->ExpandToLevel(openLevel);
}

void InfoForm::ShowModeList() {
  if (normalMode) {
    infoList->Show();
    currentList->Hide();
    Log("Switching to Normal Mode");
    return;
  }
  // Takes the hierarchy's place and size, so the switch does not move the list.
  currentList->SetBounds(infoList->GetTop(), infoList->GetLeft(), infoList->GetWidth(),
                         infoList->GetHeight());
  infoList->Hide();
  currentList->Show();
  Log("Switching to Current Mode");
  // Built on every switch to this mode, so that it starts from what is shown at that moment.
  currentList->BuildCurrentList();
}

void InfoForm::SaveWorkFile(const std::string& chosen) {
  Scene* dazo = scene_;
  if (dazo == nullptr) return;
  Log("Saving: " + chosen);
  CreateDirectoryPath(DirectoryOf(chosen) + "/");
  const std::string path = InfoWorkFilePath(chosen);
  TiXmlDocument document;
  bool written = false;
  {
    // Only the reading of the scene needs the lock; the disk write below runs without it, so a
    // slow disk does not hold up the GUI.
    ScopedLock hold(Toolkit().GuiTreeLock);
    written = BuildInfoWorkDocument(document, *dazo);
  }
  // The earlier save of that name stays whole until the new one is whole on the disk; a failure
  // names the file and the reason, so that the user can act on it (free space, another folder).
  const std::string problem = SaveXmlFile(document, path);
  // Empty when the write succeeded; otherwise it gives the path and the reason, and both failure
  // messages append it.
  const std::string why = problem.empty() ? "" : " (" + path + ": " + problem + ")";
  if (!written)
    Tell("Your work has failed to save.  Contact your system administrator." + why,
         "Save Notification");
  else if (!problem.empty())
    Tell("Your file has failed to save.  Contact your system administrator." + why,
         "Save Notification");
  else
    Tell("Your work has been saved. (" + path + ")", "Save Notification");
}

void InfoForm::LoadWorkFile(const std::string& path) {
  Scene* dazo = scene_;
  if (dazo == nullptr) return;
  Log("Loading: " + path);
  // Checked before anything is cleared, so a missing or empty file leaves the shown structures as
  // they are.
  if (!FileExists(path) || FileSizeOf(path) < 1) {
    Tell(kLoadFailed, "Load Notification");
    return;
  }
  {
    ScopedLock hold(Toolkit().GuiTreeLock);
    // Goes through the Clear button, so that the restore does not add to what was shown before.
    clear->Click();
  }
  TiXmlDocument document;
  if (!LoadXmlFile(document, path, TIXML_ENCODING_UNKNOWN)) {
    Tell(kOpenFailed, "Load Notification");
    return;
  }
  bool loaded = false;
  {
    // Parsing touched only the local document; from here on the scene changes, so the lock is
    // taken again.
    ScopedLock hold(Toolkit().GuiTreeLock);
    loaded = RestoreFromInfoWorkDocument(document, *dazo);
  }
  Tell(loaded ? "Your work was loaded successfully. (" + path + ")" : kLoadFailed,
       "Load Notification");
}

bool InfoForm::SaveOrLoadState(bool saving, int32_t /*unused*/, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  TiXmlElement* element = nullptr;
  if (saving) {
    element = new TiXmlElement(Name());
    element->SetAttribute("NormalMode", normalMode ? 1 : 0);
    // The parent node owns the element from here on and deletes it.
    parent->LinkEndChild(element);
  } else {
    // The hierarchy comes back; the flat list is rebuilt from the restored scene.
    normalMode = true;
    ShowModeList();
    element = parent->FirstChildElement(Name());
    // A state without an element for this form is no error: the form stays in normal mode.
    if (element == nullptr) return true;
  }
  // Each call stands to the left of "&& ok", so the later parts are still saved or loaded after
  // one has failed.
  bool ok = Form::SaveOrLoadState(saving, 0, element);
  ok = infoList->SaveOrLoadState(saving, 0, element) && ok;
  if (!saving) currentList->BuildCurrentList();
  ok = verticalBar->SaveOrLoadState(saving, 0, element) && ok;
  ok = horizontalBar->SaveOrLoadState(saving, 0, element) && ok;
  return ok;
}

// Both lists are given the scene as well, since their rows ask their list for it. Null stops
// saving and loading work files.
void InfoForm::SetScene(Scene* scene) {
  scene_ = scene;
  infoList->SetScene(scene);
  currentList->SetScene(scene);
}

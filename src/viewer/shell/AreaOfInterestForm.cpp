/*
 * Builds the bar's row of controls and passes state both ways between them and the open scene.
 * OnUpdate copies the view settings and the slice number into the controls, and OnChildActivated
 * carries clicks back to the settings, the body area or other forms. A finished drawing and the
 * report button both end in ShowReportForAreas. The scene, its settings and its body area can each
 * be missing, so the handlers test them before use.
 */
#include "viewer/shell/AreaOfInterestForm.h"

#include <vector>

#include "atlas/BodyArea.h"
#include "atlasviews/Scene.h"
#include "atlas/DrawnElements.h"
#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "gui/ColorForm.h"
#include "gui/DownButton.h"
#include "gui/DropDownBox.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Spacer.h"
#include "gui/UpButton.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"
#include "tools/DiagnosticForm.h"
#include "tools/HTMLForm.h"
#include "viewer/shell/AreaOfInterestPreviewForm.h"
#include "viewer/shell/DocumentForms.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"

namespace {

// The value is the body area's number kept as text, the form in which the drop-down list stores
// and returns it.
struct BodyAreaChoice {
  const char* label;
  const char* value;
};
// Listed in this order. Each value must be a whole number, because the constructor passes it to
// std::stoi, which throws on other text.
constexpr BodyAreaChoice kBodyAreas[] = {{"Brain", "5"},
                                         {"Head/Neck", "1"},
                                         {"Chest", "2"},
                                         {"Male Abdomen/Pelvis", "4"},
                                         {"Female Abdomen/Pelvis", "6"}};

// Folds "no scene" and "no current area" into one null, so callers need a single test.
BodyArea* OpenBodyArea(Scene* scene) {
  return scene != nullptr ? scene->CurrentBodyArea() : nullptr;
}

}  // namespace

AreaOfInterestForm::AreaOfInterestForm(Control* parent, const std::string& name, int32_t top,
                                       int32_t left, int32_t width, int32_t height)
    : MinimalForm(parent, name, top, left, width, height) {
  SetMenuEnabled(false);
  if (MinimizeBox() != nullptr) MinimizeBox()->Hide();
  OwnChild(currentSlice_, "", this, "LabelCurrentSlice", 0, 0, 40, "", kLabelLeft);
  OwnChild(up_, "", this, "Up", 0, 0, 16, 10);
  OwnChild(down_, "", this, "Down", 0, 0, 16, 10);
  OwnChild(enable_, "Enables drawing areas of interest.", this, "ButtonEnable", 0, 0, 0, 0, 195,
           194, "Enable");
  OwnChild(clearArea_, "Clear all Regions of Interest", this, "ClearArea", 0, 0, 0, 0, 175, 175,
           "New");
  OwnChild(submit_, "Recreate Vexa Report", this, "SubmitButton", 0, 0, 0, 0, 169, 169, "Report");
  OwnChild(triple_, "Draw three Slices at a time", this, "Triple", 0, 0, 0, 0, 141, 141, "Triple");
  OwnChild(drawOnTop_, "Place Regions of Interest below the anatomy", this, "DrawOnTop", 0, 0, 0, 0,
           136, 137, "Layers");
  OwnChild(changeColor_, "Change the color of the Regions of Interest", this, "ButtonChangeColor",
           0, 0, 0, 0, 128, 128, "Color");
  OwnChild(bodyAreaLabel_, "", this, "BodyAreaSelectLabel", 0, 0, 60, "Go To: ", kLabelLeft);
  OwnChild(bodyAreaSelection_, "", this, "BodyAreaSelection", 0, 0, 200);
  int32_t available = 0;
  for (const BodyAreaChoice& area : kBodyAreas)
    if (IsBodyAreaAvailable(std::stoi(area.value))) {
      bodyAreaSelection_->AddItem(DropDownItem(area.label, area.value));
      ++available;
    }
  // Must be set before BuildLayout, which reads it. With one area installed there is nothing to
  // choose, so the list is left out of the row.
  showsBodyAreaList_ = available > 1;
  OwnChild(quit_, "", this, "Quit", 0, 0, 0, 0, 265, 266, "Quit");
  // Comes after the OwnChild calls, because the row is built from the raw pointers of the controls
  // they make.
  BuildLayout();
  // The slot captures this. finished_ is the last member declared, so it is destroyed first and
  // disconnects before the controls go.
  finished_ = DrawnElementFinished().connect([this] { ShowReportForAreas(); });
}

// Defined here, where the control classes are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
AreaOfInterestForm::~AreaOfInterestForm() = default;

void AreaOfInterestForm::BuildLayout() {
  std::vector<RowItem> items = {currentSlice_.get(), Toolkit().DefaultSpacer,
                                rows_.Column({up_.get(), Toolkit().TinySpacer, down_.get()}), Toolkit().QuadSpacer,
                                Toolkit().DoubleSpacer};
  // The casts give the braced list one element type; the differing button pointers would not let
  // the compiler deduce it.
  for (Control* button :
       {static_cast<Control*>(clearArea_.get()), static_cast<Control*>(submit_.get()),
        static_cast<Control*>(triple_.get()), static_cast<Control*>(drawOnTop_.get())})
    items.insert(items.end(), {button, Toolkit().DefaultSpacer});
  items.insert(items.end(), {changeColor_.get(), Toolkit().QuadSpacer, Toolkit().DoubleSpacer});
  if (showsBodyAreaList_)
    items.insert(items.end(), {bodyAreaLabel_.get(), Toolkit().DefaultSpacer, bodyAreaSelection_.get(),
                               Toolkit().QuadSpacer, Toolkit().DoubleSpacer});
  items.emplace_back(quit_.get());
  row_ = rows_.Row(items);
  Content()->AddStretched(row_);
  Content()->AttachChildren();
  Layout(7, 7);  // at its full height from the start, so that the forms below are placed under it
}

// row_ is null until BuildLayout has run, so this is valid only once the form is constructed.
int32_t AreaOfInterestForm::RowMinimumWidth() { return row_->MinimumWidth(); }

void AreaOfInterestForm::OnUpdate() {
  MinimalForm::OnUpdate();
  // The preview follows the bar's hidden flag. Showing a shown form again would raise it over
  // every form each frame (the master form's open search list among them).
  if (AreaOfInterestPreviewForm* preview = TheDocumentForms().areaOfInterestPreview) {
    if (IsHidden())
      preview->Hide();
    else if (preview->IsHidden())
      preview->Show();
  }
  Scene* scene = scene_;
  if (scene != nullptr && scene->Settings()) {
    CurrentDrawSettings& settings = *scene->Settings();
    settings.AreaOfInterestMode = true;  // the tool stays on while the bar is shown
    // Copying the settings into the buttons on each update makes a change from elsewhere show
    // here, and keeps the flags right for the next click.
    enable_->SetFlag(settings.AreaOfInterestMode);
    drawOnTop_->SetFlag(settings.DrawnAreaOnTop);
    triple_->SetFlag(settings.PropagateDrawnElements);
  }
  // Cursor[2] is a depth, not a slice number, so the body area converts it for the label.
  if (BodyArea* area = OpenBodyArea(scene_))
    currentSlice_->SetText(IntToString(area->SliceNumberAt(area->Cursor[2])));
}

void AreaOfInterestForm::OnChildActivated(Control* child) {
  Scene* scene = scene_;
  BodyArea* area = OpenBodyArea(scene_);
  const auto settings = scene != nullptr ? scene->Settings() : nullptr;
  DocumentForms& forms = TheDocumentForms();
  if (child == up_.get() || child == down_.get()) {
    if (area != nullptr) child == up_.get() ? area->SliceUp() : area->SliceDown();
  } else if (child == enable_.get() || child == triple_.get() || child == drawOnTop_.get()) {
    // the buttons show the view settings; a click writes the flipped value back
    if (settings) {
      // All three flags are written whichever button was clicked; OnUpdate keeps the other two
      // equal to their settings. Turning enable_ off lasts only until the next OnUpdate with a
      // scene, which sets the mode again.
      settings->AreaOfInterestMode = enable_->Flag();
      settings->PropagateDrawnElements = triple_->Flag();
      settings->DrawnAreaOnTop = drawOnTop_->Flag();
    }
  } else if (child == submit_.get()) {
    ShowReportForAreas();
  } else if (child == clearArea_.get()) {
    if (area == nullptr) return;
    ClearDrawnAreas(*area);
    // Both forms may still show results for the areas just deleted.
    if (forms.html != nullptr) forms.html->Hide();
    if (forms.diagnostic != nullptr) forms.diagnostic->Hide();
  } else if (child == changeColor_.get()) {
    ColorForm* picker = TheColorForm();
    // The button works as a toggle: with the picker already open, a click takes the other branch
    // and closes it.
    if (settings && MainDocument() != nullptr && picker != nullptr &&
        picker->IsHidden()) {
      // The picker gets the address of this member rather than of a local, so the colour it edits
      // outlives this handler.
      pickerColor_ = {settings->DrawColor[0], settings->DrawColor[1], settings->DrawColor[2],
                      settings->DrawColor[3]};
      picker->Open(&pickerColor_, this, &AreaOfInterestForm::ColorChosen);
    } else if (picker != nullptr) {
      picker->Hide();
    }
  } else if (child == bodyAreaSelection_.get()) {
    if (bodyAreaSelection_->IsModal()) return;  // still open
    const std::string current = scene != nullptr ? IntToString(scene->CurrentBodyAreaNumber()) : "";
    const std::string chosen = bodyAreaSelection_->GetSelectedValue();
    // Choosing the area already open does nothing. Without a scene, current is "", so a listed
    // choice counts as a change.
    if (chosen == current) return;
    int64_t number = 0;
    GLDocument* document = MainDocument();
    // If the choice cannot be followed, the list goes back to the current area, so that it does
    // not name one that is not open.
    if (ParseWholeNumber(chosen, &number) && number > 0 && document != nullptr)
      document->GoBodyAreaOnly("Male", chosen);
    else
      bodyAreaSelection_->SelectValue(current);
  } else if (child == quit_.get()) {
    // Only clears the flag; the teardown is done by ShutDown, after the main loop has returned.
    Toolkit().Window.Running = false;
  } else {
    MinimalForm::OnChildActivated(child);
  }
}

// Static, so it has no this: the form arrives as the untyped pointer given to Open.
void AreaOfInterestForm::ColorChosen(void* form, const ColorRGBA* chosen) {
  // The picker hands back the form it was opened for.
  Scene* scene = form != nullptr ? static_cast<AreaOfInterestForm*>(form)->scene_ : nullptr;
  // A null colour leaves both the setting and the drawn areas as they were.
  if (form == nullptr || chosen == nullptr || scene == nullptr || !scene->Settings()) return;
  Rgba& color = scene->Settings()->DrawColor;
  // The setting changes even when no body area is open; areas already drawn are then recoloured to
  // match it.
  color = {chosen->r, chosen->g, chosen->b, chosen->a};
  if (BodyArea* area = OpenBodyArea(scene)) SetDrawnAreaColor(*area, color);
}

void AreaOfInterestForm::ShowReportForAreas() {
  DiagnosticForm* report = TheDocumentForms().diagnostic;
  BodyArea* area = OpenBodyArea(scene_);
  // Runs from the signal as well as from the button, so any of these may be missing; the report is
  // then left as it is.
  if (MainDocument() == nullptr || report == nullptr || area == nullptr) return;
  const std::vector<CrossedStructure>& regions = CollectDrawnRegions(*area);
  if (!regions.empty())
    report->ShowForRegions(regions);
  else
    report->Hide();
}

// The "Volume Visualization" form over a scene with five frames and no graphics card: the toggles
// follow and change the scene, the speed box, the method list and what "Volume" off disables.
#include <gtest/gtest.h>

#include <memory>

#include "SceneWithVolumes.h"
#include "atlasviews/SceneRayCastView.h"
#include "atlasviews/WindowHistogram.h"
#include "atlasviews/WindowingForm.h"
#include "gui/DropDownBox.h"
#include "gui/Label.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "support/ScopedGuiState.h"
#include "volume/VolumeRenderer.h"

namespace {

class WindowingFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // Rendering starts switched on, so the first OnUpdate has a set flag to copy into the volume
    // toggle.
    scene_.Views().volumeRendering = true;
    form_.SetScene(&scene_);
    form_.SetClipPlaneForm(&clip_form_);
    form_.Show();
    clip_form_.Show();
  }

  // What a click does to a toggle: its flag flips, then its form hears of it.
  void Click(ToggleButton* toggle) {
    // The flag has to flip before the form is told, because the form acts on the toggle's new
    // state. The result therefore depends on the flag beforehand: a set volume toggle switches
    // rendering off.
    toggle->SetFlag(!toggle->Flag());
    form_.OnChildActivated(toggle);
  }

  // The order matters: the GUI state and both forms take the address of root_, so it has to exist
  // before them. Destruction runs in reverse and removes the forms first.
  ScopedMonoFonts font_;
  SceneWithVolumes scene_{5};
  Control root_{nullptr, "Root", 0, 0, 800, 600};
  ScopedGuiState gui_{&root_, 800, 600};
  WindowingForm form_{&root_, "WindowForm", 150, 150, 600, 200};
  Control clip_form_{&root_, "ClipPlaneForm", 0, 0, 100, 100};
};

TEST_F(WindowingFormTest, BuildsItsControlsAndBindsTheCurrentVolume) {
  EXPECT_EQ(form_.Text(), "Volume Visualization");
  EXPECT_EQ(form_.Histogram()->Name(), "HistogramView");
  EXPECT_EQ(form_.MethodBox()->GetSelectedValue(), "3");
  EXPECT_EQ(form_.SpeedBox()->GetText(), "10.0");
  form_.OnUpdate();
  // The slider holds the address of the current volume's own band, not a copy, so the binding has
  // to follow when another volume becomes current.
  EXPECT_EQ(form_.BandSlider()->BoundValue(), &scene_.Current()->band);
  EXPECT_EQ(form_.BandSlider()->Default(), WindowingForm::kDefaultBand);
}

TEST_F(WindowingFormTest, VolumeOffHidesTheClipFormAndDisablesItsControls) {
  form_.OnUpdate();
  EXPECT_TRUE(form_.VolumeToggle()->Flag());
  EXPECT_TRUE(form_.ClipToggle()->Flag()) << "on while the clip form is shown";
  for (Control* control :
       {static_cast<Control*>(form_.BandSlider()), static_cast<Control*>(form_.BandLabel()),
        static_cast<Control*>(form_.MethodBox()), static_cast<Control*>(form_.ClipToggle())})
    EXPECT_FALSE(control->IsDisabled()) << control->Name();

  // The click changes the scene and hides the clip form at once. The controls are checked as
  // disabled only after the next OnUpdate.
  Click(form_.VolumeToggle());
  EXPECT_FALSE(scene_.Views().volumeRendering);
  EXPECT_TRUE(clip_form_.IsHidden());
  form_.OnUpdate();
  EXPECT_FALSE(form_.ClipToggle()->Flag());
  for (Control* control :
       {static_cast<Control*>(form_.BandSlider()), static_cast<Control*>(form_.BandLabel()),
        static_cast<Control*>(form_.MethodBox()), static_cast<Control*>(form_.ClipToggle())})
    EXPECT_TRUE(control->IsDisabled()) << control->Name();

  // Other code switching it on again is followed at the next frame.
  scene_.Views().volumeRendering = true;
  form_.OnUpdate();
  EXPECT_TRUE(form_.VolumeToggle()->Flag());
  EXPECT_FALSE(form_.MethodBox()->IsDisabled());
  // The clip form is still hidden here and its toggle off, so this click sets the flag and brings
  // the form back.
  Click(form_.ClipToggle());
  EXPECT_FALSE(clip_form_.IsHidden());
}

TEST_F(WindowingFormTest, PlayOffShowsFrameZeroAndTheSpeedBoxFallsBackToTen) {
  Click(form_.PlayToggle());
  EXPECT_TRUE(scene_.set->IsPlaying());
  form_.OnUpdate();
  EXPECT_FALSE(form_.SpeedBox()->IsDisabled());
  // Moving to frame 3 makes the return to frame 0 observable when play is switched off.
  scene_.set->SetCurrentIndex(3);
  scene_.set->HideVolumes(false);
  Click(form_.PlayToggle());
  EXPECT_FALSE(scene_.set->IsPlaying());
  EXPECT_EQ(scene_.set->Frame(), 0u);
  EXPECT_EQ(scene_.set->GetCurrentVolume(), scene_.set->GetVolumes().front());
  EXPECT_FALSE(scene_.set->GetVolumes().front()->hidden);
  form_.OnUpdate();
  EXPECT_TRUE(form_.SpeedBox()->IsDisabled());

  struct Case {
    const char* text;
    double rate;
  };
  // A valid rate comes before each unusable text. After 25, "abc" has to give 10; a rate merely
  // left unchanged would still be 25 and fail. The empty text after 2.5 works the same way.
  for (const Case& c : {Case{"25", 25.0}, Case{"abc", 10.0}, Case{"2.5", 2.5}, Case{"", 10.0}}) {
    form_.SpeedBox()->SetText(c.text);
    form_.OnChildActivated(form_.SpeedBox());
    EXPECT_EQ(scene_.set->FramesPerSecond(), c.rate) << c.text;
    EXPECT_EQ(form_.SpeedBox()->GetText(), c.text) << "the text stays as typed";
  }
}

// Choosing a method before the ray caster exists only stays in the box: the ray caster made later
// starts with its own default.
TEST_F(WindowingFormTest, AMethodChosenBeforeTheRayCasterExistsStaysInTheBox) {
  // The box starts at "3", so "1" is a real change, and with no renderer in the set there is
  // nothing to pass it on to.
  form_.MethodBox()->SelectValue("1");
  form_.OnChildActivated(form_.MethodBox());
  EXPECT_EQ(form_.MethodBox()->GetSelectedValue(), "1");
  EXPECT_EQ(scene_.set->Renderer(), nullptr);
  const VolumeRenderer later(scene_.set, nullptr);
  EXPECT_EQ(later.ChosenShader(), VolumeRenderer::kTransferSlot);
}

TEST_F(WindowingFormTest, WithoutABodyAreaTheFormLeavesTheSceneAlone) {
  form_.OnUpdate();
  // Keeps the address bound while the scene was complete. The index then moves to another volume,
  // so a new binding would show as a different address.
  float* bound = form_.BandSlider()->BoundValue();
  scene_.DropBodyArea();
  scene_.set->SetCurrentIndex(2);
  form_.OnUpdate();
  EXPECT_EQ(form_.BandSlider()->BoundValue(), bound) << "the last binding stays";
}

}  // namespace

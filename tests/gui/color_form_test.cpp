// The colour picker: opening on a colour, live edits from the wheel, sliders and palette, the
// close box putting the colour back, "Save" calling back once, and staying inside the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/ChildActivationLog.h"
#include "gui/ColorExample.h"
#include "gui/ColorForm.h"
#include "gui/ColorKey.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace color_form_test {

namespace {

constexpr ColorRGBA kRed{255, 0, 0, 255};

// What "Save" reported.
struct Saved {
  // Counts the callbacks, so a test can tell no report from one and one from two.
  int calls = 0;
  ColorRGBA color;
  // Static, so it converts to the plain function pointer that Open takes; the Saved object comes
  // back through the untyped data pointer. Open must therefore be given a Saved* along with it,
  // since the cast checks nothing. The colour is copied out, so it stays readable after the picker
  // has moved on.
  static void Record(void* data, const ColorRGBA* chosen) {
    auto* saved = static_cast<Saved*>(data);
    ++saved->calls;
    saved->color = *chosen;
  }
};

// The picker in an 800 x 600 window, as the document makes it.
struct Scene {
  // The picker is built in the constructor body, once every member exists: the fonts its widgets
  // are measured with, the document it belongs to and the GUI state around them.
  Scene() : state(&document) { picker = std::make_unique<ColorForm>(&document, "ColorForm", 250, 250, 350, 250); }

  // Window position of a point inside a control of the picker.
  void ClickOn(Control& control, int dx, int dy) {
    // Positions are relative to the parent, so the offsets are added up through the whole parent
    // chain. With dx 5, a control at left 10 in a form at left 100 is clicked at x 115. The sum is
    // taken at each click, because Open may have moved the picker.
    int x = dx, y = dy;
    for (Control* c = &control; c != nullptr; c = c->GetParent()) {
      x += c->GetLeft();
      y += c->GetTop();
    }
    input.LeftClickAt(x, y);
  }
  void ClickCentre(Control& control) { ClickOn(control, control.GetWidth() / 2, control.GetHeight() / 2); }
  ColorExample& Preset(const std::string& name) {
    // The swatches stand in the order of kPaletteColors, so an index found by name in the table
    // also selects the widget.
    for (size_t i = 0; i < picker->Palette().size(); ++i) {
      if (name == kPaletteColors[i].name) return *picker->Palette()[i];
    }
    // ADD_FAILURE marks the test as failed but lets it run on, and unlike FAIL it may be used in a
    // function that returns a value. The first swatch then serves as a valid reference.
    ADD_FAILURE() << "no preset " << name;
    return *picker->Palette()[0];
  }
  std::string Values() {
    // The separators are added even when the labels are empty, so three empty labels read as two
    // spaces.
    return picker->RedLabel().Text() + " " + picker->GreenLabel().Text() + " " + picker->BlueLabel().Text();
  }

  // Declaration order matters: members are destroyed in reverse, so the picker goes before the
  // state, the document and the fonts it was built on.
  ScopedMonoFonts font;
  ChildActivationLog document;
  ScopedGuiState state;
  std::unique_ptr<ColorForm> picker;
  ScriptedInput input;
};

TEST(ColorForm, IsBuiltWithItsWidgetsInsideAndStartsHidden) {
  Scene scene;
  ColorForm& picker = *scene.picker;
  EXPECT_TRUE(picker.IsHidden());
  EXPECT_EQ(picker.Palette().size(), 18u);
  EXPECT_EQ(scene.Preset("Off Green").Color(), (ColorRGBA{76, 127, 126, 255}));
  EXPECT_EQ(scene.Preset("Orange").Tooltip(), "Orange");
  EXPECT_EQ(picker.OkButton().Name(), "OK");
  EXPECT_EQ(picker.OkButton().Text(), "Save");
  EXPECT_FLOAT_EQ(picker.LuminositySlider().GetPosition(), 1.0f);
  // Grown to hold the 315-pixel wheel and the palette column beside it.
  EXPECT_EQ(picker.GetWidth(), 10 + 315 + 4 + 15 + 10);
  // The wheel starts 10 pixels below the first 24 pixels of the form, with the same 10 as left
  // margin.
  EXPECT_EQ(picker.Key().GetTop(), 24 + 10);
  EXPECT_EQ(picker.Key().GetLeft(), 10);
  EXPECT_EQ(picker.Palette()[0]->GetLeft(), 10 + 315 + 4);
  Control& lowest = picker.OkButton();
  EXPECT_EQ(lowest.GetLeft() + lowest.GetWidth(), picker.GetWidth() - 10) << "right-aligned";
  EXPECT_EQ(lowest.GetTop() + lowest.GetHeight(), picker.GetHeight() - 10) << "the form holds all of it";
}

TEST(ColorForm, OpeningOnRedSetsTheWheelSlidersAndSwatches) {
  Scene scene;
  ColorRGBA color = kRed;
  scene.picker->Open(&color, nullptr, nullptr);
  EXPECT_FALSE(scene.picker->IsHidden());
  // Red has hue 0, which the wheel keeps as a full turn, so the angle is two pi and not zero.
  EXPECT_NEAR(scene.picker->Key().Angle(), 2 * 3.14159265358979323846, 1e-12);
  EXPECT_DOUBLE_EQ(scene.picker->Key().Saturation(), 1);
  EXPECT_FLOAT_EQ(scene.picker->LuminositySlider().GetPosition(), 1.0f);
  EXPECT_FLOAT_EQ(scene.picker->OpacitySlider().GetPosition(), 1.0f);
  EXPECT_EQ(scene.picker->OldSwatch().Color(), kRed);
  EXPECT_EQ(scene.picker->NewSwatch().Color(), kRed);
  EXPECT_EQ(scene.Values(), "  ") << "the value labels wait for the first change";
}

TEST(ColorForm, PaletteThenWheelEditTheTargetLive) {
  Scene scene;
  ColorRGBA color = kRed;
  scene.picker->Open(&color, nullptr, nullptr);
  scene.ClickCentre(scene.Preset("Orange"));
  // Compared exactly: the preset's own bytes must reach the target, with no allowance for the
  // wheel's truncated hue.
  EXPECT_EQ(color, (ColorRGBA{255, 128, 0, 255}));
  EXPECT_EQ(scene.Values(), "255 128 0");
  EXPECT_EQ(scene.picker->NewSwatch().Color(), color);

  // The wheel computes from its own state again: its centre is a grey of the brightness.
  ColorKey& key = scene.picker->Key();
  // A click at the radius in both directions has distance 0 from the centre, hence saturation 0.
  // Red and Orange both have a channel at 255, so the brightness is still 1 and the grey is white.
  scene.ClickOn(key, static_cast<int>(key.Radius()), static_cast<int>(key.Radius()));
  EXPECT_EQ(color, (ColorRGBA{255, 255, 255, 255}));
  EXPECT_EQ(scene.Values(), "255 255 255");
}

TEST(ColorForm, BrightnessSliderAtZeroGivesBlackWithTheOpacityKept) {
  Scene scene;
  ColorRGBA color{0, 0, 255, 128};
  scene.picker->Open(&color, nullptr, nullptr);
  // Two pixels from the left edge already counts as position 0. Brightness 0 turns every colour
  // channel to 0 whatever the hue, while alpha comes from the opacity and stays 128.
  scene.ClickOn(scene.picker->LuminositySlider(), 2, 4);
  EXPECT_EQ(color, (ColorRGBA{0, 0, 0, 128}));
  scene.ClickOn(scene.picker->OpacitySlider(), scene.picker->OpacitySlider().GetWidth() - 2, 4);
  EXPECT_EQ(color, (ColorRGBA{0, 0, 0, 255}));
}

TEST(ColorForm, CloseBoxRestoresTheFirstColourWithoutCallingBack) {
  Scene scene;
  ColorRGBA color{10, 20, 30, 255};
  Saved saved;
  scene.picker->Open(&color, &saved, &Saved::Record);
  scene.ClickCentre(scene.Preset("Pink"));
  scene.ClickCentre(scene.picker->Key());
  scene.ClickOn(scene.picker->LuminositySlider(), 40, 4);
  // Without this check the restore below would also pass if none of the three edits had reached
  // the colour.
  EXPECT_NE(color, (ColorRGBA{10, 20, 30, 255}));
  scene.ClickCentre(*scene.picker->CloseBox());
  // The colour from the time of Open comes back, not the one before the last edit.
  EXPECT_EQ(color, (ColorRGBA{10, 20, 30, 255}));
  EXPECT_EQ(saved.calls, 0);
  EXPECT_TRUE(scene.picker->IsHidden());
}

TEST(ColorForm, SaveCallsBackOnceWithTheNewColour) {
  Scene scene;
  ColorRGBA color{10, 20, 30, 255};
  Saved saved;
  scene.picker->Open(&color, &saved, &Saved::Record);
  scene.ClickCentre(scene.Preset("Light Blue"));
  scene.ClickCentre(scene.picker->OkButton());
  EXPECT_EQ(saved.calls, 1);
  EXPECT_EQ(saved.color, (ColorRGBA{128, 128, 255, 255}));
  // The callback gets the same colour that the live edits left in the target.
  EXPECT_EQ(color, saved.color);
  EXPECT_TRUE(scene.picker->IsHidden());
  // The callback was used up: a later "Save" tells nobody.
  scene.picker->OkButton().Click();
  // Click was called on the button itself, not through the pointer, because the picker is hidden
  // by now.
  EXPECT_EQ(saved.calls, 1);
}

TEST(ColorForm, WithoutAColourNothingIsEditedButSaveStillReports) {
  Scene scene;
  ColorRGBA untouched{1, 2, 3, 255};
  scene.picker->Open(&untouched, nullptr, nullptr);
  scene.ClickCentre(scene.Preset("Green"));
  scene.ClickCentre(scene.picker->OkButton());  // no callback: only hides, the target keeps green
  EXPECT_EQ(untouched, (ColorRGBA{0, 255, 0, 255}));

  Saved saved;
  scene.picker->Open(nullptr, &saved, &Saved::Record);
  // With no colour to show, the old swatch falls back to opaque black, while the new swatch is
  // left alone.
  EXPECT_EQ(scene.picker->OldSwatch().Color(), (ColorRGBA{0, 0, 0, 255}));
  EXPECT_EQ(scene.picker->NewSwatch().Color(), (ColorRGBA{0, 255, 0, 255})) << "keeps its last colour";
  scene.ClickCentre(scene.Preset("Yellow"));
  scene.ClickCentre(scene.picker->OkButton());
  EXPECT_EQ(saved.calls, 1);
  // There is no target to read from here, so the reported colour is the picker's own.
  EXPECT_EQ(saved.color, (ColorRGBA{255, 255, 0, 255}));
  // Opening with null also lets go of the previous target: the Yellow click must not reach it.
  EXPECT_EQ(untouched, (ColorRGBA{0, 255, 0, 255}));
}

TEST(ColorForm, OpeningAgainReplacesTheCaller) {
  Scene scene;
  ColorRGBA first = kRed, second{0, 0, 255, 255};
  Saved firstSaved, secondSaved;
  scene.picker->Open(&first, &firstSaved, &Saved::Record);
  // Opened again while still showing: the first caller gets neither the later edits nor a
  // callback.
  scene.picker->Open(&second, &secondSaved, &Saved::Record);
  scene.ClickCentre(scene.Preset("White"));
  scene.ClickCentre(scene.picker->OkButton());
  EXPECT_EQ(first, kRed);
  EXPECT_EQ(second, (ColorRGBA{255, 255, 255, 255}));
  EXPECT_EQ(firstSaved.calls, 0);
  EXPECT_EQ(secondSaved.calls, 1);
}

TEST(ColorForm, OpensInsideTheWindow) {
  Scene scene;
  ColorForm& picker = *scene.picker;
  struct Case {
    int windowWidth, windowHeight;
    int top, left;
    int expectedTop, expectedLeft;  // -1: window size minus the picker's size
  };
  // The picker is 354 wide, so at left 700 in an 800 window it is moved to 446. In a 100 window
  // the same sum would give -254; the position stops at 0, which keeps the top left corner in
  // view.
  const Case cases[] = {
      {800, 600, 500, 700, -1, -1},  // near the bottom-right corner
      {800, 600, 10, 20, 10, 20},
      {100, 100, 50, 50, 0, 0},  // larger than the window
  };
  for (const Case& c : cases) {
    Toolkit().Window.Width = c.windowWidth;
    Toolkit().Window.Height = c.windowHeight;
    // Set anew for each case, because the previous Open may have moved the picker.
    picker.SetTop(c.top);
    picker.SetLeft(c.left);
    picker.Open(nullptr, nullptr, nullptr);
    EXPECT_EQ(picker.GetTop(), c.expectedTop < 0 ? c.windowHeight - picker.GetHeight() : c.expectedTop);
    EXPECT_EQ(picker.GetLeft(), c.expectedLeft < 0 ? c.windowWidth - picker.GetWidth() : c.expectedLeft);
  }
}

}  // namespace

}  // namespace color_form_test

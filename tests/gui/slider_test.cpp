// Sliders: position from the pointer, binding to an owner's float, the wheel, the context-menu
// choices and the XML state, driven through the input dispatch where the user would act.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>

#include "gui/ChildActivationLog.h"
#include "gui/IncrementalSlider.h"
#include "gui/Menu.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace slider_test {

namespace {

// A form filling the 800 x 600 window with one slider in it; the form's origin is the window's,
// so window coordinates are the slider's parent coordinates.
struct Scene {
  explicit Scene(bool horizontal = true, int width = 200, int height = 16)
      : slider(new Slider(&form, "Level", 100, 50, width, height, horizontal)), state(&form) {
    form.AddChild(slider.get());
  }
  ChildActivationLog form;
  std::unique_ptr<Slider> slider;
  ScopedGuiState state;
  ScriptedInput input;
};

TEST(Slider, ClickPutsTheHandleUnderThePointer) {
  // A horizontal slider 200 wide at left 50 with end caps 18 wide: the track runs from half a cap
  // in (x 59) to half a cap before the end (x 241) and is 182 long.
  struct Case {
    int x;
    float position;
  };
  const Case cases[] = {
      {55, 0.0f},                  // 5 pixels from the left edge
      {58, 0.0f},                  // still within half a cap
      {245, 1.0f},                 // 5 pixels from the right edge
      {150, (100.0f - 9) / 182},   // the centre
      {59 + 91, 91.0f / 182},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.input.LeftClickAt(c.x, 108);
    EXPECT_FLOAT_EQ(scene.slider->GetPosition(), c.position) << "x " << c.x;
    EXPECT_EQ(scene.form.Names(), "Level") << "x " << c.x;
  }
}

TEST(Slider, VerticalSliderTracksThePointerDownwards) {
  Scene scene(false, 16, 200);
  scene.input.LeftClickAt(58, 105);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.0f);
  scene.input.LeftClickAt(58, 200);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), (100.0f - 9) / 182);
}

TEST(Slider, DragStepsMoveTheHandleAndReportEachStep) {
  Scene scene;
  scene.input.LeftDrag(150, 108, 250, 108, 4);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 1.0f);
  // Four drag steps and the release that ends the drag, each reported.
  EXPECT_EQ(scene.form.reports.size(), 5u);
}

TEST(Slider, PressDraggedOffTheSliderKeepsTrackingIt) {
  Scene scene;
  scene.input.MoveTo(150, 108);
  scene.input.LeftDown();
  scene.input.MoveTo(20, 300);  // far off the slider: it got the press, so it keeps the events
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.0f);
  scene.input.LeftUp();
}

TEST(Slider, DisabledSliderIgnoresClicks) {
  Scene scene;
  scene.slider->Disable();
  scene.input.LeftClickAt(55, 108);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.5f);
  EXPECT_TRUE(scene.form.reports.empty());
}

TEST(Slider, BoundFloatFollowsTheHandleAndTheHandleTheFloat) {
  // 218 wide: the track is exactly 200 long, so x 50 + 9 + 50 gives position 0.25.
  Scene scene(true, 218);
  float value = 0;
  scene.slider->Bind(&value, 10.0f, 20.0f, 12.0f);
  scene.input.LeftClickAt(109, 108);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.25f);
  EXPECT_FLOAT_EQ(value, 12.5f);

  value = 15.0f;  // changed by its owner: the handle follows on the next update pass
  scene.form.Update();
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.5f);

  value = 25.0f;  // outside the range: no clamping, the handle goes past the end
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 1.5f);
  EXPECT_FLOAT_EQ(scene.slider->Value(), 25.0f);
}

TEST(Slider, WheelStepsAVerticalSliderBySixteenthsAndLeavesAHorizontalOne) {
  Scene vertical(false, 16, 200);
  float value = 0.5f;
  vertical.slider->Bind(&value, 0.0f, 1.0f, 0.5f);
  vertical.input.MoveTo(58, 200);
  vertical.input.Wheel(3);  // away from the user: towards the top
  EXPECT_FLOAT_EQ(vertical.slider->GetPosition(), 0.3125f);
  EXPECT_FLOAT_EQ(value, 0.3125f);
  EXPECT_EQ(vertical.form.reports.size(), 3u);
  vertical.input.Wheel(10);
  EXPECT_FLOAT_EQ(vertical.slider->GetPosition(), 0.0f);
  vertical.input.Wheel(-2);
  EXPECT_FLOAT_EQ(vertical.slider->GetPosition(), 0.125f);

  Scene horizontal;
  horizontal.input.MoveTo(150, 108);
  horizontal.input.Wheel(1);
  EXPECT_FLOAT_EQ(horizontal.slider->GetPosition(), 0.5f);
  EXPECT_TRUE(horizontal.form.reports.empty());

  // Consumed: a wheel event the slider took reaches no one else.
  MouseEventArgs wheel;
  wheel.x = 150;
  wheel.y = 108;
  wheel.wheel = 1;
  horizontal.slider->OnMouseWheel(wheel);
  EXPECT_TRUE(wheel.handled);
}

TEST(Slider, MenuChoicesWriteTheBoundFloatAndAlwaysReport) {
  struct Case {
    const char* item;
    float value;
    float position;
  };
  const Case cases[] = {
      {"Set Minimum", 10.0f, 0.0f},
      {"Set Default", 12.0f, 0.2f},
      {"Set Maximum", 20.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Scene scene;
    float value = 15.0f;
    scene.slider->Bind(&value, 10.0f, 20.0f, 12.0f);
    scene.slider->ChooseFromMenu(c.item);
    EXPECT_FLOAT_EQ(value, c.value) << c.item;
    EXPECT_FLOAT_EQ(scene.slider->GetPosition(), c.position) << c.item;
    EXPECT_EQ(scene.form.Names(), "Level") << c.item;
  }

  Scene unbound;
  unbound.slider->SetPosition(0.3f);
  unbound.slider->ChooseFromMenu("Set Maximum");
  EXPECT_FLOAT_EQ(unbound.slider->GetPosition(), 0.3f);
  EXPECT_EQ(unbound.form.Names(), "Level");
}

TEST(Slider, RightClickOpensTheSharedMenuForThisSliderAndReportsAtOnce) {
  Scene scene;
  float value = 15.0f;
  scene.slider->Bind(&value, 10.0f, 20.0f, 12.0f);
  Slider other(&scene.form, "Other", 300, 50, 200, 16, true);
  ASSERT_EQ(scene.slider->ContextMenu(), other.ContextMenu()) << "one menu serves every slider";
  Menu* menu = scene.slider->ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Name(), "SliderContextMenu");

  scene.input.RightClickAt(150, 108);
  ASSERT_TRUE(menu->IsOpen());
  EXPECT_EQ(menu->Target(), scene.slider.get());
  EXPECT_EQ(scene.form.Names(), "Level");  // before anything is chosen
  ASSERT_EQ(menu->Items().size(), 3u);
  EXPECT_EQ(menu->Items()[2]->Text(), "Set Maximum");
  menu->Items()[2]->Click();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FLOAT_EQ(value, 20.0f);
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 1.0f);
  EXPECT_EQ(scene.form.Names(), "Level Level");
}

TEST(Slider, RightClickIsNotConsumedWhileTheInterfaceIsInvisible) {
  Scene scene;
  Toolkit().Window.GuiAlpha = 0;
  MouseEventArgs click;
  click.x = 150;
  click.y = 108;
  scene.slider->OnRightClick(click);
  EXPECT_FALSE(click.handled);
  EXPECT_FALSE(scene.slider->ContextMenu()->IsOpen());
  EXPECT_TRUE(scene.form.reports.empty());
}

TEST(Slider, StateIsSavedWithFiveDecimalsAndLoadedWhenNumeric) {
  Scene scene;
  float value = 0;
  scene.slider->Bind(&value, 0.0f, 100.0f, 50.0f);
  value = 50.0f;
  TiXmlElement saved("Form");
  ASSERT_TRUE(scene.slider->SaveOrLoadState(true, 0, &saved));
  const TiXmlElement* element = saved.FirstChildElement("Level");
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->Attribute("Position"), "0.50000");

  struct Case {
    const char* stored;  // null: no element for the slider
    float position;
  };
  const Case cases[] = {
      {"0.25000", 0.25f},
      {"1", 1.0f},
      {"high", 0.75f},  // not a number: the position stays
      {nullptr, 0.75f},
  };
  for (const Case& c : cases) {
    scene.slider->SetPosition(0.75f);
    value = -1.0f;
    TiXmlElement state("Form");
    if (c.stored != nullptr) {
      TiXmlElement entry("Level");
      entry.SetAttribute("Position", c.stored);
      state.InsertEndChild(entry);
    }
    ASSERT_TRUE(scene.slider->SaveOrLoadState(false, 0, &state));
    EXPECT_FLOAT_EQ(scene.slider->GetPosition(), c.position) << (c.stored ? c.stored : "none");
    // Found or not, the bound value is written from the position.
    EXPECT_FLOAT_EQ(value, c.position * 100.0f) << (c.stored ? c.stored : "none");
  }
  EXPECT_FALSE(scene.slider->SaveOrLoadState(true, 0, nullptr));
  EXPECT_FALSE(scene.slider->SaveOrLoadState(false, 0, nullptr));
}

// A slider bound with its minimum equal to its maximum used to divide by zero: the position became
// NaN and went into the handle's place and the saved state. Now the position stays where it was.
TEST(Slider, EqualMinimumAndMaximumNeverMakeTheStateNaN) {
  Scene scene;
  float value = 3.0f;
  scene.slider->Bind(&value, 3.0f, 3.0f, 3.0f);
  scene.form.Update();
  EXPECT_FLOAT_EQ(scene.slider->GetPosition(), 0.5f);
  scene.input.LeftClickAt(245, 108);
  EXPECT_FLOAT_EQ(value, 3.0f);
  TiXmlElement saved("Form");
  ASSERT_TRUE(scene.slider->SaveOrLoadState(true, 0, &saved));
  EXPECT_STREQ(saved.FirstChildElement("Level")->Attribute("Position"), "1.00000");
}

TEST(Slider, ASliderNoLongerThanItsCapsGivesAnEndPosition) {
  for (int width : {0, 9, 18}) {
    for (double x : {0.0, 9.0, 18.0}) {
      const float position = Slider::PositionFromPointer(x, 0, width, 18);
      EXPECT_TRUE(position == 0.0f || position == 1.0f) << "width " << width << " x " << x;
    }
  }
}

TEST(Slider, MeasuresComeFromThePictures) {
  Slider horizontal(nullptr, "h", 0, 0, 100, 16, true);
  EXPECT_EQ(horizontal.MinimumWidth(), 2 * 18 + 4);
  EXPECT_EQ(horizontal.WidthAtLeast(300), 300);
  EXPECT_EQ(horizontal.MinimumHeight(), 16);
  EXPECT_EQ(horizontal.HeightAtLeast(300), 16);
  IncrementalSlider vertical(nullptr, "v", 0, 0, 16, 100, false);
  EXPECT_EQ(vertical.MinimumWidth(), 16);
  EXPECT_EQ(vertical.WidthAtLeast(300), 16);
  EXPECT_EQ(vertical.MinimumHeight(), 2 * 18 + 4);
  EXPECT_EQ(vertical.HeightAtLeast(300), 300);
}

TEST(Slider, HandleCentreFollowsThePosition) {
  Slider slider(nullptr, "h", 0, 0, 200, 16, true);
  struct Case {
    float position;
    int centre;
  };
  const Case cases[] = {{0.0f, 11}, {0.5f, 91 + 11}, {1.0f, 182 + 11}, {1.5f, 273 + 11}};
  for (const Case& c : cases) {
    slider.SetPosition(c.position);
    EXPECT_EQ(slider.HandleCentre(), c.centre) << c.position;
  }
}

}  // namespace

}  // namespace slider_test

// The main control panel without a window: its sliders and toggles bound to the scene's current
// view settings (renewed every update), the linked stretches, the rotation, the enabled states and
// label colours that follow the views, the toggles that open and close their forms, the two
// context menus, the colours edited live, the caption with the pointer's position, and the panel
// hiding itself without a body area. Window 800 x 600; DefaultFont DejaVu Sans Mono.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SliceDrawing.h"
#include "gui/CheckBox.h"
#include "gui/ColorForm.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "tools/OpacityForm.h"
#include "tools/SceneWithSettings.h"

namespace opacity_form_test {

namespace {

// Drives the control panel against a scene whose settings record the tests read and change
// directly, with seven hidden partner forms standing in for the tools it opens. OnUpdate is the
// centre: it binds the controls to the current record, enables or greys them, and makes toggles
// and modes follow the forms. Bound controls then write to the record at once, while linked
// stretches and the rotation pass through OnChildActivated. Menu items act on the scene's settings
// by name and need no update first. Most tests therefore call OnUpdate before they touch a
// control.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The label colours of a view that is switched on and of one that is switched off.
constexpr ColorRGBA kGreen{0, 255, 0, 255};
constexpr ColorRGBA kGrey{128, 128, 128, 255};

// The member order matters: the fonts exist before any form is laid out with them, and the panel,
// declared last, is destroyed first, while the scene and the partner forms it points to are still
// alive.
class OpacityFormTest : public testing::Test {
 protected:
  OpacityFormTest() {
    // Without an open body area the panel would hide itself in its first update and bind nothing.
    scene_.OpenAreaWithoutSlices();
    panel_.SetScene(&scene_);
    // The partners are passed by position, so this order has to match the fields of the partner
    // record.
    panel_.SetPartners({&areaOfInterest_, &preview_, &drawTools_, &displacement_, &threeDView_,
                        &keyAlign_, &lighting_});
  }

  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  SceneWithSettings scene_;
  // The partner forms, hidden as every form starts.
  Form areaOfInterest_{&root_, "AreaOfInterestForm", 0, 0, 100, 25, false};
  Form preview_{&root_, "AreaOfInterestPreviewForm", 0, 0, 128, 100, false};
  Form drawTools_{&root_, "DrawToolsForm", 0, 0, 100, 100, true};
  Form displacement_{&root_, "DisplacementForm", 0, 0, 100, 100, true};
  Form threeDView_{&root_, "BodyAreaTextureForm", 0, 0, 100, 100, true};
  Form keyAlign_{&root_, "KeyAlignForm", 0, 0, 100, 100, true};
  Form lighting_{&root_, "LightingForm", 0, 0, 100, 100, true};
  // The top and left given here are not where the panel ends up: docking moves it to the bottom
  // centre.
  OpacityForm panel_{&root_, "OpacityForm", kHeight - 215, 0, 400, 200};
};

TEST_F(OpacityFormTest, ThePanelStandsDockedAtTheBottomCentreWithLinkedUnderItsLabel) {
  EXPECT_EQ(panel_.Text(), "Controls");
  EXPECT_EQ(panel_.DockSideValue(), kDockBottom);
  EXPECT_GE(panel_.GetWidth(), 400);
  // Tied to the panel's actual height, not to the 200 it was made with, because the layout may
  // change the size.
  EXPECT_EQ(panel_.GetTop(), kHeight - panel_.GetHeight());
  EXPECT_EQ(panel_.GetLeft(), (kWidth - panel_.GetWidth()) / 2);
  Label& label = panel_.LinkedLabel();
  CheckBox& box = panel_.LinkedBox();
  // The box is centred under the label with whole-number halves: a label at 100 that is 40 wide
  // and a box 16 wide give 100 + 20 - 8 = 112.
  EXPECT_EQ(box.GetLeft(), label.GetLeft() + label.GetWidth() / 2 - box.GetWidth() / 2);
  EXPECT_GT(box.GetTop(), label.GetTop());
  // The rows stand one below the other inside the panel: fades, toggles, stretches, five sliders.
  const std::vector<Slider*> order = {&panel_.LeftSlider(),
                                      &panel_.LeftScanSlider(),
                                      &panel_.HorizontalSlider(),
                                      &panel_.RotationSlider(),
                                      &panel_.CenterDistanceSlider(),
                                      &panel_.RollSlider(),
                                      &panel_.Opacity3DBezierSlider(),
                                      &panel_.Opacity3DScanSlider()};
  // Starts at 1 because each slider is compared with the one before it; strictly greater means
  // that no two of them share a row.
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_GT(order[i]->GetTop(), order[i - 1]->GetTop()) << order[i]->Name();
  // The toggles have no slider of their own in the list, so their row is placed by its neighbours:
  // below the fades and above the stretches.
  EXPECT_GT(panel_.Button2D().GetTop(), panel_.LeftScanSlider().GetTop());
  EXPECT_LT(panel_.Button2D().GetTop(), panel_.HorizontalSlider().GetTop());
  EXPECT_LE(panel_.Opacity3DScanSlider().GetTop() + panel_.Opacity3DScanSlider().GetHeight(),
            panel_.GetHeight());
  EXPECT_LE(panel_.RightSlider().GetLeft() + panel_.RightSlider().GetWidth(), panel_.GetWidth());
}

TEST_F(OpacityFormTest, EverySliderIsBoundToItsSettingWithItsRangeAndDefault) {
  // The reference and the field addresses below stay valid because this test never renews the
  // settings record.
  CurrentDrawSettings& s = scene_.Settings();
  panel_.OnUpdate();
  const struct {
    Slider& slider;
    float* field;
    float minimum, maximum, defaultValue;
  } cases[] = {
      {panel_.LeftSlider(), &s.Opacity2DBezierLeft, 0, 1, 0.5f},
      {panel_.LeftScanSlider(), &s.Opacity2DScanLeft, 0, 1, 1},
      {panel_.RightSlider(), &s.Opacity2DBezierRight, 0, 1, 0.5f},
      {panel_.RightScanSlider(), &s.Opacity2DScanRight, 0, 1, 1},
      {panel_.HorizontalSlider(), &s.Zoom2DHorizontalStretch, 0, 1, 0.5f},
      {panel_.VerticalSlider(), &s.Zoom2DVerticalStretch, 0, 1, 0.5f},
      {panel_.CenterDistanceSlider(), &s.TranslateZ3D, 0.25f, 4, 1},
      {panel_.RollSlider(), &s.Rotate3DRoll, -180, 180, 0},
      {panel_.Opacity3DBezierSlider(), &s.Opacity3DBezier, 0, 1, 0.75f},
      {panel_.Opacity3DScanSlider(), &s.Opacity3DScan, 0, 1, 0.04f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider.Name());
    // Compares addresses, so a slider bound to a copy or to the neighbouring field would fail even
    // if the values were equal.
    EXPECT_EQ(c.slider.BoundValue(), c.field);
    EXPECT_FLOAT_EQ(c.slider.Minimum(), c.minimum);
    EXPECT_FLOAT_EQ(c.slider.Maximum(), c.maximum);
    EXPECT_FLOAT_EQ(c.slider.Default(), c.defaultValue);
    c.slider.SetPosition(0.25f);
    // A bound slider writes its field without OnChildActivated. A quarter of the way, the distance
    // is 0.25 + 0.25 x 3.75 = 1.1875 and the roll is -180 + 90 = -90.
    EXPECT_FLOAT_EQ(*c.field, c.minimum + 0.25f * (c.maximum - c.minimum));
    c.slider.ChooseFromMenu("Set Default");
    EXPECT_FLOAT_EQ(*c.field, c.defaultValue);
  }
  // A value changed elsewhere moves the handle in the next update.
  s.Opacity3DScan = 0.5f;
  // 2.125 is the middle of the distance range, 0.25 + 0.5 x 3.75, so the handle is expected at
  // 0.5.
  s.TranslateZ3D = 2.125f;
  panel_.OnUpdate();
  EXPECT_FLOAT_EQ(panel_.Opacity3DScanSlider().GetPosition(), 0.5f);
  EXPECT_FLOAT_EQ(panel_.CenterDistanceSlider().GetPosition(), 0.5f);
}

// After a view reset of a large body area the distance limits change: the slider's ends follow.
TEST_F(OpacityFormTest, TheDistanceSliderFollowsTheSettingsLimits) {
  panel_.OnUpdate();
  scene_.Settings().TranslateZ3DMin = 10;
  scene_.Settings().TranslateZ3DMax = 80;
  // The first update bound the slider with the default limits; this second one has to renew its
  // ends although the record is still the same.
  panel_.OnUpdate();
  EXPECT_FLOAT_EQ(panel_.CenterDistanceSlider().Minimum(), 10);
  EXPECT_FLOAT_EQ(panel_.CenterDistanceSlider().Maximum(), 80);
  // The far end now stands for 80; with stale limits the slider would write 4.
  panel_.CenterDistanceSlider().SetPosition(1);
  EXPECT_FLOAT_EQ(scene_.Settings().TranslateZ3D, 80);
}

// Opening another body area gives the scene a new settings record: the next update binds every
// control to it, and until then the old record stays alive for them.
TEST_F(OpacityFormTest, TheBindingsFollowANewSettingsRecord) {
  panel_.OnUpdate();
  // The base class's Settings is named explicitly because it returns the shared pointer, while the
  // fixture scene's own gives a reference. Holding the pointer also keeps the old record readable
  // for the checks below.
  const std::shared_ptr<CurrentDrawSettings> old = scene_.Scene::Settings();
  scene_.RenewSettings();
  panel_.LeftSlider().SetPosition(0.125f);  // still the old record
  EXPECT_FLOAT_EQ(old->Opacity2DBezierLeft, 0.125f);
  // The new record still has its default, so the write above went to the old record alone.
  EXPECT_FLOAT_EQ(scene_.Settings().Opacity2DBezierLeft, 0.5f);
  panel_.OnUpdate();
  panel_.LeftSlider().SetPosition(0.75f);
  // The toggle and the check box are clicked as well, since they have bindings of their own that
  // must move to the new record.
  panel_.Button3D().Click();
  panel_.LinkedBox().Click();
  EXPECT_FLOAT_EQ(scene_.Settings().Opacity2DBezierLeft, 0.75f);
  EXPECT_TRUE(scene_.Settings().Enabled3D);
  EXPECT_TRUE(scene_.Settings().Zoom2DLinked);
  EXPECT_FALSE(old->Enabled3D);
}

TEST_F(OpacityFormTest, NothingIsBoundBeforeTheKeyAlignmentFormExists) {
  // The same partners as in the fixture except for a null key-alignment form, which is enough to
  // make the update leave the bindings alone.
  panel_.SetPartners({&areaOfInterest_, &preview_, &drawTools_, &displacement_, &threeDView_,
                      nullptr, &lighting_});
  // With the 2D view off, a normal update would disable the left slider, so finding it enabled
  // shows that this step was skipped too.
  scene_.Settings().Enabled2D = false;
  panel_.OnUpdate();
  EXPECT_EQ(panel_.LeftSlider().BoundValue(), nullptr);
  EXPECT_FALSE(panel_.LeftSlider().IsDisabled());
  panel_.Button2D().Click();  // its own flag, not the settings
  EXPECT_FALSE(scene_.Settings().Enabled2D);
}

TEST_F(OpacityFormTest, LinkedStretchesDragEachOtherAlong) {
  CurrentDrawSettings& s = scene_.Settings();
  panel_.OnUpdate();
  panel_.LinkedBox().Click();
  ASSERT_TRUE(s.Zoom2DLinked);
  // SetPosition changes the horizontal field alone; it is OnChildActivated that copies the value
  // to the vertical one.
  panel_.HorizontalSlider().SetPosition(0.8f);
  panel_.OnChildActivated(&panel_.HorizontalSlider());
  EXPECT_FLOAT_EQ(s.Zoom2DHorizontalStretch, 0.8f);
  EXPECT_FLOAT_EQ(s.Zoom2DVerticalStretch, 0.8f);
  // The other direction is checked with a new value, since 0.8 is already in both fields.
  panel_.VerticalSlider().SetPosition(0.3f);
  panel_.OnChildActivated(&panel_.VerticalSlider());
  EXPECT_FLOAT_EQ(s.Zoom2DHorizontalStretch, 0.3f);

  // Unlinking leaves both stretches at 0.3, so a later horizontal change to 0.6 must not touch the
  // vertical value.
  panel_.LinkedBox().Click();
  ASSERT_FALSE(s.Zoom2DLinked);
  panel_.HorizontalSlider().SetPosition(0.6f);
  panel_.OnChildActivated(&panel_.HorizontalSlider());
  EXPECT_FLOAT_EQ(s.Zoom2DHorizontalStretch, 0.6f);
  EXPECT_FLOAT_EQ(s.Zoom2DVerticalStretch, 0.3f);
}

// The rotation is the panel's own value: written to the settings when its slider changes, never
// read back from them.
TEST_F(OpacityFormTest, TheRotationSliderWritesTheTwoDimensionalRotation) {
  panel_.OnUpdate();
  EXPECT_FLOAT_EQ(panel_.RotationSlider().GetPosition(), 0.5f);
  panel_.RotationSlider().SetPosition(0.75f);
  panel_.OnChildActivated(&panel_.RotationSlider());
  // The slider spans a full turn around zero in the middle, so 0.75 is (0.75 - 0.5) x 360 = 90
  // degrees.
  EXPECT_FLOAT_EQ(panel_.RotationDegrees(), 90);
  EXPECT_DOUBLE_EQ(scene_.Settings().Rotate2DDegrees, 90);
  // If the panel read the settings back, -45 degrees would move the handle to 0.375 in the next
  // update.
  scene_.Settings().Rotate2DDegrees = -45;
  panel_.OnUpdate();
  EXPECT_FLOAT_EQ(panel_.RotationSlider().GetPosition(), 0.75f);
  // The menu choice reaches the settings without a separate OnChildActivated, and it overwrites
  // the -45 set from outside.
  panel_.RotationSlider().ChooseFromMenu("Set Default");
  EXPECT_DOUBLE_EQ(scene_.Settings().Rotate2DDegrees, 0);
}

TEST_F(OpacityFormTest, TheControlsFollowTheViewsInTheNextFrame) {
  // Controls that work on the 2D view alone; the next two lists hold those of the 3D view and
  // those that stay enabled whichever views are on.
  const std::vector<Control*> twoD = {
      &panel_.ButtonAOI(),       &panel_.ButtonDraw(),       &panel_.ButtonProne(),
      &panel_.LeftSlider(),      &panel_.RightSlider(),      &panel_.LeftScanSlider(),
      &panel_.RightScanSlider(), &panel_.HorizontalSlider(), &panel_.VerticalSlider(),
      &panel_.LinkedBox(),       &panel_.RotationSlider()};
  const std::vector<Control*> threeD = {&panel_.Opacity3DBezierSlider(),
                                        &panel_.Opacity3DScanSlider()};
  const std::vector<Control*> always = {&panel_.ButtonWireframe(),      &panel_.ButtonDrill(),
                                        &panel_.ButtonProximity(),      &panel_.ButtonDeform(),
                                        &panel_.CenterDistanceSlider(), &panel_.RollSlider()};
  const std::vector<std::string> twoDLabels = {"2D Rotate",     "2D Right Half", "2D Left Half",
                                               "2D Horizontal", "Link",          "2D Vertical"};
  const std::vector<std::string> threeDLabels = {"3D Brightness", "3D Scans"};
  // Finds a label by its text. A missing one is reported as a non-fatal failure, and an all-zero
  // colour is returned so that the comparisons can go on.
  const auto labelColor = [&](const std::string& text) {
    for (Label* label : panel_.Labels())
      if (label->Text() == text) return label->TextColor();
    ADD_FAILURE() << "no label " << text;
    return ColorRGBA{};
  };
  const struct {
    // Neighbouring cases differ in one flag, so each step shows which controls follow that view
    // and not the other.
    bool enabled2D, enabled3D;
  } cases[] = {{true, false}, {false, false}, {false, true}, {true, true}};
  // Binds the two view toggles, without which the clicks in the loop would not reach the settings.
  panel_.OnUpdate();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled2D) + " " + std::to_string(c.enabled3D));
    // The toggles change the views, as a user's clicks do.
    if (scene_.Settings().Enabled2D != c.enabled2D) panel_.Button2D().Click();
    // A click inverts the flag, so it is made only when the current state differs from the wanted
    // one.
    if (scene_.Settings().Enabled3D != c.enabled3D) panel_.Button3D().Click();
    ASSERT_EQ(scene_.Settings().Enabled2D, c.enabled2D);
    ASSERT_EQ(scene_.Settings().Enabled3D, c.enabled3D);
    // Shown in each round, so that finding the form hidden afterwards is the work of the update
    // and not left over from an earlier case.
    threeDView_.Show();
    panel_.OnUpdate();
    for (Control* control : twoD) EXPECT_EQ(control->IsDisabled(), !c.enabled2D) << control->Name();
    for (Control* control : threeD)
      EXPECT_EQ(control->IsDisabled(), !c.enabled3D) << control->Name();
    // Distance and roll belong here too: they stay usable even in the case with both views off.
    for (Control* control : always) EXPECT_FALSE(control->IsDisabled()) << control->Name();
    for (const std::string& text : twoDLabels)
      EXPECT_EQ(labelColor(text), c.enabled2D ? kGreen : kGrey) << text;
    for (const std::string& text : threeDLabels)
      EXPECT_EQ(labelColor(text), c.enabled3D ? kGreen : kGrey) << text;
    EXPECT_EQ(labelColor("3D Distance"), (ColorRGBA{255, 255, 255, 255}));
    EXPECT_EQ(threeDView_.IsHidden(), !c.enabled3D) << "the 3D view form goes with the 3D view";
  }
  // While the key-alignment form is shown, the views cannot be switched.
  keyAlign_.Show();
  // The lock is worked out anew in each update, so showing or hiding the form has no effect on the
  // toggles until one runs.
  panel_.OnUpdate();
  EXPECT_TRUE(panel_.Button2D().IsDisabled());
  EXPECT_TRUE(panel_.Button3D().IsDisabled());
  keyAlign_.Hide();
  panel_.OnUpdate();
  EXPECT_FALSE(panel_.Button2D().IsDisabled());
}

TEST_F(OpacityFormTest, TheWireAndProneTogglesSwitchTheirSettings) {
  panel_.OnUpdate();
  // The count is global and may already have been raised by earlier tests, so the difference is
  // compared and not the value.
  const int32_t displayChanges = ObjectStateRegistry::DisplayChangeCount();
  panel_.ButtonWireframe().Click();
  EXPECT_TRUE(scene_.Settings().DrawWireframe);
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), displayChanges + 1)
      << "the slices are drawn anew";
  panel_.ButtonProne().Click();
  EXPECT_TRUE(scene_.Settings().DrawProne);
  // Changed behind the toggle's back and read without an update, so a toggle holding its own copy
  // would still be checked.
  scene_.Settings().DrawWireframe = false;
  EXPECT_FALSE(panel_.ButtonWireframe().IsChecked()) << "bound, not a copy";
}

TEST_F(OpacityFormTest, VexaOpensTheAreaOfInterestToolAndPutsTheOtherToolsAway) {
  panel_.OnUpdate();
  // Two other tools are opened first, so the click has something to put away.
  drawTools_.Show();
  displacement_.Show();
  panel_.ButtonAOI().Click();
  EXPECT_FALSE(areaOfInterest_.IsHidden());
  EXPECT_FALSE(preview_.IsHidden());
  EXPECT_TRUE(drawTools_.IsHidden());
  EXPECT_TRUE(displacement_.IsHidden());
  // Besides showing the two forms, the click switches the scene into its area-of-interest mode;
  // the second click has to undo all three.
  EXPECT_TRUE(scene_.Settings().AreaOfInterestMode);

  panel_.ButtonAOI().Click();
  EXPECT_TRUE(areaOfInterest_.IsHidden());
  EXPECT_TRUE(preview_.IsHidden());
  EXPECT_FALSE(scene_.Settings().AreaOfInterestMode);

  // The toggle follows the form, whoever shows or hides it; a hidden form ends its drawing.
  areaOfInterest_.Show();
  panel_.OnUpdate();
  EXPECT_TRUE(panel_.ButtonAOI().IsChecked());
  areaOfInterest_.Hide();
  // A mode left on while its form is hidden is an inconsistent state that the update must correct.
  scene_.Settings().AreaOfInterestMode = true;
  panel_.OnUpdate();
  EXPECT_FALSE(panel_.ButtonAOI().IsChecked());
  EXPECT_FALSE(scene_.Settings().AreaOfInterestMode);
}

TEST_F(OpacityFormTest, ToolTogglesShowTheirFormsWhileCheckedAndKeepTheirOwnState) {
  const struct {
    // References to the real toggles, so the clicks in the loop act on the panel itself.
    PictureToggleButton& toggle;
    Form* form;  // none: no such tool
  } cases[] = {{panel_.ButtonDraw(), &drawTools_},
               {panel_.ButtonDeform(), &displacement_},
               {panel_.ButtonDrill(), nullptr},
               {panel_.ButtonProximity(), nullptr}};
  panel_.OnUpdate();
  // A copy by value, since a reference would change along with the settings and the comparison at
  // the end would prove nothing.
  const CurrentDrawSettings before = scene_.Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toggle.Name());
    c.toggle.Click();
    EXPECT_TRUE(c.toggle.IsChecked());
    if (c.form != nullptr) {
      EXPECT_FALSE(c.form->IsHidden());
    }
    // Unlike the area-of-interest toggle, these are not recomputed from their forms, so an update
    // must not clear them.
    panel_.OnUpdate();
    EXPECT_TRUE(c.toggle.IsChecked()) << "the update leaves it";
    c.toggle.Click();
    EXPECT_FALSE(c.toggle.IsChecked());
    if (c.form != nullptr) {
      EXPECT_TRUE(c.form->IsHidden());
    }
  }
  // The view and the freehand flag are compared because opening a tool must not switch either of
  // them by itself.
  EXPECT_EQ(scene_.Settings().Enabled2D, before.Enabled2D);
  EXPECT_EQ(scene_.Settings().FreehandMode, before.FreehandMode);
  EXPECT_TRUE(areaOfInterest_.IsHidden());

  // Freehand drawing ends with the draw tools form.
  scene_.Settings().FreehandMode = true;
  drawTools_.Show();
  panel_.OnUpdate();
  // The update ends the mode only when the form is hidden; while the draw tools are open it has to
  // survive.
  EXPECT_TRUE(scene_.Settings().FreehandMode);
  drawTools_.Hide();
  panel_.OnUpdate();
  EXPECT_FALSE(scene_.Settings().FreehandMode);
}

TEST_F(OpacityFormTest, TheContextMenusHoldTheDisplaySwitches) {
  // Collects the captions in menu order, so the comparisons below fix the order of the items as
  // well as their names.
  const auto texts = [](Menu& menu) {
    std::vector<std::string> items;
    for (const Menu* item : menu.Items()) items.push_back(item->Text());
    return items;
  };
  EXPECT_EQ(panel_.Button2D().ContextMenu(), &panel_.Menu2D());
  EXPECT_EQ(panel_.Button3D().ContextMenu(), &panel_.Menu3D());
  EXPECT_EQ(texts(panel_.Menu2D()),
            (std::vector<std::string>{"Name Toggle", "Crosshair Toggle", "Change Crosshair Color",
                                      "Coordinates Toggle", "Reset View"}));
  EXPECT_EQ(
      texts(panel_.Menu3D()),
      (std::vector<std::string>{"Outline Toggle", "Change Outline Color", "Crosshair Toggle",
                                "Change Crosshair Color", "Bounding Box Toggle",
                                "Clamp Rotation Toggle", "Free Look Toggle", "3D Window Toggle",
                                "Spin Toggle", "Lighting Configuration", "Reset View"}));

  const struct {
    const char* item;
    // A pointer to a member lets one loop test six different flags of the same record.
    bool CurrentDrawSettings::*flag;
  } inverting[] = {{"Name Toggle", &CurrentDrawSettings::DrawName},
                   {"Crosshair Toggle", &CurrentDrawSettings::DrawCrosshairs},
                   {"Coordinates Toggle", &CurrentDrawSettings::DrawCoordinates},
                   {"Outline Toggle", &CurrentDrawSettings::DrawOutlines},
                   {"Clamp Rotation Toggle", &CurrentDrawSettings::ClampRotate3DVerticalDegrees},
                   {"Spin Toggle", &CurrentDrawSettings::EnabledSpin}};
  CurrentDrawSettings& s = scene_.Settings();
  for (const auto& c : inverting) {
    const bool before = s.*c.flag;
    // The item is chosen by its text, so renaming a menu entry means changing its handling too. No
    // update has run here: the items reach the settings without the bindings.
    panel_.OnMenuItem(c.item, nullptr);
    EXPECT_EQ(s.*c.flag, !before) << c.item;
    // The second use has to restore the first value, which rules out an item that merely sets its
    // flag.
    panel_.OnMenuItem(c.item, nullptr);
    EXPECT_EQ(s.*c.flag, before) << c.item;
  }
}

TEST_F(OpacityFormTest, TheThreeDimensionalMenuItems) {
  CurrentDrawSettings& s = scene_.Settings();
  // "3D Window Toggle" with the form hidden turns the 3D view on and shows the form; a second use
  // hides the form and leaves the 3D view on.
  ASSERT_FALSE(s.Enabled3D);
  panel_.OnMenuItem("3D Window Toggle", nullptr);
  EXPECT_TRUE(s.Enabled3D);
  EXPECT_FALSE(threeDView_.IsHidden());
  // The 3D view is on by now, so what this use decides by is whether the form is visible.
  panel_.OnMenuItem("3D Window Toggle", nullptr);
  EXPECT_TRUE(s.Enabled3D);
  EXPECT_TRUE(threeDView_.IsHidden());

  // The bounding box turns the 3D view on only while its form is hidden.
  s.Enabled3D = false;
  panel_.OnMenuItem("Bounding Box Toggle", nullptr);
  EXPECT_TRUE(s.ShowBoundingBox);
  EXPECT_TRUE(s.Enabled3D);
  s.Enabled3D = false;
  threeDView_.Show();
  panel_.OnMenuItem("Bounding Box Toggle", nullptr);
  EXPECT_FALSE(s.ShowBoundingBox);
  EXPECT_FALSE(s.Enabled3D);

  // A roll that is not zero, so that its reset on entering free look can be seen.
  s.Rotate3DRoll = 33;
  panel_.OnMenuItem("Free Look Toggle", nullptr);
  EXPECT_EQ(s.Rotate3DRoll, 0);
  EXPECT_TRUE(scene_.SceneCameraRecord().free_mode);
  EXPECT_EQ(Toolkit().KeyboardFocus, &scene_) << "the held keys fly the camera";
  panel_.OnMenuItem("Free Look Toggle", nullptr);
  EXPECT_FALSE(scene_.SceneCameraRecord().free_mode);

  panel_.OnMenuItem("Lighting Configuration", nullptr);
  EXPECT_FALSE(lighting_.IsHidden());
  // The front of the child list is the topmost form, so the lighting form opens above the others.
  EXPECT_EQ(root_.Children().front(), &lighting_);
}

TEST_F(OpacityFormTest, TheColourItemsEditTheSceneColoursLive) {
  // The picker is local while the pointer to it is global, so the pointer has to be cleared again
  // before the test returns.
  ColorForm picker(&root_, "ColorForm", 250, 250, 350, 250);
  TheColorForm() = &picker;
  // Copies of the global scene colours, taken to put them back at the end.
  const Rgba crosshair = CursorCrosshairColor();
  const Rgba outline = OutlineColor();
  const struct {
    const char* item;
    // A reference, so each check reads the scene's live colour; the value to return to is copied
    // separately at the start of the loop.
    Rgba& color;
  } cases[] = {{"Change Crosshair Color", CursorCrosshairColor()},
               {"Change Outline Color", OutlineColor()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const Rgba first = c.color;
    panel_.OnMenuItem(c.item, nullptr);
    EXPECT_FALSE(picker.IsHidden());
    picker.ApplyColor({10, 20, 30, 255});
    // The picker edits a colour of the toolkit's type; the panel's update carries it into the
    // scene's own colour, so nothing is checked before it.
    panel_.OnUpdate();
    EXPECT_EQ(c.color, (Rgba{10, 20, 30, 255}));
    picker.OnChildActivated(picker.CloseBox());  // closing without saving puts the first back
    panel_.OnUpdate();
    EXPECT_EQ(c.color, first);
  }
  // Once the picker edits something else, the scene's colours stay as they are.
  panel_.OnMenuItem("Change Crosshair Color", nullptr);
  ColorRGBA other;
  // The picker now points at another colour, and the panel has to notice this, or its update would
  // paint the crosshair red.
  picker.Open(&other, nullptr, nullptr);
  picker.ApplyColor({200, 0, 0, 255});
  panel_.OnUpdate();
  EXPECT_EQ(CursorCrosshairColor(), crosshair);
  TheColorForm() = nullptr;
  // The checks above are non-fatal, so this restoring is reached even when one of them fails.
  CursorCrosshairColor() = crosshair;
  OutlineColor() = outline;
}

TEST_F(OpacityFormTest, TheCaptionShowsThePointersScenePositionWhileCoordinatesAreOn) {
  // Opens the area again mainly to get a reference to it, through which the pointer's position can
  // be set.
  BodyArea& area = scene_.OpenAreaWithoutSlices();
  area.HoverPoint[0] = 1.5;
  area.HoverPoint[1] = -2;
  area.HoverPoint[2] = 123.456789;
  panel_.OnUpdate();
  // A hover point alone does not change the caption; the coordinates flag has to be on as well.
  EXPECT_EQ(panel_.Text(), "Controls");
  panel_.OnMenuItem("Coordinates Toggle", nullptr);
  panel_.OnUpdate();
  // Five decimals are always written, so 1.5 is padded to 1.50000 and 123.456789 is rounded up to
  // 123.45679.
  EXPECT_EQ(panel_.Text(), "Controls - (1.50000, -2.00000, 123.45679)");
  panel_.OnMenuItem("Coordinates Toggle", nullptr);
  panel_.OnUpdate();
  EXPECT_EQ(panel_.Text(), "Controls");
}

TEST_F(OpacityFormTest, WithoutABodyAreaThePanelHidesItselfAndItsActionsChangeNothing) {
  SceneWithSettings empty;  // a scene without an open area
  panel_.SetScene(&empty);
  // Shown first, because a form that starts hidden would pass the next check without the update
  // doing anything.
  panel_.Show();
  panel_.OnUpdate();
  EXPECT_TRUE(panel_.IsHidden());
  EXPECT_EQ(panel_.LeftSlider().BoundValue(), nullptr);

  // A null scene is a further case beyond a scene without an area: the calls below must return
  // without touching settings.
  panel_.SetScene(nullptr);
  panel_.OnMenuItem("Name Toggle", nullptr);
  panel_.OnMenuItem("3D Window Toggle", nullptr);
  panel_.OnMenuItem("Free Look Toggle", nullptr);
  panel_.OnMenuItem("Reset View", nullptr);
  EXPECT_TRUE(threeDView_.IsHidden());
  // Called directly because the rotation goes to the settings through this path, which has none to
  // write to here.
  panel_.OnChildActivated(&panel_.RotationSlider());
  panel_.ButtonAOI().Click();  // the form still opens; the set-up needs the scene
  EXPECT_FALSE(areaOfInterest_.IsHidden());
  EXPECT_TRUE(preview_.IsHidden());
  // An update without a scene must also get through, even with the area-of-interest form open.
  panel_.OnUpdate();
  // The panel outlives the local scene, so it must not point to that scene when the test ends; it
  // gets the fixture's scene back.
  panel_.SetScene(&scene_);
}

}  // namespace

}  // namespace opacity_form_test

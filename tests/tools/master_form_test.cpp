// The master form in the document, as start-up makes it (window 1280 x 1024, mono font): its
// controls and layout, the names it loads, the Home and Quit questions answered by the document,
// the network panel, the configuration form, the opacity and eye-separation sliders, the
// background colour and its XML state.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "atlas/StructureNames.h"
#include "atlasgen/AtlasWriter.h"
#include "core/BackgroundColor.h"
#include "gui/Button.h"
#include "gui/ColorExample.h"
#include "gui/Menu.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/ToggleButton.h"
#include "gui/ToolkitContext.h"
#include "tools/SearchBox.h"
#include "tools/SearchForm.h"
#include "viewer/shell/DocumentFixture.h"

namespace {

// Drives the master form inside a fully started document and checks what it leaves in shared
// state: the structure-name table, the program options, the window's opacity and eye separation,
// and the background colour. A test first calls StartAndAccept, which makes the forms, and then
// reaches the form through Master(). Clicks and menu choices take effect at once, while state
// changed elsewhere reaches the controls in OnUpdate. Whatever the start reads, such as the names
// file or the autocomplete option, has to be in place before StartAndAccept.
class MasterFormTest : public DocumentFixture {
 protected:
  // These values are global and outlive the test, so they are put back here; otherwise a loaded
  // name table or a lowered opacity would leak into the next test.
  ~MasterFormTest() override {
    StructureNames() = StructureNameTable{};
    TheProgramOptions().NoAutocomplete = false;
    TheBackgroundColor() = BackgroundColor{};
    Toolkit().Window.GuiAlpha = 255;
    Toolkit().Window.EyeSeparation = 0;
  }
  // A structure-name table of two structures under the base folder.
  void WriteNames() {
    std::vector<uint8_t> body;
    // The last value, 2, equals the number of entries the loop below writes; a further structure
    // needs both changed.
    for (int32_t value : {0, 0, 2}) atlasgen::PutInt32(body, value);
    for (const auto& [uid, name] :
         {std::pair<int32_t, std::string>{7001, "Liver"}, {7002, "Spleen"}}) {
      atlasgen::PutInt32(body, uid);
      body.push_back(1);
      atlasgen::PutString(body, name);
      // The search name differs from the display name on purpose, so a lookup that returned the
      // wrong one of the two would be noticed.
      atlasgen::PutString(body, "search " + name);
      atlasgen::PutInt32(body, 0);
    }
    atlasgen::WriteTable(base / "Viewer/Zodu/snames2.tss", body);
  }
  // Dereferences the form pointer unchecked, so it may be called only after StartAndAccept.
  SearchForm& Master() { return *TheDocumentForms().search; }
  // Looks at direct children only and gives nullptr for a missing name, which lets a test also
  // assert that a control is absent.
  Control* Child(const std::string& name) {
    for (Control* child : Master().Children())
      if (child->Name() == name) return child;
    return nullptr;
  }
  // Returns with the click, so the loop does not go on over a child list that the click may have
  // changed. A missing name is a non-fatal failure and the test runs on.
  static void Press(Control* form, const std::string& name) {
    for (Control* child : form->Children())
      if (child->Name() == name) return child->Click();
    ADD_FAILURE() << "no " << name;
  }
};

TEST_F(MasterFormTest, CarriesItsControlsAcrossTheTopOfTheWindow) {
  StartAndAccept();
  SearchForm& master = Master();
  EXPECT_FALSE(master.IsHidden());
  EXPECT_EQ(master.Text(), "Search");
  for (const char* name :
       {"SearchLabel", "Searchbox", "GoButton", "ResetButton", "OnTop", "Home", "NetworkButton",
        "ScreenshotScreenshotButton", "QuitButton", "TransparencySlider", "BackgroundColor"})
    EXPECT_NE(Child(name), nullptr) << name;
  // The controls still exist outside the layout: the slider test below reaches the stereo slider
  // and the recenter button through their accessors.
  for (const char* name : {"StereoReverseEyesToggle", "ButtonRecenterStereo", "StereoSlider"})
    EXPECT_EQ(Child(name), nullptr) << name << " is laid out in stereo modes only";
  EXPECT_EQ(master.GetWidth(), kWidth);
  EXPECT_EQ(master.QuitButton().Right(), kWidth - 7) << "the buttons end at the right margin";
  EXPECT_LT(master.OnTopToggle().Right(), master.TransparencySlider().GetLeft());
  EXPECT_GE(master.GetHeight(), master.QuitButton().Bottom() + 7);
  EXPECT_EQ(master.Box().Bottom() - master.Box().GetTop(), ScopedMonoFonts::kLine)
      << "one line high";
  EXPECT_FALSE(master.OnTop())
      << "the start-up click clears the flag (or a debugger left it cleared)";

  Toolkit().Window.Width = 1600;
  // The new width reaches the form through the layout pass: the right margin stays at 7, so the
  // quit button now ends at 1593.
  document->Layout(7, 7);
  EXPECT_EQ(master.GetWidth(), 1600);
  EXPECT_EQ(master.QuitButton().Right(), 1600 - 7);
  // Of the row, the search box is what stretches; a gap of 4 stays between it and the button that
  // follows.
  EXPECT_EQ(master.Box().Right() + 4, master.SearchButton().GetLeft())
      << "the box takes the width left over";
}

TEST_F(MasterFormTest, LoadsTheStructureNamesUnlessAutocompleteIsOff) {
  // The file is written before the start, so the empty lookups below come from the option and not
  // from a missing table.
  WriteNames();
  TheProgramOptions().NoAutocomplete = true;
  StartAndAccept();
  EXPECT_EQ(LookupStructureName(7001), "");
  EXPECT_EQ(LookupStructureSearchName(7002), "");
  SearchBox& box = Master().Box();
  for (char c : std::string("liv")) box.OnKey(c);
  box.OnUpdate();
  EXPECT_TRUE(box.Results.empty()) << "nothing to find";

  TheProgramOptions().NoAutocomplete = false;
  // A second form in the same document reads the table now that the option is off. The first
  // form's box profits as well, because the name table is shared.
  SearchForm second(document.get(), "SearchForm", 0, 0, kWidth, 20);
  second.SetScene(document->SceneOrNull());
  EXPECT_EQ(LookupStructureName(7001), "Liver");
  EXPECT_EQ(LookupStructureSearchName(7002), "search Spleen");
  // The box still holds "liv", so this key makes it "live", which matches Liver and not Spleen;
  // "e" alone would match both names.
  box.OnKey('e');
  box.OnUpdate();
  EXPECT_EQ(box.Results.size(), 1u);
}

TEST_F(MasterFormTest, HomeAsksOnlyInACaseAndQuitAlwaysAsks) {
  StartAndAccept();
  document->caseOpen = false;
  // Without an open case there is nothing to confirm: the click is logged and the message box
  // stays hidden.
  Master().HomeButton().Click();
  EXPECT_TRUE(Logged("Home Button Hit"));
  EXPECT_TRUE(TheMessageBox()->IsHidden());

  document->caseOpen = true;
  Master().HomeButton().Click();
  EXPECT_FALSE(TheMessageBox()->IsHidden());
  // Home and Quit use the same message box, so its text is what tells which question is being
  // answered.
  EXPECT_EQ(TheMessageBox()->Text(), "Home?");
  Press(TheMessageBox(), "Button_NO");
  EXPECT_TRUE(Logged("User Canceled Going Home"));
  EXPECT_TRUE(document->caseOpen);

  Master().QuitButton().Click();
  EXPECT_TRUE(Logged("Quit Button Hit"));
  EXPECT_EQ(TheMessageBox()->Text(), "Quit?");
  Press(TheMessageBox(), "Button_NO");
  EXPECT_TRUE(Toolkit().Window.Running);
  // The refused question must leave the box usable, so the same button asks a second time before
  // the answer is yes.
  Master().QuitButton().Click();
  Press(TheMessageBox(), "Button_YES");
  EXPECT_TRUE(Logged("User Selected To Quit"));
  EXPECT_FALSE(Toolkit().Window.Running);
}

TEST_F(MasterFormTest, TheStatusToggleShowsTheNetworkPanelAndFollowsIt) {
  StartAndAccept();
  Form* panel = TheDocumentForms().zorvane;
  ASSERT_TRUE(panel->IsHidden());
  PictureToggleButton& toggle = Master().NetworkToggle();
  toggle.Click();
  EXPECT_FALSE(panel->IsHidden());
  EXPECT_TRUE(Logged("Network Button Hit"));
  toggle.Click();
  EXPECT_TRUE(panel->IsHidden());
  panel->Show();
  // Two clicks have left the toggle unchecked, so the check mark can come only from this update
  // reading the panel's visibility.
  Master().OnUpdate();
  EXPECT_TRUE(toggle.IsChecked()) << "checked while the panel is visible";
}

// Nothing opened the logic search form; the "Intelligence" toggle does, bound inverted to the
// form's hidden flag by the update, so it also follows the form when its close box hides it.
TEST_F(MasterFormTest, TheIntelligenceToggleOpensAndClosesTheLogicSearchAndFollowsIt) {
  StartAndAccept();
  SearchForm& master = Master();
  Form* logic = TheDocumentForms().logic;
  ASSERT_TRUE(logic->IsHidden());
  ToggleButton& toggle = master.IntelligenceToggle();
  EXPECT_EQ(toggle.Name(), "IntelligenceToggle");
  EXPECT_EQ(toggle.Text(), "Intelligence");
  EXPECT_LT(master.OnTopToggle().Right(), toggle.GetLeft()) << "in the search row";
  EXPECT_LT(toggle.Right(), master.TransparencySlider().GetLeft());
  // The update makes the binding, so it has to run before the first click; from then on the
  // toggle's state is right without another update.
  master.OnUpdate();
  EXPECT_FALSE(toggle.IsChecked());
  toggle.Click();
  EXPECT_FALSE(logic->IsHidden());
  EXPECT_TRUE(toggle.IsChecked());
  EXPECT_EQ(document->Children().front(), logic) << "opened in front of the other forms";
  toggle.Click();
  EXPECT_TRUE(logic->IsHidden());
  EXPECT_FALSE(toggle.IsChecked());
  // Opens the form a third time, so that its own close box has something to close.
  toggle.Click();
  ASSERT_NE(logic->CloseBox(), nullptr);
  logic->CloseBox()->Click();
  EXPECT_TRUE(logic->IsHidden());
  EXPECT_FALSE(toggle.IsChecked()) << "follows the form";
}

TEST_F(MasterFormTest, TheHomeMenuShowsAndHidesTheWindowSettings) {
  StartAndAccept();
  Menu& menu = Master().HomeMenu();
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0]->Text(), "Window Settings");
  Form* config = TheDocumentForms().config;
  ASSERT_TRUE(config->IsHidden());
  menu.Items()[0]->Click();
  EXPECT_FALSE(config->IsHidden());
  // The same item closes what it opened, and no update is needed between the two clicks.
  menu.Items()[0]->Click();
  EXPECT_TRUE(config->IsHidden());
  EXPECT_EQ(Master().HomeButton().ContextMenu(), &menu);
}

// The opacity never goes below 75; the eye separation spans -0.5 to 0.5 and "Recenter" sets 0.
TEST_F(MasterFormTest, TheSlidersSetTheOpacityAndTheEyeSeparation) {
  StartAndAccept();
  Slider& transparency = Master().TransparencySlider();
  // A menu choice reports the change itself, whereas SetPosition below needs OnChildActivated to
  // be called by hand before the opacity changes.
  transparency.ChooseFromMenu("Set Minimum");
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 75);
  EXPECT_TRUE(Logged("Transparency Slider (75)"));
  transparency.SetPosition(0.5f);
  Master().OnChildActivated(&transparency);
  // The slider runs from 75 to 255, so the middle is 75 + 0.5 x 180 = 165.
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 165);
  transparency.ChooseFromMenu("Set Default");
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 255);

  Slider& stereo = Master().StereoSlider();
  EXPECT_FLOAT_EQ(Toolkit().Window.EyeSeparation, 0.0f);
  stereo.ChooseFromMenu("Set Minimum");
  EXPECT_FLOAT_EQ(Toolkit().Window.EyeSeparation, -0.5f);
  stereo.ChooseFromMenu("Set Maximum");
  EXPECT_FLOAT_EQ(Toolkit().Window.EyeSeparation, 0.5f);
  Master().RecenterButton().Click();
  EXPECT_FLOAT_EQ(Toolkit().Window.EyeSeparation, 0.0f);
  // Zero lies halfway between -0.5 and 0.5, so recentering has to move the handle to 0.5 as well.
  EXPECT_FLOAT_EQ(stereo.GetPosition(), 0.5f) << "the slider follows the value";
}

TEST_F(MasterFormTest, TheSwatchEditsTheWindowBackground) {
  StartAndAccept();
  TheBackgroundColor() = {10, 20, 30};
  // The swatch takes its colour from the background in the update, with the alpha filled in as
  // 255.
  Master().OnUpdate();
  EXPECT_EQ(Master().BackgroundSwatch().Color(), (ColorRGBA{10, 20, 30, 255}));
  Master().BackgroundSwatch().Click();
  ColorForm* picker = TheColorForm();
  ASSERT_FALSE(picker->IsHidden());
  ASSERT_NE(picker->Target(), nullptr);
  picker->ApplyColor({200, 100, 50, 255});
  // The picked colour is checked after an update, in the background's three channels and again in
  // the swatch.
  Master().OnUpdate();
  EXPECT_EQ(TheBackgroundColor().r, 200);
  EXPECT_EQ(TheBackgroundColor().g, 100);
  EXPECT_EQ(TheBackgroundColor().b, 50);
  EXPECT_EQ(Master().BackgroundSwatch().Color(), (ColorRGBA{200, 100, 50, 255}));
}

TEST_F(MasterFormTest, SavesAndLoadsTheSearchTextAndTheOpacity) {
  StartAndAccept();
  SearchForm& master = Master();
  master.Box().SetText("kid");
  master.TransparencySlider().SetPosition(0.25f);
  TiXmlElement saved("WorkFile");
  ASSERT_TRUE(master.SaveOrLoadState(true, 0, &saved));
  // The search form's state is written twice: directly under the root and again inside
  // "MasterForm", next to the slider. Both places are checked.
  const TiXmlElement* form = saved.FirstChildElement("SearchForm");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->FirstChildElement("SearchFormBase"), nullptr);
  ASSERT_NE(form->FirstChildElement("Searchbox"), nullptr);
  EXPECT_STREQ(form->FirstChildElement("Searchbox")->Attribute("Text"), "kid");
  const TiXmlElement* masterElement = saved.FirstChildElement("MasterForm");
  ASSERT_NE(masterElement, nullptr);
  ASSERT_NE(masterElement->FirstChildElement("SearchForm"), nullptr);
  EXPECT_NE(masterElement->FirstChildElement("SearchForm")->FirstChildElement("SearchFormBase"),
            nullptr);
  ASSERT_NE(masterElement->FirstChildElement("TransparencySlider"), nullptr);

  // Both values are moved away from the saved ones first, so that loading has something to
  // restore.
  master.Box().SetText("");
  master.TransparencySlider().SetPosition(1.0f);
  ASSERT_TRUE(master.SaveOrLoadState(false, 0, &saved));
  EXPECT_EQ(master.Box().GetText(), "kid");
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 120) << "75 + 0.25 x 180, applied on loading";
  EXPECT_TRUE(Logged("Transparency Slider (120)"));

  // Without "TransparencySlider" the slider stays where it is, and its value is applied still.
  TiXmlElement lacking("WorkFile");
  // LinkEndChild hands the new element to its parent, which deletes it, and returns it, so the
  // next level can be chained on.
  lacking.LinkEndChild(new TiXmlElement("MasterForm"))
      ->LinkEndChild(new TiXmlElement("SearchForm"));
  master.TransparencySlider().SetPosition(0.5f);
  // 200 is neither the slider's value nor the one loaded before, so reading 165 afterwards proves
  // that the load applied the slider.
  Toolkit().Window.GuiAlpha = 200;
  EXPECT_TRUE(master.SaveOrLoadState(false, 0, &lacking));
  EXPECT_FLOAT_EQ(master.TransparencySlider().GetPosition(), 0.5f);
  EXPECT_EQ(Toolkit().Window.GuiAlpha, 165);
  // Without a parent element the call reports failure instead of dereferencing it.
  EXPECT_FALSE(master.SaveOrLoadState(false, 0, nullptr));
}

}  // namespace

// The info panel form: its buttons and modes, its caption, its XML state and the ".info" work
// file that saves and restores the scene.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "InfoPanelFixture.h"
#include "core/ReplaceFile.h"
#include "support/SmallFileSystem.h"
#include "gui/GLTaskQueue.h"
#include "gui/Label.h"
#include "gui/Slider.h"
#include "tools/InfoForm.h"
#include "tools/InfoItem.h"
#include "tools/InfoWorkFile.h"

namespace {

// Works the info panel form the way a user does, by clicking its child buttons, and by calling the
// methods behind them. Results are read from four places: the rows of the hierarchy and of the
// flat list, the sides shown in the shared object states, the text on the global message box, and
// the log. The object states outlive a load, so the work file tests change them between saving and
// loading to see what the file brings back. The last tests make a dialog or a write fail and check
// what the user is told.
class InfoFormTest : public InfoPanelFixture {
 protected:
  // The message box is put in its global slot before the form exists, because Message() reads it
  // unchecked and saving and loading report through it. The scene is handed over before the body
  // area is set.
  InfoFormTest() {
    TheMessageBox() = new MessageBoxForm(document.get(), "MessageBox", 100, 100, 400, 300);
    form = std::make_unique<InfoForm>(document.get(), "InfoForm", 50, kWidth - 350, 350, 600);
    form->SetScene(scene);
    form->SetBodyArea(kArea);
  }
  // The form was built on the fixture's document and scene, so it goes before the base destructor
  // runs.
  ~InfoFormTest() override { form.reset(); }

  // Searches the form's direct children only, by exact name. A wrong name records a failure and
  // gives null, which Press does not check, so the names used here must match the form's.
  Control* Child(const std::string& name) const {
    for (Control* child : form->Children())
      if (child->Name() == name) return child;
    ADD_FAILURE() << "no child " << name;
    return nullptr;
  }
  void Press(const std::string& name) { Child(name)->Click(); }
  // Joins caption and text as "caption: text", so one comparison checks both what was said and
  // under which heading.
  std::string Message() const {
    return TheMessageBox()->Text() + ": " + TheMessageBox()->MessageLabel()->Text();
  }

  std::unique_ptr<InfoForm> form;
};

TEST_F(InfoFormTest, ExpandAndReduceMoveTheOpenLevelWithinItsEnds) {
  // The cases run on one form, each starting at the level the previous one left: 0 + 1 = 1, then
  // nine presses stop at 6, 6 - 5 = 1, and three more stop at 0. The table is only two levels deep
  // below its top rows, so all 7 rows already show at level 2.
  const struct {
    const char* button;
    int presses;
    int32_t level;
    size_t rows;
  } cases[] = {{"ButtonExpand", 1, 1, 5},
               {"ButtonExpand", 9, 6, 7},
               {"ButtonReduce", 5, 1, 5},
               {"ButtonReduce", 3, 0, 2}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.presses; ++i) Press(c.button);
    EXPECT_EQ(form->OpenLevel(), c.level) << c.button << " x" << c.presses;
    EXPECT_EQ(ShownRows(*form->InfoList()->CurrentRoot()).size(), c.rows)
        << c.button << " x" << c.presses;
  }
  // Reduce at 0 still applies level 0.
  Find(form->InfoList()->CurrentRoot(), "Organs")->SetExpanded(true);
  Press("ButtonReduce");
  EXPECT_FALSE(Find(form->InfoList()->CurrentRoot(), "Organs")->Expanded());
}

TEST_F(InfoFormTest, TheFlatListTakesTheHierarchysPlaceAndIsRebuilt) {
  // The last argument leaves the right side hidden; one shown side is enough to put the Aorta in
  // the flat list.
  SetObjectVisibility(State(5005201), true, true, true, false);
  Press("NormalButton");
  EXPECT_FALSE(form->NormalMode());
  EXPECT_TRUE(form->InfoList()->IsHidden());
  EXPECT_FALSE(form->CurrentList()->IsHidden());
  // Only one of the two lists is visible at a time, so the flat list must cover exactly the
  // hierarchy's rectangle.
  for (auto [a, b] : {std::pair{form->CurrentList()->GetTop(), form->InfoList()->GetTop()},
                      {form->CurrentList()->GetLeft(), form->InfoList()->GetLeft()},
                      {form->CurrentList()->GetWidth(), form->InfoList()->GetWidth()},
                      {form->CurrentList()->GetHeight(), form->InfoList()->GetHeight()}})
    EXPECT_EQ(a, b);
  EXPECT_EQ(Shape(*form->CurrentList()->CurrentRoot()), "Aorta");
  EXPECT_TRUE(Logged("Switching to Current Mode"));

  Press("NormalButton");
  EXPECT_FALSE(form->InfoList()->IsHidden());
  EXPECT_TRUE(form->CurrentList()->IsHidden());
  EXPECT_TRUE(Logged("Switching to Normal Mode"));
}

TEST_F(InfoFormTest, ClearHidesEveryStructureAndReverseSwapsTheSidesOfBothLists) {
  SetObjectVisibility(State(5005101), true, true, true, true);
  Press("ButtonClear");
  EXPECT_EQ(Sides(5005101), "--");

  form->Show();
  form->Update();  // binds Reverse to the scene's view settings
  InfoItem* organs = Find(form->InfoList()->CurrentRoot(), "Organs");
  // Taken before the swap: afterwards the right box must stand at this same x, in the hierarchy
  // and in the flat list alike.
  const int32_t left_box = organs->LeftBox()->GetLeft();
  Press("Reverse");
  EXPECT_TRUE(scene->Settings()->ReverseLeftRight);
  EXPECT_EQ(organs->RightBox()->GetLeft(), left_box);
  Press("NormalButton");  // the flat list made now has the swapped order too
  // Clear left nothing shown, so the flat list would have no row to measure. Showing the Liver
  // again gives Rows()[0] something to return.
  SetObjectVisibility(State(5005101), true, true, true, true);
  form->CurrentList()->BuildCurrentList();
  EXPECT_EQ(form->CurrentList()->CurrentRoot()->Rows()[0]->RightBox()->GetLeft(), left_box);
}

TEST_F(InfoFormTest, TheListsFollowTheFormsSize) {
  // The document sets the form's height after laying it out; the next update fits the lists.
  form->Show();
  // Read after Show and before the height changes, so the later checks compare differences: a form
  // 100 pixels shorter must take exactly 100 from both lists and the vertical bar.
  const int32_t list_height = form->InfoList()->GetHeight();
  form->SetHeight(form->GetHeight() - 100);
  form->Update();
  EXPECT_EQ(form->InfoList()->GetHeight(), list_height - 100);
  EXPECT_EQ(form->CurrentList()->GetHeight(), list_height - 100);
  EXPECT_EQ(form->VerticalBar()->GetHeight(), list_height - 100);
  EXPECT_EQ(form->HorizontalBar()->GetTop(), form->InfoList()->Bottom());
  EXPECT_LE(Child("NormalButton")->Bottom(), form->GetHeight());
}

TEST_F(InfoFormTest, TheCaptionCarriesTheCasesTitle) {
  form->Show();
  form->Update();
  EXPECT_EQ(form->Text(), "Info");
  // The title is a plain field, so the caption follows it at the next Update; while it is empty
  // the caption has no dash either.
  form->title = "Male Lung";
  form->Update();
  EXPECT_EQ(form->Text(), "Info - Male Lung");
}

TEST_F(InfoFormTest, SubtreeShownSwitchesTheHierarchyAndRebuildsTheFlatList) {
  // Neither Update nor BuildCurrentList is called here, so the flat list can only be right if
  // SetSubtreeShown rebuilt it itself. The group counts as a shown structure too and stands beside
  // its children, not above them.
  form->SetSubtreeShown(5005102, true);
  EXPECT_EQ(Sides(5005104), "LR");
  EXPECT_EQ(Shape(*form->CurrentList()->CurrentRoot()), "Kidneys Left kidney Right kidney");
}

TEST_F(InfoFormTest, TheFormStateKeepsModeListAndBars) {
  // One press opens level 1, which gives the 5 rows expected after loading.
  Press("ButtonExpand");
  form->VerticalBar()->SetPosition(0.25f);
  TiXmlElement parent("Parent");
  ASSERT_TRUE(form->SaveOrLoadState(true, 0, &parent));
  const TiXmlElement* saved = parent.FirstChildElement("InfoForm");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Attribute("NormalMode"), "1");
  for (const char* child : {"InfoFormBase", "InfoList", "VerticalScrollbar", "HorizontalScrollbar"})
    EXPECT_NE(saved->FirstChildElement(child), nullptr) << child;

  // Each saved value is moved away before loading: the rows go back to 2, the bar to 0 and the
  // mode to the flat list. Otherwise the checks below would pass even if the load did nothing.
  Press("ButtonReduce");
  form->VerticalBar()->SetPosition(0.0f);
  Press("NormalButton");
  ASSERT_TRUE(form->SaveOrLoadState(false, 0, &parent));
  EXPECT_TRUE(form->NormalMode());
  EXPECT_FALSE(form->InfoList()->IsHidden()) << "the mode loaded is shown";
  EXPECT_NEAR(form->VerticalBar()->GetPosition(), 0.25f, 1e-5);
  EXPECT_EQ(ShownRows(*form->InfoList()->CurrentRoot()).size(), 5u);
  EXPECT_FALSE(form->SaveOrLoadState(false, 0, nullptr));
}

TEST_F(InfoFormTest, WithoutTheInfoPanelOptionSetBodyAreaReadsNothing) {
  // The fixture's own form has already read its table, so a second form is made while the option
  // is on. The option is global and is put back before the checks, as other tests need the tables
  // read.
  TheProgramOptions().NoInfoForm = true;
  InfoForm bare(document.get(), "InfoForm", 50, 0, 350, 600);
  bare.SetScene(scene);
  bare.SetBodyArea(kArea);
  TheProgramOptions().NoInfoForm = false;
  EXPECT_EQ(bare.InfoList()->CurrentRoot(), nullptr);
  EXPECT_TRUE(bare.InfoList()->FlatList().empty());
}

TEST(InfoWorkFilePathTest, InfoIsAppendedUnlessThePathEndsInIt) {
  // The extension is added after an existing one and does not replace it: case.xml becomes
  // case.xml.info.
  const std::pair<const char*, const char*> cases[] = {{"study", "study.info"},
                                                       {"study.info", "study.info"},
                                                       {"a.info.b", "a.info.b.info"},
                                                       {"x.info.info", "x.info.info.info"},
                                                       {"/w/case.xml", "/w/case.xml.info"}};
  for (const auto& [chosen, expected] : cases)
    EXPECT_EQ(InfoWorkFilePath(chosen), expected) << chosen;
}

TEST_F(InfoFormTest, AWorkFileSavesAndRestoresTheShownStructures) {
  // Only the left side is shown, so the "L-" expected after loading proves that the sides are
  // restored separately.
  SetObjectVisibility(State(5005101), true, true, true, false);
  const std::string chosen = base / "Work/Sub/case";
  form->SaveWorkFile(chosen);
  const std::string path = chosen + ".info";
  EXPECT_EQ(Message(), "Save Notification: Your work has been saved. (" + path + ")");
  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(path));
  const TiXmlElement* root = saved.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::string(root->Value()), "Document");
  // The time of saving differs from run to run, so only its length is checked; the user and host
  // names depend on the machine, so only their presence is.
  EXPECT_EQ(std::string(root->Attribute("CreationDateTime")).size(), 15u);
  for (const char* attribute : {"CreationUserName", "CreationHostName"})
    EXPECT_NE(root->Attribute(attribute), nullptr);
  // The work file carries the scene's state alone: no form writes its own state into it.
  const TiXmlElement* dazo = root->FirstChildElement();
  ASSERT_NE(dazo, nullptr);
  EXPECT_EQ(std::string(dazo->Value()), "Dazo");
  EXPECT_EQ(dazo->NextSiblingElement(), nullptr);
  const TiXmlElement* shown = dazo->FirstChildElement("VisibilityList");
  ASSERT_NE(shown, nullptr);
  bool listed = false;
  for (const TiXmlElement* object = shown->FirstChildElement("Object"); object != nullptr;
       object = object->NextSiblingElement("Object"))
    listed = listed || std::string(object->Attribute("UID")) == "5005101";
  EXPECT_TRUE(listed);

  // Shown only after the save, so the file does not list it. It must disappear on loading, which
  // shows that the file replaces the scene's state and is not added to it.
  SetObjectVisibility(State(5005201), true, true, true, true);
  form->LoadWorkFile(path);
  EXPECT_EQ(Message(), "Load Notification: Your work was loaded successfully. (" + path + ")");
  EXPECT_EQ(Sides(5005101), "L-");
  EXPECT_EQ(Sides(5005201), "--") << "everything is hidden before the scene is restored";
  // Saving logs the path as chosen, before the extension is added; loading logs the full path it
  // was given.
  EXPECT_TRUE(Logged("Saving: " + chosen));
  EXPECT_TRUE(Logged("Loading: " + path));
}

TEST_F(InfoFormTest, ABadWorkFileIsToldAndAnEmptyOneChangesNothing) {
  const std::string empty = base / "empty.info";
  const std::string broken = base / "broken.info";
  base.WriteFile("empty.info", "");
  // Dazo is still open when Document is closed, so the file has content but is not well-formed
  // XML.
  base.WriteFile("broken.info", "<Document><Dazo></Document>");
  SetObjectVisibility(State(5005101), true, true, true, true);

  // The empty file has to come first: the Liver must still be shown for the check that nothing
  // changed, and the broken file leaves it hidden.
  form->LoadWorkFile(empty);
  EXPECT_EQ(Message(),
            "Load Notification: Your work failed to load.  Please try again later.  If the problem "
            "persists, please "
            "contact your system administrator.");
  EXPECT_EQ(Sides(5005101), "LR");

  form->LoadWorkFile(broken);
  EXPECT_EQ(Message(),
            "Load Notification: Your file failed to open.  Please try again later.  If the problem "
            "persists, please "
            "contact your system administrator.");
  EXPECT_EQ(Sides(5005101), "--");

  form->LoadWorkFile(base / "missing.info");
  EXPECT_EQ(Message(),
            "Load Notification: Your work failed to load.  Please try again later.  If the problem "
            "persists, please "
            "contact your system administrator.");
}

// Without zenity the info panel's Save did nothing on the screen; only the log said "the file
// chooser (zenity) could not be started". Now the message box says so in the user's words.
TEST_F(InfoFormTest, SaveWithoutZenityIsToldOnTheMessageBox) {
  TempFolder nothing;  // the chooser's PATH: no zenity there
  // Copied into a string at once, because the pointer getenv returns may no longer be valid after
  // the setenv below.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", nothing.Path().c_str(), 1);
  GLTaskQueue::Shared().RunAll();  // nothing of earlier tests left waiting
  Press("SaveButton");
  // The dialog's worker hands the box to the GUI thread and leaves the form's request; a bound
  // against a hang, not a speed check.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for both signs of the end: a task queued for the message box and the button enabled
  // again. OnUpdate has to run in each round, since the form handles the request the worker left
  // there.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    form->OnUpdate();
  } while ((GLTaskQueue::Shared().PendingCount() == 0 || Child("SaveButton")->IsDisabled()) &&
           std::chrono::steady_clock::now() < deadline);
  // Put back before the ASSERT, which leaves the test at once when it fails and would otherwise
  // leave later tests with the empty folder as PATH.
  setenv("PATH", path.c_str(), 1);
  ASSERT_FALSE(Child("SaveButton")->IsDisabled()) << "the dialog's worker did not end";
  // The worker only queued the message; the box gets its text when the queue is run on this
  // thread.
  GLTaskQueue::Shared().RunAll();
  EXPECT_EQ(Message(), "File Dialog: The file dialog could not be opened: zenity is not installed.");
  EXPECT_FALSE(TheMessageBox()->IsHidden());
}

TEST_F(InfoFormTest, ASaveThatCannotBeWrittenIsTold) {
  // A regular file stands where the save needs a folder, so the write fails whatever rights the
  // user running the test has.
  base.WriteFile("blocker", "a file where the folder should be");
  form->SaveWorkFile(base / "blocker/case");
  EXPECT_EQ(Message(),
            "Save Notification: Your file has failed to save.  Contact your system administrator. (" +
                base / "blocker/case.info" + ": not a directory)");
}

// A save on a full disk said "Your work has been saved." while the file was cut in the middle of
// an attribute and the earlier save of that name was gone; a new name was left empty. Now the
// failure is told with the file and the reason, the earlier save stays byte for byte, and nothing
// is left behind.
TEST_F(InfoFormTest, ASaveOnAFullDiskIsToldAndKeepsTheEarlierSave) {
  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  SetObjectVisibility(State(5005101), true, true, true, false);
  const std::string path = disk / "case1.info";
  form->SaveWorkFile(disk / "case1");
  ASSERT_EQ(Message(), "Save Notification: Your work has been saved. (" + path + ")");
  // The reference copy is read before the disk is filled, while the first save is known to have
  // succeeded.
  const std::string earlier = ReadWholeFile(path);
  disk.Fill();

  // Changes the scene so that a new save would differ from the earlier one; with the same state,
  // an overwritten file could pass the byte comparison at the end.
  SetObjectVisibility(State(5005201), true, true, true, true);
  // case1 replaces an existing save and case2 is a new name; both must fail with the same words.
  for (const std::string name : {"case1", "case2"}) {
    SCOPED_TRACE(name);
    form->SaveWorkFile(disk / name);
    EXPECT_EQ(Message(),
              "Save Notification: Your file has failed to save.  Contact your system "
              "administrator. (" + disk / (name + ".info") + ": no space left on device)");
    // Looked at after each attempt, so the trace names the save that left a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
      EXPECT_FALSE(IsReplacementTemporaryName(entry.path().filename().string())) << entry.path();
  }
  EXPECT_EQ(ReadWholeFile(path), earlier);
  EXPECT_FALSE(std::filesystem::exists(disk / "case2.info")) << "a new name is not left empty";
}

}  // namespace

// The draw tools form: saving and loading draw files in the save folder and through a demo link
// server on loopback, the chooser for an empty name, clearing, the width slider's range, the
// switches bound to the view settings, the colour, and a form without a body area.
#include "tools/DrawToolsForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DrawFilesWorld.h"
#include "gui/ColorExample.h"
#include "gui/ColorForm.h"
#include "gui/ListBox.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "tools/LoadFileForm.h"

namespace {

// The tests compare these texts whole, so a change of wording or of the double spaces between
// sentences fails them. This one still counts as a save: the file is on disk and the upload alone
// failed.
const std::string kSavedLocally =
    "Save Notification: Your drawing has been saved locally; however, your drawing has failed to "
    "save over the "
    "network.  Contact your system administrator.";
const std::string kSaved = "Save Notification: Your drawing has been saved.";
const std::string kLoadedLocally =
    "Load Notification: Your drawing was loaded successfully from a local version.";
const std::string kLoadedFromNetwork =
    "Load Notification: Your drawing was loaded successfully from the network.";
// One text covers three cases: no file of that name, a file of zero length, and a name that the
// server does not have either.
const std::string kNotLoaded =
    "Load Notification: Your drawing failed to load; the filename may be incorrect or you may not "
    "be connected "
    "to the network.  Please try again later.  If the problem persists, please contact your system "
    "administrator.";

// Gives each test its own world, scene, chooser and form. Both forms are built with a null parent,
// so the tests call Update() themselves at the point where its effect matters.
class DrawToolsFormTest : public testing::Test {
 protected:
  DrawToolsFormTest() {
    form.SetScene(&scene);
    form.SetFileChooser(&chooser);
    form.Show();
  }
  // Calls Click() directly, with no pointer position involved, so a button responds here even
  // where a hidden form would take no click.
  void Press(Control& button) { button.Click(); }
  // Goes through the text box, so the name takes the same way as a typed one, trimming and checks
  // included. The name stays in the box afterwards.
  void SaveAs(const std::string& name) {
    form.FileNameBox().SetText(name);
    Press(form.SaveButton());
  }
  void LoadName(const std::string& name) {
    form.FileNameBox().SetText(name);
    Press(form.LoadButton());
  }

  // The order of these members matters: the reference binds to the world's scene, and the form,
  // declared last, is destroyed before the chooser and the scene whose addresses it was given.
  DrawFilesWorld world;
  DrawScene& scene = world.scene;
  LoadFileForm chooser{nullptr, "LoadFileForm", 20, 300, 512, 600};
  DrawToolsForm form{nullptr, "DrawToolsForm", 30, 10, 350, 0};
};

TEST_F(DrawToolsFormTest, ADrawingIsSavedUnderItsTrimmedNameAndLoadedBackLocally) {
  // One Draw call leaves two points on its slice, which is why the counts below are 2 after a
  // single call.
  scene.Draw(4, 10, 10);
  scene.Draw(6, 30, 40);
  SaveAs("  liver  ");
  const std::string path = world.SavedFile("liver.draw");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(world.TakeMessage(), kSavedLocally) << "no server: the upload failed, the file stays";

  // New empties the scene first, so the points counted after the load can only have come from the
  // file.
  Press(form.NewButton());
  EXPECT_EQ(form.FileNameBox().GetText(), "");
  EXPECT_EQ(scene.PointsOn(4) + scene.PointsOn(6), 0);

  LoadName("liver");
  EXPECT_EQ(world.TakeMessage(), kLoadedLocally);
  EXPECT_EQ(scene.PointsOn(4), 2);
  EXPECT_EQ(scene.PointsOn(6), 2);
}

TEST_F(DrawToolsFormTest, NothingIsSavedWithoutANameAndAMissingOrEmptyFileDoesNotLoad) {
  scene.Draw(4, 10, 10);
  // This loop has to run before the empty file is written below: that write creates Viewer/Zodu,
  // whose absence shows here that a nameless save makes not even a folder.
  for (const char* name : {"", "   "}) {
    SaveAs(name);
    EXPECT_FALSE(std::filesystem::exists(world.base / "Viewer/Zodu")) << '"' << name << '"';
    EXPECT_EQ(world.TakeMessage(), "");
  }

  world.base.WriteFile("Viewer/Zodu/SaveFiles/empty.draw", "");
  // The first name has no file and the second has one without content. Both must fail before the
  // strokes in the scene are replaced, so slice 4 keeps its two points.
  for (const char* name : {"nowhere", "empty"}) {
    LoadName(name);
    EXPECT_EQ(world.TakeMessage(), kNotLoaded) << name;
    EXPECT_EQ(scene.PointsOn(4), 2) << "the strokes stay";
  }
}

// A save that failed said only that it could not be saved; now it names the file and the reason.
// The longest name the check lets through is saved (its temporary's name had been too long).
TEST_F(DrawToolsFormTest, AFailedSaveSaysWhyAndTheLongestNameIsSaved) {
  scene.Draw(4, 10, 10);
  // A folder stands where the file should go. The folder inside it must still be there afterwards,
  // which shows that the failed save did not clear the way by deleting.
  world.base.MakeFolder("Viewer/Zodu/SaveFiles/liver.draw/inner");
  SaveAs("liver");
  EXPECT_EQ(world.TakeMessage(),
            "Save Notification: Your drawing could not be saved.  Contact your system "
            "administrator. (" + world.SavedFile("liver.draw") + ": a folder has its name)");
  EXPECT_TRUE(std::filesystem::is_directory(world.SavedFile("liver.draw/inner")));

  // With ".draw" the name has 249 + 5 = 254 bytes, just within the 255 that common file systems
  // allow for one name, so there is hardly room for a temporary name built by adding to it.
  const std::string longest(249, 'n');
  SaveAs(longest);
  EXPECT_EQ(world.TakeMessage(), kSavedLocally);
  EXPECT_TRUE(std::filesystem::exists(world.SavedFile(longest + ".draw")));
}

TEST_F(DrawToolsFormTest, ClearEmptiesTheCurrentSliceAndNewEverySliceAndTheName) {
  scene.Draw(4, 10, 10);  // the area stands on slice 4
  scene.Draw(6, 30, 40);
  form.FileNameBox().SetText("liver");
  // The area stands on slice 4, so Clear empties that one, while slice 6 keeps its two points and
  // the name stays in the box.
  Press(form.ClearButton());
  EXPECT_EQ(scene.PointsOn(4), 0);
  EXPECT_EQ(scene.PointsOn(6), 2);
  EXPECT_EQ(form.FileNameBox().GetText(), "liver");

  Press(form.NewButton());
  EXPECT_EQ(scene.PointsOn(6), 0);
  EXPECT_EQ(form.FileNameBox().GetText(), "");
}

TEST_F(DrawToolsFormTest, ThroughTheServerASaveIsUploadedAndANameOnlyTheServerHasIsFetched) {
  // The link has to exist before the save: the same save without a server ends in the "saved
  // locally" message.
  ServedLink link(world.base, world.served, world.uploads.Path());
  scene.Draw(4, 10, 10);
  SaveAs("lung");
  EXPECT_EQ(world.TakeMessage(), kSaved);
  const std::string local = world.SavedFile("lung.draw");
  // An assertion that stops the test, because the steps below copy the uploaded file and mean
  // nothing if it differs from the local one.
  ASSERT_EQ(ReadWholeFile(world.uploads / "lung.draw"), ReadWholeFile(local));

  // The server now keeps the drawing where the program asks for it; the local copy goes.
  std::filesystem::create_directories(world.served / "Files/Viewer/Zodu/SaveFiles");
  std::filesystem::copy_file(world.uploads / "lung.draw",
                             world.served / "Files/Viewer/Zodu/SaveFiles/lung.draw");
  // If the local file stayed, the load could be met from disk and would not show that the server
  // was asked.
  std::filesystem::remove(local);
  Press(form.NewButton());
  LoadName("lung");
  EXPECT_EQ(world.TakeMessage(), kLoadedFromNetwork);
  EXPECT_TRUE(std::filesystem::exists(local)) << "fetched into the save folder";
  EXPECT_EQ(scene.PointsOn(4), 2);

  LoadName("spleen");
  EXPECT_EQ(world.TakeMessage(), kNotLoaded) << "on neither side";
  const std::vector<std::string> received = link.Server().Received();
  // The message would be the same if just the save folder had been searched; the server's log
  // proves that it was asked too. The request spells the path with backslashes.
  EXPECT_NE(std::find(received.begin(), received.end(),
                      "Getting File: Viewer\\Zodu\\SaveFiles\\spleen.draw"),
            received.end());
}

TEST_F(DrawToolsFormTest, LoadWithoutANameOpensTheChooserOverBothListsAndAChoiceLoadsIt) {
  ServedLink link(world.base, world.served, world.uploads.Path());
  // The files in DrawFiles supply names for the list and can be empty. The content is fetched from
  // Files/Viewer/Zodu/SaveFiles, where a copy of the saved "liver" is put under the name "lung"
  // below.
  world.served.WriteFile("DrawFiles/lung.draw", "");
  world.served.WriteFile("DrawFiles/aorta.draw", "");
  scene.Draw(4, 10, 10);
  SaveAs("liver");  // local, and uploaded (the server lists only its DrawFiles)
  world.TakeMessage();
  std::filesystem::create_directories(world.served / "Files/Viewer/Zodu/SaveFiles");
  std::filesystem::copy_file(world.SavedFile("liver.draw"),
                             world.served / "Files/Viewer/Zodu/SaveFiles/lung.draw");
  Press(form.NewButton());

  LoadName("");
  ASSERT_FALSE(chooser.IsHidden());
  // The reply arrives on another thread, so it is read under its lock. The guard lives for one
  // poll only; held throughout the wait, it would keep the reply from being stored.
  EXPECT_TRUE(WaitUntil([&] {
    ScopedLock guard(ReplyLock());
    return !chooser.ReplyText()->empty();
  }));
  // Update() moves the reply into the list, so it must follow the wait. The result is one sorted
  // list without extensions: "aorta" and "lung" from the server, "liver" from the save folder.
  chooser.Update();
  std::vector<std::string> listed;
  for (const DropDownItem& item : chooser.FileListBox().Shown()) listed.push_back(item.label);
  EXPECT_EQ(listed, (std::vector<std::string>{"aorta", "liver", "lung"}));

  chooser.FileListBox().SelectLabel("lung");
  // Selecting the row is followed by the notification given by hand; that call makes the chooser
  // hide and pass the name on to the form.
  chooser.OnChildActivated(&chooser.FileListBox());
  EXPECT_TRUE(chooser.IsHidden());
  EXPECT_EQ(form.FileNameBox().GetText(), "lung");
  EXPECT_EQ(world.TakeMessage(), kLoadedFromNetwork);
  EXPECT_EQ(scene.PointsOn(4), 2);
}

// A typed name such as "../../x" saved and loaded outside the save folder (the server-supplied
// names were checked, typed ones not); now both pass one check, are refused with a message, and
// nothing is written, fetched or read outside the save folder.
TEST_F(DrawToolsFormTest, ANameThatWouldLeaveTheSaveFolderIsRefusedAndNothingIsMadeOutside) {
  // A server is running so that a refused name which was requested all the same would show in its
  // log, checked at the end.
  ServedLink link(world.base, world.served, world.uploads.Path());
  TempFolder outside;
  world.base.WriteFile("Viewer/x.draw", "");  // where "../../x" would lead: it must stay empty
  scene.Draw(4, 10, 10);
  // Each is told its own reason: a name of 400 letters was said to hold "/", "\" or ":".
  const std::string separator = "it holds \"/\" or \"\\\"";
  // A name gets one reason even where several might fit: "../../x" contains dots but is refused
  // for its separators, and the dots reason is kept for names made of nothing else.
  const std::pair<std::string, std::string> refused[] = {
      {"../../x", separator},
      {"../../../x", separator},
      {outside / "x", separator},
      {"a/b", separator},
      {"a\\b", separator},
      {"..", "it is only dots"},
      {"...", "it is only dots"},
      {"c:x", "it holds \":\""},
      {std::string(260, 'n'), "it is too long: 260 bytes, at most 249"},
      {std::string(400, 'n'), "it is too long: 400 bytes, at most 249"}};
  for (const auto& [name, reason] : refused) {
    SCOPED_TRACE(name);
    // Starts with the quote that closes the name, so the opening words, the name and this tail
    // make up the whole message.
    const std::string told = "\" cannot be used: " + reason + ".";
    SaveAs(name);
    EXPECT_EQ(world.TakeMessage(), "Save Notification: The drawing's name \"" + name + told);
    LoadName(name);
    EXPECT_EQ(world.TakeMessage(), "Load Notification: The drawing's name \"" + name + told);
    form.OnDrawFileChosen(name + ".draw");  // as the chooser would hand back a listed name
    EXPECT_EQ(world.TakeMessage(), "Load Notification: The drawing's name \"" + name + told);
    EXPECT_EQ(scene.PointsOn(4), 2) << "nothing was loaded over the strokes";
  }
  // Without its extension nothing is left of this name. Coming from the chooser it is refused with
  // a message, whereas an empty text box on Load opens the chooser.
  form.OnDrawFileChosen(".draw");
  EXPECT_EQ(world.TakeMessage(),
            "Load Notification: The drawing's name \"\" cannot be used: it is empty.");

  // Taken before the accepted save further down, which creates the save folder; up to here not
  // even Viewer/Zodu may exist.
  std::set<std::string> made = RelativePathsUnder(world.base.Path());
  // The server link's client thread keeps its log under Viewer/Logs.
  for (auto it = made.begin(); it != made.end();)
    it = it->rfind("Viewer/Logs", 0) == 0 ? made.erase(it) : std::next(it);
  EXPECT_EQ(made, (std::set<std::string>{"Viewer", "Viewer/Viewer.ini", "Viewer/x.draw"}));
  EXPECT_EQ(ReadWholeFile(world.base / "Viewer/x.draw"), "");
  EXPECT_TRUE(RelativePathsUnder(outside.Path()).empty());
  for (const std::string& request : link.Server().Received())
    EXPECT_EQ(request.find("Getting File"), std::string::npos) << request;

  // Dots inside a name are fine.
  SaveAs("liver..v2");
  EXPECT_EQ(world.TakeMessage(), kSaved);
  EXPECT_TRUE(std::filesystem::exists(world.SavedFile("liver..v2.draw")));
}

TEST_F(DrawToolsFormTest, TheWidthStaysWithinItsRangeAndReachesTheViewSettings) {
  const struct {
    const char* choice;
    float width;
  } cases[] = {{"Set Minimum", 0.5f}, {"Set Maximum", 7.0f}, {"Set Default", 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // -1 lies outside the slider's range of 0.5 to 7, so the expected width can only be there if
    // the menu choice wrote it.
    scene.Settings().DrawModeLineWidth = -1;
    form.WidthSlider().ChooseFromMenu(c.choice);
    EXPECT_FLOAT_EQ(form.LineWidth(), c.width);
    EXPECT_FLOAT_EQ(scene.Settings().DrawModeLineWidth, c.width);
  }
}

TEST_F(DrawToolsFormTest, TheSwitchesAreTheViewSettingsAndTheSwatchColoursTheStrokes) {
  form.Update();
  Press(form.EnableButton());
  EXPECT_TRUE(scene.Settings().FreehandMode);
  Press(form.EraseButton());
  EXPECT_TRUE(scene.Settings().FreehandErase);
  scene.Settings().FreehandMode = false;
  // No Update() comes between the change and this check: the button reads the setting itself and
  // keeps no copy that could go stale.
  EXPECT_FALSE(form.EnableButton().IsChecked()) << "a change elsewhere shows on the button";
  EXPECT_EQ(scene.Strokes(0).Color, (Rgba{255, 255, 0, 255})) << "yellow at start";
  EXPECT_EQ(scene.Strokes(9).Color, (Rgba{255, 255, 0, 255}));

  // The swatch reaches the colour picker through this global pointer, so a form must be in place
  // before the press.
  TheColorForm() = new ColorForm(nullptr, "ColorForm", 250, 250, 350, 250);
  Press(form.ColorSwatch());
  ASSERT_FALSE(TheColorForm()->IsHidden());
  TheColorForm()->ApplyColor({255, 0, 0, 255});
  Press(TheColorForm()->OkButton());
  // The log writes the components 255, 0, 0 and 255 as two hexadecimal digits each.
  EXPECT_TRUE(world.log.Contains("DrawToolsForm Color Picked (Color=FF0000FF)"));
  EXPECT_EQ(scene.Strokes(4).Color, (Rgba{255, 0, 0, 255}));
  form.Update();
  EXPECT_EQ(form.ColorSwatch().Color(), (ColorRGBA{255, 0, 0, 255}));
  EXPECT_EQ(scene.Strokes(9).Color, (Rgba{255, 0, 0, 255}));
  // The test owns the picker. The pointer is reset after the delete so that later tests do not
  // find a freed form.
  delete TheColorForm();
  TheColorForm() = nullptr;
}

TEST_F(DrawToolsFormTest, WithoutABodyAreaTheFormHidesAndItsActionsDoNothing) {
  scene.CloseArea();
  form.FileNameBox().SetText("liver");
  // The presses come before Update() hides the form, so each action's own check for a body area is
  // what stops it. The casts give the braced list a single element type.
  for (Control* button :
       {static_cast<Control*>(&form.SaveButton()), static_cast<Control*>(&form.LoadButton()),
        static_cast<Control*>(&form.ClearButton()), static_cast<Control*>(&form.NewButton())})
    Press(*button);
  EXPECT_FALSE(std::filesystem::exists(world.base / "Viewer/Zodu"));
  EXPECT_EQ(world.TakeMessage(), "");
  EXPECT_EQ(form.FileNameBox().GetText(), "liver");
  form.Update();
  EXPECT_TRUE(form.IsHidden());
  // Hidden, it takes no point, not even one over its controls.
  MouseEventArgs over_save;
  // The button's position is relative to the form, so the form's own is added; 2 more puts the
  // point just inside the corner.
  over_save.x = form.GetLeft() + form.SaveButton().GetLeft() + 2;
  over_save.y = form.GetTop() + form.SaveButton().GetTop() + 2;
  EXPECT_FALSE(form.Contains(over_save));
  // The same point is accepted once the form is shown, so the refusal above came from hiding and
  // not from a missed position.
  form.Show();
  EXPECT_TRUE(form.Contains(over_save));
}

}  // namespace

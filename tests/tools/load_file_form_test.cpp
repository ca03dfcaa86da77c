// The file chooser: the server's list merged with the save folder's files of the extension
// (sorted, once each), the replies it ignores or trims, the filter, and what a choice does.
#include "tools/LoadFileForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawFilesWorld.h"
#include "gui/Button.h"
#include "gui/ListBox.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"

namespace {

class LoadFileFormTest : public testing::Test {
 protected:
  LoadFileFormTest() {
    form.SetRequest([this](const std::string& name) { chosen.push_back(name); }, ".draw");
  }

  // What the opener does, then one update with the server's reply waiting (none for "").
  void OpenWithReply(const std::string& reply) {
    form.FileListBox().Clear();
    form.RelistLocalFiles();
    form.Show();
    Deliver(reply);
  }
  void Deliver(const std::string& reply) {
    {
      ScopedLock guard(ReplyLock());
      *form.ReplyText() = reply;
    }
    form.Update();
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> labels;
    for (const DropDownItem& item : form.FileListBox().Shown()) labels.push_back(item.label);
    return labels;
  }

  DrawFilesWorld world;
  LoadFileForm form{nullptr, "LoadFileForm", 20, 300, 512, 600};
  std::vector<std::string> chosen;
};

TEST_F(LoadFileFormTest, TheServersNamesAndTheLocalFilesAreListedOnceEachAndSorted) {
  world.base.WriteFile("Viewer/Zodu/SaveFiles/liver.draw", "x");
  world.base.WriteFile("Viewer/Zodu/SaveFiles/Spleen.draw", "x");
  world.base.WriteFile("Viewer/Zodu/SaveFiles/kidney.DRAW",
                       "x");  // the extension is compared exactly
  world.base.WriteFile("Viewer/Zodu/SaveFiles/notes.txt", "x");
  world.base.WriteFile("Viewer/Zodu/SaveFiles/old/heart.draw", "x");  // listed by its file name
  const struct {
    const char* reply;
    std::vector<std::string> listed;
  } cases[] = {
      {"", {"heart", "liver", "Spleen"}},
      {"2\\liver\\lung\\", {"heart", "liver", "lung", "Spleen"}},
      {"0\\", {"heart", "liver", "Spleen"}},
      // The count is not a number: the reply is ignored.
      {"lung\\", {"heart", "liver", "Spleen"}},
      {"-1\\lung\\", {"heart", "liver", "Spleen"}},
      // A count beyond the names: the names end with the text, no empty entry.
      {"5\\lung\\gut", {"gut", "heart", "liver", "lung", "Spleen"}},
      // A name that would lead out of the save folder, and an empty one, are left out.
      {"3\\../../secret\\\\aorta\\", {"aorta", "heart", "liver", "Spleen"}},
      // Names of dots only, or with a colon, are left out the same way as typed ones.
      {"4\\..\\...\\c:x\\a..b\\", {"a..b", "heart", "liver", "Spleen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    OpenWithReply(c.reply);
    EXPECT_EQ(Shown(), c.listed);
    ScopedLock guard(ReplyLock());
    EXPECT_EQ(*form.ReplyText(), "") << "the reply is taken";
  }
}

TEST_F(LoadFileFormTest, ALateReplyReplacesTheListAndTheLocalFilesAreMergedAgain) {
  world.base.WriteFile("Viewer/Zodu/SaveFiles/liver.draw", "x");
  OpenWithReply("");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"liver"}));
  Deliver("1\\lung\\");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"liver", "lung"}));

  // Hidden, the form reads nothing; the next update while shown does.
  form.Hide();
  Deliver("1\\colon\\");
  form.Show();
  form.Update();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"colon", "liver"}));
}

TEST_F(LoadFileFormTest, TheFilterNarrowsTheListIgnoringCaseAndResetEmptiesIt) {
  OpenWithReply("3\\liver\\lung\\Olive\\");
  form.FilterBox().SetText("LIV");
  form.Update();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"liver", "Olive"}));

  form.OnChildActivated(&form.ResetButton());
  EXPECT_EQ(form.FilterBox().GetText(), "");
  form.Update();
  EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(LoadFileFormTest, AChoiceGoesToTheCompletionWithTheExtensionAndHidesTheForm) {
  OpenWithReply("2\\liver\\lung\\");
  // A click below the last entry selects nothing: nothing is chosen and the form stays.
  form.OnChildActivated(&form.FileListBox());
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(form.IsHidden());

  form.FileListBox().SelectLabel("liver");
  form.OnChildActivated(&form.FileListBox());
  EXPECT_EQ(chosen, (std::vector<std::string>{"liver.draw"}));
  EXPECT_TRUE(form.IsHidden());

  OpenWithReply("");
  form.OnChildActivated(&form.CancelButton());
  EXPECT_TRUE(form.IsHidden());
  EXPECT_EQ(chosen.size(), 1u) << "Cancel chooses nothing";

  // Without a completion a choice only hides the form.
  form.SetRequest(nullptr, ".draw");
  OpenWithReply("1\\lung\\");
  form.FileListBox().SelectLabel("lung");
  form.OnChildActivated(&form.FileListBox());
  EXPECT_TRUE(form.IsHidden());
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(LoadFileFormTest, WhileShownTheFormTakesEveryPointAndItsControlsFillItsSize) {
  MouseEventArgs far_away;
  far_away.x = 5000;
  far_away.y = 5000;
  EXPECT_FALSE(form.Contains(far_away)) << "hidden";
  form.Show();
  EXPECT_TRUE(form.Contains(far_away));

  // The list and its scroll bar fill what the filter row and "Cancel" leave, inside the margins.
  ListBox& list = form.FileListBox();
  EXPECT_EQ(form.GetWidth(), 512);
  EXPECT_EQ(form.GetHeight(), 600);
  EXPECT_EQ(list.GetLeft(), 7);
  EXPECT_EQ(form.ScrollBar().Right(), 512 - 7);
  EXPECT_EQ(form.ScrollBar().GetHeight(), list.GetHeight());
  EXPECT_GT(list.GetTop(), form.FilterBox().Bottom());
  EXPECT_GT(form.CancelButton().GetTop(), list.Bottom());
  EXPECT_EQ(form.CancelButton().Bottom(), 600 - 7);
  EXPECT_EQ(form.CancelButton().Right(), 512 - 7);
  EXPECT_EQ(form.ResetButton().Right(), 512 - 7);
}

}  // namespace

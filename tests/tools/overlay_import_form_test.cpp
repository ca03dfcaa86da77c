// The overlay import form without a GL context: what its text boxes let through, and "Open",
// which runs one dialog at a time and stays disabled while it runs. (Loading and placing the
// picture needs a texture: tools/gl/overlay_render_test.cpp.)
#include "tools/OverlayImportForm.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "DrawFilesWorld.h"
#include "gui/FileDialogRequest.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/TextBox.h"
#include "platform/FileChooser.h"
#include "tools/ScreenOverlay.h"

namespace {

// Checks an overlay import form in two ways: by sending characters straight to its text boxes, and
// by following its "Open" request from click to answer. The second test swaps in a chooser backend
// that blocks on a condition variable, so the form can be examined while a dialog is still
// pending.
class OverlayImportFormTest : public testing::Test {
 protected:
  OverlayImportFormTest() {
    form.SetOverlay(&overlay);
    form.Show();
  }
  DrawFilesWorld world;
  ScreenOverlay overlay;
  // Declared last because it is built on `world.root`; it is also destroyed first, while the root
  // and overlay still exist.
  OverlayImportForm form{&world.root, "OverlayImportForm", 200, 200, 300, 300};
};

TEST_F(OverlayImportFormTest, TheBoxesTakeOnlyTheirCharacters) {
  const struct {
    TextBox& box;
    const char* name;
    std::string accepted, refused;
  } boxes[] = {
      {form.LeftBox(), "left", "-0123456789", "a.+ "},
      {form.TopBox(), "top", "-0123456789", "x.,"},
      {form.ScaleBox(), "scale", ".0123456789", "-e,"},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    // Starting from empty text lets the final comparison show that each accepted character arrived
    // once and in order.
    b.box.SetText("");
    for (char c : b.refused) EXPECT_FALSE(b.box.OnKey(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(b.box.GetText(), "");
    for (char c : b.accepted) b.box.OnKey(static_cast<unsigned char>(c));
    EXPECT_EQ(b.box.GetText(), b.accepted);
  }
}

TEST_F(OverlayImportFormTest, OpenRunsOneDialogAtATimeAndANameThatIsNoFileChangesNothing) {
  std::mutex mutex;
  std::condition_variable changed;
  int dialogs = 0;
  bool answer = false;
  platform::SetFileChooserBackend([&](const platform::ChooserRequest&) {
    std::unique_lock<std::mutex> hold(mutex);
    ++dialogs;
    changed.notify_all();
    // Waiting releases the mutex, so the test can read `dialogs` and set `answer` while the dialog
    // is held open.
    changed.wait(hold, [&] { return answer; });
    return platform::ChooserAnswer{platform::ChooserOutcome::kChosen,
                                   world.base / "no such picture.png"};
  });
  EXPECT_TRUE(form.OnOffButton().IsHidden()) << "only \"Open\" until a picture is loaded";

  form.OpenButton().Click();
  {
    // Click() returns while the backend blocks on another thread, so wait until the dialog has
    // really begun.
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return dialogs == 1; });
  }
  form.Update();
  EXPECT_TRUE(form.OpenButton().IsDisabled());
  form.OnChildActivated(&form.OpenButton());  // pressed again (a disabled button is not clicked)
  {
    std::lock_guard<std::mutex> hold(mutex);
    answer = true;
    changed.notify_all();
  }
  // The backend captures this test's locals by reference, so the request must finish before it is
  // removed.
  ASSERT_TRUE(WaitUntil([&] { return !form.OpenRequest().Busy(); }));
  platform::SetFileChooserBackend(nullptr);
  EXPECT_EQ(dialogs, 1);

  // The button is enabled again by the first update after the request ends.
  form.Update();
  EXPECT_FALSE(form.OpenButton().IsDisabled());
  EXPECT_TRUE(form.OnOffButton().IsHidden());
  EXPECT_EQ(overlay.texture, nullptr);
}

}  // namespace

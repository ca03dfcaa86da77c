// Pastes from another program through the X selection. A mebibyte pasted nothing: such a text is
// too large for one X request, so its owner hands it out in increments (INCR), which the clipboard
// read did not follow. Now it arrives whole in the text box; a text past what a box takes at once
// pastes nothing and says so on the message box. A slow owner is given a few seconds in all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "gui/Clipboard.h"
#include "gui/Control.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/TextBox.h"
#include "gui/log_tail.h"
#include "platform/XSelectionTransfer.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "x_selection_owner.h"
#include "x_window_pinger.h"

namespace x_incremental_paste_test {

namespace {

// A 1252 text of exactly `bytes` bytes: numbered lines of about a kibibyte ending in CR LF, with
// accented letters and the euro sign (two and three bytes of UTF-8), so that a piece lost, doubled
// or cut mid-character shows.
std::string WindowsText(std::size_t bytes) {
  std::string words;
  while (words.size() < 1000) words += " caf\xE9 \x80 na\xEFve";
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) text += "line " + std::to_string(line) + words + "\r\n";
  text.resize(bytes);
  return text;
}

std::string Utf8Of(const std::string& windows) {
  std::string utf8;
  for (const char c : windows) {
    if (c == '\xE9') utf8 += "\xC3\xA9";
    else if (c == '\xEF') utf8 += "\xC3\xAF";
    else if (c == '\x80') utf8 += "\xE2\x82\xAC";
    else utf8 += c;
  }
  return utf8;
}

std::string WithoutReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

constexpr char kTooMuchWord[] = "more text than a text box takes at once";

class XIncrementalPaste : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    TheMessageBox() = &messageBox_;
  }
  void TearDown() override {
    TheMessageBox() = nullptr;
    GLTestFixture::TearDown();
  }
  // What Ctrl+V in an empty box gives while the owner holds the selection.
  std::string PasteFrom(XSelectionOwner& owner) {
    EXPECT_TRUE(owner.Owns());
    TextBox box(&root_, "Box", 40, 20, 200, false, false, CaseMode::AsTyped);
    box.Paste();
    return box.GetText();
  }
  std::string ShownMessage() const {
    return messageBox_.IsHidden() ? "" : messageBox_.MessageLabel()->Text();
  }

  ScopedMonoFonts fonts_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "root", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  MessageBoxForm messageBox_{&root_, "MessageBox", kHeight / 4, kWidth / 4, kWidth / 2, kHeight / 2};
};

TEST_F(XIncrementalPaste, AMebibyteArrivesWholeInTheTextBox) {
  const std::string windows = WindowsText(kMaxClipboardBytes);
  XSelectionOwner owner({Utf8Of(windows), 65536});
  EXPECT_EQ(PasteFrom(owner), WithoutReturns(windows));
  EXPECT_GT(owner.PiecesSent(), 16) << "the owner handed the text out in increments";
  EXPECT_EQ(ShownMessage(), "");
}

TEST_F(XIncrementalPaste, ASmallTextArrivesInOneProperty) {
  XSelectionOwner owner({"na\xC3\xAFve\r\n\xE2\x82\xAC 5"});
  EXPECT_EQ(PasteFrom(owner), "na\xEFve\n\x80 5");
  EXPECT_EQ(owner.PiecesSent(), 0);
}

// The program's own copy is served by SDL while the paste waits for it: it comes back as it left.
TEST_F(XIncrementalPaste, TheProgramsOwnCopyPastesBack) {
  for (const std::string& copied : {std::string("caf\xE9\n\x80 5"), WithoutReturns(WindowsText(kMaxClipboardBytes))}) {
    CopyTextToClipboard(copied);
    TextBox box(&root_, "Box", 40, 20, 200, false, false, CaseMode::AsTyped);
    box.Paste();
    EXPECT_EQ(box.GetText().size(), copied.size());
    EXPECT_TRUE(box.GetText() == copied);
  }
}

TEST_F(XIncrementalPaste, PastTheBoxNothingIsPastedAndTheUserIsTold) {
  struct Case {
    const char* what;
    XSelectionOwner::Options owner;
  };
  const std::string one_byte_over = Utf8Of(WindowsText(kMaxClipboardBytes + 1));
  const std::string far_over(5 * kMaxClipboardBytes, 'x');
  const Case cases[] = {
      {"one byte over, announced", {one_byte_over, 65536}},
      {"far over, announced: refused before any piece", {far_over, 65536}},
      {"far over, announced as small: reading stops at the bound", {far_over, 65536, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messageBox_.Hide();
    LogTail log;
    XSelectionOwner owner(c.owner);
    EXPECT_EQ(PasteFrom(owner), "");
    EXPECT_TRUE(log.Contains("Too much data on the clipboard!!!"));
    EXPECT_NE(ShownMessage().find(kTooMuchWord), std::string::npos) << ShownMessage();
    EXPECT_LE(owner.PiecesSent(), 4 * 16 + 1) << "no more than four mebibytes of UTF-8 were taken";
  }
}

TEST_F(XIncrementalPaste, AnOwnerThatStopsPartWayPastesNothingAndTheUserIsTold) {
  XSelectionOwner owner({std::string(300000, 'y'), 65536, -1, 2});
  EXPECT_EQ(PasteFrom(owner), "");
  EXPECT_NE(ShownMessage().find("stopped sending its text part way"), std::string::npos) << ShownMessage();
}

// The paste waited up to a second for each piece with no bound on the whole: an owner sending a
// byte every 0.6 s held the window 36 s for 60 bytes, and one that sent nothing but changed another
// property of the paste window every 300 ms held it until it was killed. Now the whole transfer
// ends within its bound of a few seconds, the window answering the window manager meanwhile; past
// the bound nothing is pasted and the user is told. A close request (a termination signal) ends
// the wait at once, saying nothing: the program is ending.
TEST_F(XIncrementalPaste, ASlowOwnerIsGivenAFewSecondsInAllAndTheWindowAnswersMeanwhile) {
  using std::chrono::milliseconds;
  const std::string text(60, 'z');
  XSelectionOwner::Options byte_by_byte{text, 1};
  byte_by_byte.pieceDelay = milliseconds(600);
  XSelectionOwner::Options other_properties{text, 1, -1, 0};  // no piece at all
  other_properties.otherPropertyChanges = 100;                 // 30 s of them
  // What an owner does 300 ms or more apart, and the paste ends within its bound: no more of them.
  const int most_steps = static_cast<int>(milliseconds(platform::kClipboardTransferBound) / milliseconds(300)) + 2;
  struct Case {
    const char* what;
    XSelectionOwner::Options owner;
    bool close_requested;
    const char* told;  // "" for nothing
    int most_steps;    // of the owner's: pieces and other properties changed
  };
  const Case cases[] = {
      {"a byte every 0.6 s", byte_by_byte, false, "did not send its text in time", most_steps},
      {"other properties changed, no piece sent", other_properties, false, "stopped sending its text part way",
       most_steps},
      {"a close request waiting", byte_by_byte, true, "", 1},
  };
  XWindowPinger pinger(SDL_GL_GetCurrentWindow());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messageBox_.Hide();
    XSelectionOwner owner(c.owner);
    if (c.close_requested) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      ASSERT_EQ(SDL_PushEvent(&quit), 1);
    }
    const int answered_before = pinger.Answered();
    EXPECT_EQ(PasteFrom(owner), "");
    if (*c.told == 0) EXPECT_EQ(ShownMessage(), "");
    else EXPECT_NE(ShownMessage().find(c.told), std::string::npos) << ShownMessage();
    EXPECT_LE(owner.PiecesSent() + owner.OtherPropertyChangesMade(), c.most_steps)
        << "the paste ended long before the owner did";
    if (!c.close_requested) EXPECT_GE(pinger.Answered() - answered_before, 3) << "the window answered its pings";
    SDL_FlushEvent(SDL_QUIT);
  }
}

}  // namespace

}  // namespace x_incremental_paste_test

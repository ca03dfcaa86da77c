// The network panel drawn under Xvfb with a facade over two loopback hosts, one up and one down:
// the link state, then after a Shift click the detail text with each link, the first link's
// requests and the lock counts, each of those lines drawn in its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/LazyLock.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MouseEventArgs.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "linkserver/LinkServer.h"
#include "network/ServerInterface.h"
#include "network/link_wait.h"
#include "platform/VirtualKeys.h"
#include "support/GLTestFixture.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "viewer/shell/ZorvaneForm.h"

namespace {

constexpr ColorRGBA kWhite{255, 255, 255, 255};

class NetworkPanelRender : public GLTestFixture {
 protected:
  NetworkPanelRender() {
    server_.Start();
    base_.WriteFile("Viewer/Viewer.ini", "2\nup\ndown\n");
    const uint16_t up = server_.Port(), down = ClosedLoopbackPort();
    options_.baseFolder = base_.Path();
    options_.seamsFor = [up, down](const std::string& host) {
      return LoopbackSeams(host == "up" ? up : down);
    };
  }
  // The fonts upload their glyphs into the context that is current when they load: this one,
  // made current by the base, not whatever an earlier suite of this program left current.
  void SetUp() override {
    GLTestFixture::SetUp();
    font_.emplace();
  }
  ~NetworkPanelRender() override {
    delete TheServerInterface();
    TheServerInterface() = nullptr;
  }

  // Shows the panel over a first facade of its own making, connected, and refreshes it.
  void ShowConnected(ZorvaneForm& panel) {
    panel.SetResetOptions([this] { return options_; });
    panel.SetAtlasFolder(base_.Path());
    panel.Show();
    panel.Reset();
    ASSERT_TRUE(WaitUntil([] { return TheServerInterface()->IsConnected(); }));
    root_.Update();
  }
  // A click with Shift held (the detail toggle) and the refresh after it.
  void ShiftClick(ZorvaneForm& panel) {
    Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
    MouseEventArgs click;
    panel.OnLeftClick(click);
    Toolkit().Window.KeyState[platform::vk::kShift] = 0;
    root_.Update();
  }

  std::optional<ScopedMonoFonts> font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, 640, 480};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  linkserver::LinkServer server_{linkserver::LinkServerOptions{}};
  TempFolder base_;
  ServerInterfaceOptions options_;
};

TEST_F(NetworkPanelRender, ShowsEachLinkItsRequestsAndTheLockCount) {
  // A window wide enough for every detail line on a row of its own; the rows are read at its left.
  Toolkit().Window.Width = 1024;
  ZorvaneForm panel(&root_, "ZorvaneForm", 0, 0, 480, 90, false);
  ASSERT_NO_FATAL_FAILURE(ShowConnected(panel));
  EXPECT_EQ(panel.Status()->Text(), "Status: CONNECTED");

  ShiftClick(panel);
  ASSERT_TRUE(panel.DetailMode());
  EXPECT_FALSE(panel.ResetButton()->IsHidden());

  const std::vector<std::string>& lines = panel.Status()->Lines();
  const auto line_of = [&](const std::string& start) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int up = line_of("1) up (Vexa demo link server:");
  const int down = line_of("2) down (:");
  const int connect = line_of("\t0) Type: 0 Past: 1");
  const int locks = line_of("Critical Sections: " + std::to_string(LiveLockCount()));
  ASSERT_GE(up, 0);
  ASSERT_GT(down, up);
  ASSERT_GT(connect, down);
  ASSERT_GT(locks, connect);
  EXPECT_NE(lines[static_cast<std::size_t>(up)].find("Connected and Encrypted"), std::string::npos);
  EXPECT_NE(lines[static_cast<std::size_t>(down)].find("Not Connected"), std::string::npos);
  // Each of these lines is drawn in its own row: the panel is moved so that the row lies in the
  // middle of the small test window, and the row holds text while the rows around the label's
  // left margin stay background.
  const int label_top = kTitleBarHeight + 7 + 2;
  for (const int line : {up, down, connect, locks}) {
    SCOPED_TRACE(lines[static_cast<std::size_t>(line)]);
    panel.SetTop(100 - label_top - line * 18);
    RenderFrame([&] { root_.Render(); });
    EXPECT_TRUE(AnyPixelIs(7, 100, 7 + 200, 100 + 15, kWhite, 40));
  }
}

// In detail mode the panel was as wide as the window less 24 pixels (1476 at 1500 x 950) for a
// text of about 420: the text's width counted its lines end to end. Now it is sized to its widest
// line, the label's margins of 4 and the form's of 7 around it, and stays at its own place.
TEST_F(NetworkPanelRender, TheDetailModeIsAsWideAsItsWidestLine) {
  Toolkit().Window.Width = 1500;
  ZorvaneForm panel(&root_, "ZorvaneForm", 0, 445, 480, 90, false);
  ASSERT_NO_FATAL_FAILURE(ShowConnected(panel));
  ShiftClick(panel);
  ASSERT_TRUE(panel.DetailMode());
  int32_t widest = 0;
  for (const std::string& line : Split(panel.Status()->Text(), '\n'))
    widest = std::max(widest, Toolkit().DefaultFont->TextWidth(line));
  ASSERT_GT(widest, 0);
  // As a label of one line sizes itself: the margins added, down to a multiple of 4, plus 4.
  EXPECT_EQ(panel.Status()->GetWidth(), (widest + 2 * 4) / 4 * 4 + 4);
  EXPECT_EQ(panel.GetWidth(), panel.Status()->GetWidth() + 2 * 7);
  EXPECT_LT(panel.GetWidth(), 1500 - 24) << "not the window's width";
  EXPECT_EQ(panel.GetLeft(), 445) << "at its own place, which leaves it room";
  const std::vector<std::string>& lines = panel.Status()->Lines();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].back(), '\n') << "broken inside one of its own lines: " << lines[i];
}

// The detail text of a Shift click ran off the window's right edge: the panel grew to its widest
// line from where it stood. Now it moves left as it grows, and lines wider than the window wrap.
TEST_F(NetworkPanelRender, TheDetailTextStaysInsideTheWindow) {
  ZorvaneForm panel(&root_, "ZorvaneForm", 20, kWidth / 2, 480, 90, false);
  ASSERT_NO_FATAL_FAILURE(ShowConnected(panel));
  ShiftClick(panel);
  ASSERT_TRUE(panel.DetailMode());
  EXPECT_GE(panel.GetLeft(), 0);
  EXPECT_LE(panel.GetLeft() + panel.GetWidth(), kWidth) << "its right edge in the window";
  EXPECT_LE(panel.Status()->GetWidth() + 2 * 7, panel.GetWidth()) << "the text inside the panel";
  bool wrapped = false;
  for (const std::string& line : panel.Status()->Lines())
    wrapped |= line.rfind("1) up (Vexa demo link", 0) == 0 && line.find("Connected and Encrypted") == std::string::npos;
  EXPECT_TRUE(wrapped) << "the link's line, wider than the window, goes on in the next row";
  RenderFrame([&] { root_.Render(); });
  SaveFrame("NetworkPanelRender.DetailInsideTheWindow.png");
  EXPECT_TRUE(AnyPixelIs(panel.GetLeft() + 7, panel.GetTop() + kTitleBarHeight + 7, panel.GetLeft() + 60,
                         panel.GetTop() + kTitleBarHeight + 60, kWhite, 40))
      << "its text drawn where it now stands";

  // Back to the state line: the panel shrinks and returns to its own place. (It stayed at the
  // window's left edge, under the area-of-interest bar.)
  ShiftClick(panel);
  EXPECT_LE(panel.GetLeft() + panel.GetWidth(), kWidth);
  EXPECT_EQ(panel.Status()->Text(), "Status: CONNECTED");
  EXPECT_EQ(panel.GetLeft(), std::min(kWidth / 2, kWidth - panel.GetWidth()))
      << "back at its own place, as near as the window lets it";

  // A place the user drags it to is its own from then on: the detail text moves it left from
  // there, and the state line brings it back there.
  panel.SetLeft(kWidth / 4);
  root_.Update();
  for (const int expected_left : {-1, kWidth / 4}) {
    ShiftClick(panel);
    if (expected_left >= 0)
      EXPECT_EQ(panel.GetLeft(), expected_left);
    else
      EXPECT_LT(panel.GetLeft(), kWidth / 4) << "moved left for the detail text";
  }
}

}  // namespace

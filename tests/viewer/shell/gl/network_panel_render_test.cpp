// The network panel drawn under Xvfb with a facade over two loopback hosts, one up and one down:
// the link state, then after a Shift click the detail text with each link, the first link's
// requests and the lock counts, each of those lines drawn in its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/LazyLock.h"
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
  panel.SetResetOptions([this] { return options_; });
  panel.SetAtlasFolder(base_.Path());
  panel.Show();
  panel.Reset();  // the first facade, connected
  ASSERT_TRUE(WaitUntil([] { return TheServerInterface()->IsConnected(); }));
  root_.Update();
  EXPECT_EQ(panel.Status()->Text(), "Status: CONNECTED");

  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs click;
  panel.OnLeftClick(click);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  ASSERT_TRUE(panel.DetailMode());
  EXPECT_FALSE(panel.ResetButton()->IsHidden());
  root_.Update();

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

// The detail text of a Shift click ran off the window's right edge: the panel grew to its widest
// line from where it stood. Now it moves left as it grows, and lines wider than the window wrap.
TEST_F(NetworkPanelRender, TheDetailTextStaysInsideTheWindow) {
  ZorvaneForm panel(&root_, "ZorvaneForm", 20, kWidth / 2, 480, 90, false);
  panel.SetResetOptions([this] { return options_; });
  panel.SetAtlasFolder(base_.Path());
  panel.Show();
  panel.Reset();
  ASSERT_TRUE(WaitUntil([] { return TheServerInterface()->IsConnected(); }));
  root_.Update();

  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs click;
  panel.OnLeftClick(click);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  root_.Update();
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
  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  panel.OnLeftClick(click);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  root_.Update();
  EXPECT_LE(panel.GetLeft() + panel.GetWidth(), kWidth);
  EXPECT_EQ(panel.Status()->Text(), "Status: CONNECTED");
  EXPECT_EQ(panel.GetLeft(), std::min(kWidth / 2, kWidth - panel.GetWidth()))
      << "back at its own place, as near as the window lets it";

  // A place the user drags it to is its own from then on: the detail text moves it left from
  // there, and the state line brings it back there.
  panel.SetLeft(kWidth / 4);
  root_.Update();
  for (const int expected_left : {-1, kWidth / 4}) {
    Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
    panel.OnLeftClick(click);
    Toolkit().Window.KeyState[platform::vk::kShift] = 0;
    root_.Update();
    if (expected_left >= 0)
      EXPECT_EQ(panel.GetLeft(), expected_left);
    else
      EXPECT_LT(panel.GetLeft(), kWidth / 4) << "moved left for the detail text";
  }
}

}  // namespace

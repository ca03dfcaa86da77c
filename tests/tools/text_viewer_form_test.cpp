// The text viewer form: its history under Back, Forward, Refresh and new pages, how it comes back
// into the window, its saved state, and a structure's text fetched from the demo link server.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "DrawFilesWorld.h"
#include "TextViewerFixture.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "network/link_wait.h"
#include "platform/Clock.h"
#include "tools/ElementLink.h"
#include "tools/TextControl.h"
#include "tools/TextPageMarkup.h"

namespace {

class TextViewerForm : public TextViewerFixture {
 protected:
  void Open(std::initializer_list<int32_t> uids) {
    for (int32_t uid : uids) form->NavigateTo(uid);
  }
  void Press(PictureButton& button) { form->OnChildActivated(&button); }
};

TEST_F(TextViewerForm, BackThenANewPageCutsTheHistory) {
  EXPECT_TRUE(form->IsHidden());
  Open({1, 2, 3});
  EXPECT_FALSE(form->IsHidden());
  Press(form->BackButton());
  Press(form->BackButton());
  EXPECT_EQ(form->HistoryIndex(), 0);
  EXPECT_EQ(Page().CurrentUid(), 1);
  Press(form->BackButton());  // at the first entry: nothing
  EXPECT_EQ(form->HistoryIndex(), 0);
  Press(form->ForwardButton());
  EXPECT_EQ(Page().CurrentUid(), 2);
  EXPECT_EQ(form->History(), (std::vector<int32_t>{1, 2, 3}));
  Press(form->BackButton());
  Open({4});
  EXPECT_EQ(form->History(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(form->HistoryIndex(), 1);
  Press(form->ForwardButton());  // at the last entry: nothing
  EXPECT_EQ(form->HistoryIndex(), 1);
  EXPECT_EQ(Page().CurrentUid(), 4);
}

TEST_F(TextViewerForm, TheCurrentPageOpenedAgainIsFetchedAgainWithoutANewEntry) {
  Open({1000});
  Page().Update();
  Open({1000});
  EXPECT_EQ(form->History(), std::vector<int32_t>{1000});
  ScopedLock guard(ReplyLock());
  EXPECT_NE(Page().IncomingText()->find("<{1000}>"), std::string::npos) << "the waiting page again";
}

TEST_F(TextViewerForm, RefreshAfterAPageGivenAsTextAsksForUidMinusOne) {
  Open({1000});
  form->ShowText("results", "Search Results");
  Press(form->RefreshButton());
  EXPECT_EQ(form->History(), (std::vector<int32_t>{1000, -1}));
  EXPECT_EQ(Page().CurrentUid(), -1);
  EXPECT_TRUE(Logged("Navigate To URL (UID=-1)"));
}

TEST_F(TextViewerForm, AFormDraggedOutOfViewComesBackWhenAPageOpens) {
  const int32_t h = Toolkit().Window.Height;
  const int32_t w = Toolkit().Window.Width;
  const int32_t half = form->GetWidth() / 2;
  const struct {
    int32_t top, left, expectedTop, expectedLeft;
  } cases[] = {
      {h - 11, 20, h - 11, 20},
      {h - 10, 20, 100, 20},
      {-1, 20, 100, 20},
      {0, 20, 0, 20},
      // The middle left of the window, on its edges, and right of it.
      {50, -half - 1, 50, 100},
      {50, -half, 50, -half},
      {50, w - half, 50, w - half},
      {50, w - half + 1, 50, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.top) + ", " + std::to_string(c.left));
    form->SetTop(c.top);
    form->SetLeft(c.left);
    form->NavigateTo(7);
    EXPECT_EQ(form->GetTop(), c.expectedTop);
    EXPECT_EQ(form->GetLeft(), c.expectedLeft);
  }
}

TEST_F(TextViewerForm, TheCloseBoxHidesTheFormAndKeepsTheHistory) {
  Open({1, 2});
  form->OnChildActivated(form->CloseBox());
  EXPECT_TRUE(form->IsHidden());
  EXPECT_EQ(form->History(), (std::vector<int32_t>{1, 2}));
}

TEST_F(TextViewerForm, ItsStateIsTheFormsUnderAnElementOfItsName) {
  form->Show();
  form->SetTop(40);
  TiXmlElement saved("State");
  ASSERT_TRUE(form->SaveOrLoadState(true, 0, &saved));
  const TiXmlElement* own = saved.FirstChildElement("HTMLForm");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->FirstChildElement("HTMLFormBase"), nullptr);
  EXPECT_TRUE(Logged("HTMLForm Save Load"));

  form->Hide();
  form->SetTop(300);
  ASSERT_TRUE(form->SaveOrLoadState(false, 0, &saved));
  EXPECT_FALSE(form->IsHidden());
  EXPECT_EQ(form->GetTop(), 40);
  TiXmlElement empty("State");
  EXPECT_TRUE(form->SaveOrLoadState(false, 0, &empty)) << "nothing saved: nothing to load";
  EXPECT_FALSE(form->SaveOrLoadState(false, 0, nullptr));
}

TEST_F(TextViewerForm, AStructuresTextComesFromTheServerWithItsLinks) {
  TempFolder served;
  served.WriteFile(
      "Texts/1000.txt",
      "Liver\n<HR>\nSee also <{1001}> (only the link stays)\n<[{https://example.org, Atlas}]>");
  ServedLink link(base, served);
  form->NavigateTo(1000);
  ASSERT_TRUE(WaitUntil([&] {
    Page().Update();
    return Page().PageText().rfind("Liver\n", 0) == 0;
  }));
  EXPECT_EQ(Elements(),
            (std::vector<std::string>{"Label:Liver", "-", "HR", "-", "ElementLink:\tAorta", "-",
                                      "URLLink:\tAtlas", "-"}));
  EXPECT_TRUE(link.Server().WaitForRequests(1, std::chrono::seconds(20)));
  bool asked = false;
  for (const std::string& request : link.Server().Received())
    asked |= request == "Sending UID: 1000";
  EXPECT_TRUE(asked);

  // A structure link on the page opens that structure's page.
  MouseEventArgs click;
  Nth<ElementLink>(0)->OnLeftClick(click);
  EXPECT_EQ(form->History(), (std::vector<int32_t>{1000, 1001}));
  EXPECT_EQ(form->Text(), "Aorta");
}

// Unanswered because the link was down, the page asked again only on Refresh; now the link
// coming back (connected again to the server) asks again by itself.
TEST_F(TextViewerForm, AnUnansweredPageAsksAgainWhenTheLinkComesBack) {
  TempFolder served;
  served.WriteFile("Texts/1000.txt", "Liver\nThe largest gland.");
  linkserver::LinkServerOptions options;
  options.folder = served.Path();
  uint16_t port = 0;
  {
    linkserver::LinkServer probe(options);  // a free port, with nobody listening on it afterwards
    ASSERT_TRUE(probe.Start());
    port = probe.Port();
    probe.Stop();
  }
  base.WriteFile("Viewer/Viewer.ini", "1\nserver\n");
  ServerInterfaceOptions link;
  link.baseFolder = base.Path();
  link.settings = QuickLinkSettings();
  link.seamsFor = [port](const std::string&) { return LoopbackSeams(port); };
  ServerInterface facade(std::move(link));
  TheServerInterface() = &facade;
  struct Unlink {
    ~Unlink() { TheServerInterface() = nullptr; }
  } unlink;  // before the facade goes, also when an assertion ends the test early
  facade.ConnectAll();

  platform::ScopedFakeClock clock(0);
  form->NavigateTo(1000);
  // The request has failed on the link that is down (not merely waited in the queue).
  const WinsockClientThread& client = facade.Client(0);
  ASSERT_TRUE(WaitUntil([&] { return client.NextIndex() == client.QueueLength(); }));
  clock.Advance(TextControl::kReplyWaitMs);
  Page().Update();
  Page().Update();
  EXPECT_EQ(Page().PageText(), NormalizePageText(UnansweredPageText(1000, 10)));

  options.port = port;
  linkserver::LinkServer server(options);
  ASSERT_TRUE(server.Start());
  // A connect asked for while the first attempt (to the closed port) still runs is folded into
  // that attempt, so it is asked again until the link is up, as the program's keep-alive does.
  ASSERT_TRUE(WaitUntil([&] {
    facade.ConnectAll();
    return facade.IsConnected();
  }));
  const bool served_page = WaitUntil([&] {
    Page().Update();
    return Page().PageText().rfind("Liver\n", 0) == 0;
  });
  EXPECT_TRUE(served_page) << Page().PageText();
  EXPECT_TRUE(Logged("Link Back: Asking Again (UID=1000)"));
}

// A page one byte over the link's bound was refused and the rest of its bytes read as the next
// page, which failed too; both ended, ten seconds later, as "The server did not answer". Now the
// long page says at once that it is too long, with its size and the limit, and the next page is
// read on a link made again.
TEST_F(TextViewerForm, APageOverTheLinksBoundIsSaidAtOnceAndTheNextPageIsShown) {
  const auto limit = static_cast<std::size_t>(QuickLinkSettings().maxTextPacketBytes);
  std::string long_page = "Liver\n";
  while (long_page.size() <= limit) long_page += "A line of a page one byte too long.\n";
  long_page.resize(limit + 1);
  TempFolder served;
  served.WriteFile("Texts/1000.txt", long_page);
  served.WriteFile("Texts/1001.txt", "Aorta\nThe largest artery.");
  ServedLink link(base, served);
  platform::ScopedFakeClock clock(0);  // the wait bound never passes: what shows comes at once

  form->NavigateTo(1000);
  const bool said = WaitUntil([&] {
    Page().Update();
    return Page().PageText().find("too long to show") != std::string::npos;
  });
  EXPECT_TRUE(said) << Page().PageText();
  EXPECT_NE(Page().PageText().find(std::to_string(limit + 1) + " bytes, more than the " +
                                   std::to_string(limit) + " bytes"),
            std::string::npos)
      << Page().PageText();
  EXPECT_EQ(Elements()[2], "ElementLink:\tLiver");

  form->NavigateTo(1001);
  const bool shown = WaitUntil([&] {
    Page().Update();
    return Page().PageText() == "Aorta\nThe largest artery.";
  });
  EXPECT_TRUE(shown) << Page().PageText();
  EXPECT_EQ(link.Server().Connections(), 2) << "the refused page's connection was not read again";
}

// Quick clicks on structures were each asked for and waited for in turn behind a slow first
// page, and every reply was built as a page. Now only the page last asked for goes out once the
// one under way is over, and it is the one shown.
TEST_F(TextViewerForm, OfManyQuickRequestsOnlyTheLastIsWaitedForAndShown) {
  TempFolder served;
  served.WriteFile("Texts/1000.txt", "Liver\nThe largest gland.");
  served.WriteFile("Texts/1001.txt", "Aorta\nThe largest artery.");
  linkserver::Misbehaviour slow_first_page;  // unanswered until the link's time-out, a second
  slow_first_page.kind = linkserver::Misbehaviour::Kind::kStall;
  slow_first_page.on = linkserver::AnswerKind::kText;
  slow_first_page.times = 1;
  ServedLink link(base, served, "", slow_first_page);
  const auto page_requests = [&] {
    int count = 0;
    for (const std::string& request : link.Server().Received()) count += request.rfind("Sending UID: ", 0) == 0;
    return count;
  };
  platform::ScopedFakeClock clock(0);
  form->NavigateTo(1000);
  ASSERT_TRUE(WaitUntil([&] { return page_requests() == 1; })) << "the first request under way";
  for (int click = 0; click < 20; ++click) form->NavigateTo(1000 + click % 2);
  form->NavigateTo(1001);
  const bool shown = WaitUntil([&] {
    Page().Update();
    return Page().PageText() == "Aorta\nThe largest artery.";
  });
  EXPECT_TRUE(shown) << Page().PageText();
  EXPECT_LE(page_requests(), 2) << "the request under way and the last one";
  Page().Update();
  EXPECT_EQ(Page().PageText(), "Aorta\nThe largest artery.") << "no earlier reply follows it";
}

// A reply broken off by the server left the link up but out of step and the page waiting; it
// asked again only once it had seen the link down, which it never did. Now the broken exchange
// makes the link again and the page asks again by itself at once.
TEST_F(TextViewerForm, APageWhoseReplyBrokeOffAsksAgainOnceTheLinkIsMadeAgain) {
  TempFolder served;
  served.WriteFile("Texts/1000.txt", "Liver\nThe largest gland.");
  linkserver::Misbehaviour broken_once;
  broken_once.kind = linkserver::Misbehaviour::Kind::kDropAfterBytes;
  broken_once.on = linkserver::AnswerKind::kText;
  broken_once.bytes = 10;
  broken_once.times = 1;
  ServedLink link(base, served, "", broken_once);
  platform::ScopedFakeClock clock(0);
  form->NavigateTo(1000);
  const bool served_page = WaitUntil([&] {
    Page().Update();
    return Page().PageText().rfind("Liver\n", 0) == 0;
  });
  EXPECT_TRUE(served_page) << Page().PageText();
  EXPECT_TRUE(Logged("Link Back: Asking Again (UID=1000)"));
  EXPECT_EQ(link.Server().Connections(), 2);
}

}  // namespace

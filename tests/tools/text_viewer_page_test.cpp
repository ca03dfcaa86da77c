// The text viewer's page: the markup of each line, the waiting page, when a page is rebuilt, the
// pictures it refuses, and what the wheel and the links do under the mouse.
#include <gtest/gtest.h>

#include "TextViewerFixture.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureMenu.h"
#include "core/FileHelpers.h"
#include "gui/PictureButton.h"
#include "gui/PictureControl.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "tools/ElementLink.h"
#include "core/ProgramSettings.h"
#include "tools/StructureMatches.h"
#include "tools/TextPageCut.h"
#include "tools/TextPageElements.h"
#include "tools/TextPageMarkup.h"
#include "tools/URLLink.h"

namespace {

TEST(TextPageMarkup, EachLineBecomesTheElementOfItsFirstMarker) {
  using Kind = PageElementKind;
  const struct {
    const char* line;
    Kind kind;
    int32_t uid;
    bool hasLinkText;
    const char* linkText;
    const char* target;
  } cases[] = {
      {"<{1000}>", Kind::StructureLink, 1000, false, "", ""},
      {"<{1000, the liver}>", Kind::StructureLink, 1000, true, "the liver", ""},
      // Words around a marker are dropped; a link before a rule on the same line wins.
      {"see <{1001, aorta}> here", Kind::StructureLink, 1001, true, "aorta", ""},
      {"<HR> and <{7}>", Kind::StructureLink, 7, false, "", ""},
      // The text starts two characters after the comma, whatever they are.
      {"<{5,xy}>", Kind::StructureLink, 5, true, "y", ""},
      {"<{5,}>", Kind::StructureLink, 5, true, "", ""},
      // Without its closing marker the content runs to the end of the line.
      {"<{12, open", Kind::StructureLink, 12, true, "open", ""},
      {"<[{https://example.org/a?b=1, Example}]>", Kind::WebLink, 0, false, "Example",
       "https://example.org/a?b=1"},
      {"<([Pictures/liver.png])>", Kind::Picture, 0, false, "", "Pictures/liver.png"},
      {"  <HR>  ", Kind::Rule, 0, false, "", ""},
      {"Plain words, with a comma", Kind::Text, 0, false, "", ""},
      {"", Kind::Text, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PageLine parsed = ParsePageLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.uid, c.uid);
    EXPECT_EQ(parsed.hasLinkText, c.hasLinkText);
    EXPECT_EQ(parsed.linkText, c.linkText);
    EXPECT_EQ(parsed.target, c.target);
    EXPECT_EQ(parsed.text, c.kind == Kind::Text ? c.line : "");
  }
}

TEST(TextPageMarkup, ThreeTabsBecomeOneAndBothBreakMarkersSplitLines) {
  EXPECT_EQ(NormalizePageText("a\t\t\t\t\t\tb\t\tc"), "a\t\tb\t\tc");
  EXPECT_EQ(PageLines(NormalizePageText("one<br>two<BR>three")),
            (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(PageLines(NormalizePageText("x<Br>y")), (std::vector<std::string>{"x<Br>y"}));
}

// Escaped text shows as it is: every marker in it stays text, on one line.
TEST(TextPageMarkup, EscapedTextIsOneTextRunShownAsItIs) {
  for (const char* text :
       {"<{1000}>", "<{1000, Liver}>", "<[{https://example.org, Example}]>", "<([../../x.png])>",
        "<HR>", "a<br>b<BR>c", "}> ])> }]> <", "<<{{}}>>", "plain, with a comma"}) {
    SCOPED_TRACE(text);
    const std::vector<std::string> lines = PageLines(NormalizePageText(EscapePageText(text)));
    ASSERT_EQ(lines.size(), 1u);
    const PageLine parsed = ParsePageLine(lines[0]);
    EXPECT_EQ(parsed.kind, PageElementKind::Text);
    EXPECT_EQ(parsed.text, text);
  }
  EXPECT_EQ(ParsePageLine(EscapePageText("two\nlines")).text, "two lines");
}

class TextViewerPage : public TextViewerFixture {};

// A page of n lines "line <i>", each ended by a line feed.
std::string NumberedLines(std::size_t n) {
  std::string page;
  for (std::size_t i = 0; i < n; ++i) page += "line " + std::to_string(i) + "\n";
  return page;
}

// A raw page, the part of it shown (ending in the notice when cut) and the page's line count.
struct PageCutCase {
  const char* label;
  std::string page;
  std::string shown;
  bool cut;
  std::size_t lines;
};
void ExpectCutAsListed(const PageCutCase& c) {
  SCOPED_TRACE(c.label);
  const CutPage shown = CutPageToShownPart(c.page);
  EXPECT_TRUE(shown.text == c.shown) << shown.text.size() << " bytes shown, " << c.shown.size() << " expected";
  EXPECT_EQ(shown.cut, c.cut);
  EXPECT_EQ(shown.lines, c.lines);
}

// page -> the part shown (ending in the notice when cut) and the page's line count
TEST(TextPageCut, APageIsShownUpToItsLineOrByteBoundAndACutOneEndsInTheNotice) {
  const std::string notice = kPageCutNotice;
  const std::string at_line_bound = NumberedLines(kMaxShownPageLines);
  const std::string one_line_over = NumberedLines(kMaxShownPageLines + 1);
  const std::string one_long_line(kMaxShownPageBytes + 10, 'a');
  const std::string many_lines = NumberedLines(21400);
  const PageCutCase cases[] = {
      {"empty", "", "", false, 0},
      {"short, no last line feed", "a\nb", "a\nb", false, 2},
      {"at the line bound", at_line_bound, at_line_bound, false, kMaxShownPageLines},
      {"a line over", one_line_over, at_line_bound + notice, true, kMaxShownPageLines + 1},
      {"many lines", many_lines, at_line_bound + notice, true, 21400},
      {"one line past the byte bound", one_long_line,
       one_long_line.substr(0, kMaxShownPageBytes) + "\n" + notice, true, 1},
  };
  for (const auto& c : cases) ExpectCutAsListed(c);
  // Long lines reach the byte bound before the line bound: cut inside the line it falls into.
  const std::string wide_lines(kMaxShownPageBytes, 'w');
  std::string wide;
  for (std::size_t at = 0; at < wide_lines.size() * 2; at += 200) wide += wide_lines.substr(0, 199) + "\n";
  const CutPage shown = CutPageToShownPart(wide);
  ASSERT_TRUE(shown.cut);
  EXPECT_EQ(shown.text, wide.substr(0, kMaxShownPageBytes) + "\n" + notice);
  // The link takes in full every page the viewer shows in full.
  EXPECT_GE(settings::kMaxTextPacketBytes.defaultInteger, static_cast<int64_t>(kMaxShownPageBytes));
}

// A page of 250,000 "<br>" (1 MB) or 900 KB of "\t\t\t" froze the program for seconds at every
// request: each replacement ran over the whole page, moving the rest of it at every occurrence,
// before the cut. Now the replacements are made as the page is read, on the shown part only, and
// the bounds count the page after them, as before.
// raw page -> the part shown (ending in the notice when cut) and the page's line count
TEST(TextPageCut, TheReplacementsAreMadeOnTheShownPartAndTheBoundsCountTheirResult) {
  const std::string notice = kPageCutNotice;
  std::string breaks, tabs, break_lines, fed_lines;
  for (int i = 0; i < 250000; ++i) breaks += i % 2 == 0 ? "<br>" : "<BR>";
  for (int i = 0; i < 300000; ++i) tabs += "\t\t\t";
  for (std::size_t i = 0; i < kMaxShownPageLines; ++i) {
    break_lines += "x<br>";
    fed_lines += "x\n";
  }
  const std::string bytes_less_one(kMaxShownPageBytes - 1, 'a');
  const PageCutCase cases[] = {
      {"markup within the bounds", "a<br>b\t\t\t\t\t\tc<BR>d<Br>", "a\nb\t\tc\nd<Br>", false, 3},
      {"a break ends the page", "a<br>", "a\n", false, 1},
      {"tabs and breaks run together", "\t\t\t\t<br>\t\t<br>", "\t\t\n\t\t\n", false, 2},
      {"broken markers stay", "<b<br>r>\t\t", "<b\nr>\t\t", false, 2},
      {"250,000 breaks", breaks, std::string(kMaxShownPageLines, '\n') + notice, true, 250000},
      {"900 KB of tabs", tabs, std::string(kMaxShownPageBytes, '\t') + "\n" + notice, true, 1},
      {"lines made by breaks meet the line bound", break_lines + "tail", fed_lines + notice, true,
       kMaxShownPageLines + 1},
      {"a break is one byte at the byte bound", bytes_less_one + "<br>more", bytes_less_one + "\n" + notice, true, 2},
  };
  for (const auto& c : cases) {
    ExpectCutAsListed(c);
    if (!c.cut) {
      EXPECT_EQ(CutPageToShownPart(c.page).text, NormalizePageText(c.page)) << "a page shown whole is the page replaced";
    }
  }
}

// A 1 MB page of 21,400 lines made 21,400 controls, and every frame then cost the square of them:
// the program froze. Now the page shows its first lines, says where it was cut, and logs it once.
TEST_F(TextViewerPage, ALongPageShowsItsFirstLinesAndSaysThatItWasCut) {
  Show(NumberedLines(21400));
  const std::vector<std::string> elements = Elements();
  ASSERT_EQ(elements.size(), 2 * (kMaxShownPageLines + 1));
  EXPECT_EQ(elements[0], "Label:line 0");
  EXPECT_EQ(elements[elements.size() - 4], "Label:line " + std::to_string(kMaxShownPageLines - 1));
  EXPECT_EQ(elements[elements.size() - 2], std::string("Label:") + kPageCutNotice);
  EXPECT_TRUE(Logged("Text Page Cut (UID=-1, Lines=21400)"));
  EXPECT_EQ(Page().ContentHeight(), Page().Content().GetHeight()) << "measured at the page's layout";
  // A short page after it shows whole again.
  Show("one\ntwo");
  EXPECT_EQ(Elements(), (std::vector<std::string>{"Label:one", "-", "Label:two", "-"}));
}

// A page of 250,000 "<br>" froze the program for seconds: the view now shows its first lines and
// the line count after the replacements, like any long page.
TEST_F(TextViewerPage, APageOfBreaksShowsItsFirstLinesAndSaysThatItWasCut) {
  std::string breaks;
  for (int i = 0; i < 250000; ++i) breaks += "<br>";
  Show("top<br>" + breaks);
  const std::vector<std::string> elements = Elements();
  ASSERT_EQ(elements.size(), 2 * (kMaxShownPageLines + 1));
  EXPECT_EQ(elements[0], "Label:top");
  EXPECT_EQ(elements[2], "Label:");
  EXPECT_EQ(elements[elements.size() - 2], std::string("Label:") + kPageCutNotice);
  EXPECT_TRUE(Logged("Text Page Cut (UID=-1, Lines=250001)"));
}

// Typed markup in the search text became a link, a picture request or extra lines on the results
// page; now the page shows the text as typed, and a name with markup shows as that name.
TEST_F(TextViewerPage, AResultsPageShowsTypedMarkupAsTextAndMakesNoLinkOfIt) {
  const std::string typed =
      "<{1000}> <[{https://example.org, Example}]> <([Pictures/x.png])> <HR> one<BR>two {";
  Show(StructureResultsPage(StructureNames(), typed));
  const std::vector<std::string> elements = Elements();
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0], "Label:Your search for " + typed + " returned the follow results: ");
  for (const std::string& element : elements)
    for (const char* made : {"ElementLink", "URLLink", "PictureControl", "HR"})
      EXPECT_NE(element.rfind(made, 0), 0u) << element;

  Name(1002, "Odd <{1000}> <BR> name");
  StructureNames().byUid[1002]->Flag = 1;
  Show(StructureResultsPage(StructureNames(), "odd"));
  ASSERT_NE(Nth<ElementLink>(0), nullptr);
  EXPECT_EQ(Nth<ElementLink>(0)->Uid(), 1002);
  EXPECT_EQ(Nth<ElementLink>(0)->Text(), "\tOdd <{1000}> <BR> name");
  EXPECT_EQ(Nth<ElementLink>(1), nullptr) << "one link: the match itself";
}

TEST_F(TextViewerPage, TheWaitingPageNamesTheStructureAndWaitsForTheServer) {
  Page().RequestText(1000);
  EXPECT_EQ(Page().CurrentUid(), 1000);
  EXPECT_EQ(form->Text(), "Liver");
  Page().Update();
  const std::string please = "Label:Please wait while we retrieve the information you requested. ";
  const std::string first_time =
      "Label:If this is your first time requesting text information, it may take a little longer "
      "than normal to authorize this computer. ";
  EXPECT_EQ(Elements(),
            (std::vector<std::string>{"Label:Name", "-", "ElementLink:\tLiver", "-", "Label:", "-",
                                      "HR", "-", "Label:", "-", please, "-", "Label:", "-",
                                      first_time, "-", "Label:", "-"}));
  // Without a server nothing else arrives: the waiting page stays.
  Page().Update();
  EXPECT_EQ(Elements().size(), 18u);
}

// With the link server down the page said "Please wait..." for ever under the caption of the
// page before; now the caption names the structure asked for, and once the link's wait bound
// passes without a reply the page says that the server did not answer; Refresh asks again.
TEST_F(TextViewerPage, AfterTheWaitBoundWithoutAReplyThePageSaysTheServerDidNotAnswer) {
  platform::ScopedFakeClock clock(5000);
  form->ShowText("Results", "");
  form->SetText("Search results");
  form->NavigateTo(4242);  // no name
  EXPECT_EQ(form->Text(), "Structure 4242") << "not the results page's caption";
  form->NavigateTo(1000);
  EXPECT_EQ(form->Text(), "Liver");
  Page().Update();
  clock.Advance(TextControl::kReplyWaitMs - 1);
  Page().Update();
  EXPECT_NE(Page().PageText().find("Please wait"), std::string::npos) << "still within the bound";
  clock.Advance(1);
  Page().Update();
  EXPECT_EQ(Page().PageText(), NormalizePageText(UnansweredPageText(1000, 10)));
  EXPECT_EQ(Elements()[2], "ElementLink:\tLiver");
  EXPECT_EQ(Elements()[10], "Label:The server did not answer within 10 seconds. ");
  EXPECT_TRUE(Logged("Text Request Unanswered (UID=1000)"));

  form->OnChildActivated(&form->RefreshButton());
  Page().Update();
  EXPECT_NE(Page().PageText().find("Please wait"), std::string::npos) << "asked again";
  // A reply that comes as the bound passes wins over the unanswered page, which never follows it.
  clock.Advance(TextControl::kReplyWaitMs);
  {
    ScopedLock guard(ReplyLock());
    *Page().IncomingText() = "Liver\nlate";
  }
  Page().Update();
  EXPECT_EQ(Page().PageText(), "Liver\nlate");
  clock.Advance(TextControl::kReplyWaitMs);
  Page().Update();
  EXPECT_EQ(Page().PageText(), "Liver\nlate");
}

TEST_F(TextViewerPage, StructureLinksShowTheirNameOrTheirOwnTextAndAnEmptyOneHasNoSpacer) {
  Show("<{1001}>\n<{1000, the liver}>\n<{1000, \tTabbed}>\n<{4242}>\nafter");
  EXPECT_EQ(Elements(), (std::vector<std::string>{
                            "ElementLink:\tAorta", "-", "ElementLink:\tthe liver", "-",
                            "ElementLink:\tTabbed", "-", "ElementLink:", "Label:after", "-"}));
  EXPECT_EQ(Nth<ElementLink>(1)->Uid(), 1000);
  EXPECT_EQ(Nth<ElementLink>(3)->Uid(), 4242);
  EXPECT_EQ(Page().CurrentUid(), -1);
}

TEST_F(TextViewerPage, OnlyAWaitingTextRebuildsThePageAndAnEqualReplyStillDoes) {
  Show("<HR>\nwords");
  Control* rule = Nth<HR>(0);
  ASSERT_NE(rule, nullptr);
  Page().Update();  // nothing waits: the same elements stay
  EXPECT_EQ(Nth<HR>(0), rule);
  EXPECT_EQ(Page().PageText(), "<HR>\nwords");
  EXPECT_EQ(Page().Title(), "<HR>\nwords");

  {
    ScopedLock guard(ReplyLock());
    *Page().IncomingText() = "<HR>\nwords";
  }
  Page().Update();
  EXPECT_EQ(Elements(), (std::vector<std::string>{"HR", "-", "Label:words", "-"}));
  ScopedLock guard(ReplyLock());
  EXPECT_EQ(*Page().IncomingText(), "") << "the reply is taken";

  form->ShowText("results", "Search Results");
  Page().Update();
  EXPECT_EQ(Page().Title(), "Search Results");
}

TEST_F(TextViewerPage, APicturePathThatWouldLeaveTheBaseFolderIsNotLoaded) {
  Show("<([../outside.png])>\n<([/etc/passwd])>\n<([C:\\x.png])>\n<([Pictures/liver.png])>");
  ASSERT_EQ(Elements().size(), 8u);
  for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(Nth<PictureInfo>(n)->Path(), "") << n;
  EXPECT_EQ(Nth<PictureInfo>(3)->Path(), BaseFolder() + "/Pictures/liver.png");
  EXPECT_EQ(Nth<PictureInfo>(3)->Name(), "PictureControl");
}

TEST_F(TextViewerPage, ElementsAreAsWideAsThePageAllowsAndTheRuleHalfALineHigh) {
  Show("a rather long line of words that the page must wrap onto a second line at least\n<HR>");
  const int32_t wide = std::max(100, Page().GetWidth() - 30);
  EXPECT_EQ(Nth<TextInfo>(0)->GetWidth(), wide);
  EXPECT_GT(Nth<TextInfo>(0)->Lines().size(), 1u);
  EXPECT_EQ(Nth<HR>(0)->GetHeight(), Toolkit().DefaultFont->LineHeight() / 2);
  MouseEventArgs on_rule;
  on_rule.x = Nth<HR>(0)->GetLeft() + 5;
  on_rule.y = Nth<HR>(0)->GetTop() + 1;
  EXPECT_FALSE(Nth<HR>(0)->Contains(on_rule));
}

TEST_F(TextViewerPage, TheWheelOverAnyElementScrollsThreeLinesOrOneWithShift) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
  Show(many);
  const float content = static_cast<float>(Page().Content().GetHeight());
  const float line = static_cast<float>(Toolkit().DefaultFont->LineHeight());
  ASSERT_GT(content, static_cast<float>(Page().GetHeight()));
  MouseEventArgs down;
  down.wheel = -1;
  Nth<TextInfo>(5)->OnMouseWheel(down);
  EXPECT_TRUE(down.handled);
  EXPECT_NEAR(Page().VerticalBar().GetPosition(), 3 * line / content, 1e-5);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs up;
  up.wheel = 1;
  Page().OnMouseWheel(up);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  EXPECT_NEAR(Page().VerticalBar().GetPosition(), 2 * line / content, 1e-5);
  for (int i = 0; i < 5; ++i) {
    MouseEventArgs more_up;
    more_up.wheel = 1;
    Page().OnMouseWheel(more_up);
  }
  EXPECT_EQ(Page().VerticalBar().GetPosition(), 0.0f) << "never above the top";
  // A new page starts at the top.
  Page().VerticalBar().SetPosition(0.5f);
  form->ShowText("x", "");
  EXPECT_EQ(Page().VerticalBar().GetPosition(), 0.0f);
}

TEST_F(TextViewerPage, AStructureLinkHighlightsOpensThePageSwitchesTheStructureOrOpensItsMenu) {
  Show("<{1001}>");
  ElementLink& link = *Nth<ElementLink>(0);
  Page().Update();  // binds the link's state
  ObjectState& aorta = *link.State();
  EXPECT_EQ(link.CurrentColor(), DefaultHoverColor);

  MouseEventArgs move;
  link.OnMouseMove(move);
  EXPECT_TRUE(move.handled);
  EXPECT_TRUE(aorta.Highlighted);
  EXPECT_EQ(document->highlightedName, "Aorta");
  EXPECT_EQ(link.CurrentColor(), (ColorRGBA{255, 255, 255, 255}));

  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  MouseEventArgs shift_click;
  link.OnLeftClick(shift_click);
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  EXPECT_TRUE(aorta.ShowLeft && aorta.ShowRight);
  EXPECT_TRUE(form->History().empty()) << "a Shift click opens no page";
  ObjectStateRegistry::ClearHighlight(false, document->Actions());
  aorta.Color = {10, 200, 30, 255};
  EXPECT_EQ(link.CurrentColor(), (ColorRGBA{10, 200, 30, 255}));

  // A plain click goes through the document to the form's NavigateTo.
  MouseEventArgs click;
  link.OnLeftClick(click);
  EXPECT_TRUE(click.handled);
  EXPECT_EQ(form->History(), std::vector<int32_t>{1001});
  EXPECT_TRUE(Logged("Navigate To URL (UID=1001)"));
  EXPECT_EQ(Page().CurrentUid(), 1001);

  // A right click opens the shared structure menu for the link's structure.
  MouseEventArgs right;
  link.OnRightClick(right);
  EXPECT_TRUE(right.handled);
  EXPECT_EQ(StructureMenuTarget(), &aorta);
}

TEST_F(TextViewerPage, AWebLinkOpensOnlyWebAddressesAndTakesThePointerOnlyOverItsText) {
  Show(
      "<[{https://example.org/liver, Liver atlas}]>\n<[{file:///etc/passwd, Local}]>\n"
      "<[{javascript:alert(1), Script}]>");
  URLLink& web = *Nth<URLLink>(0);
  EXPECT_EQ(web.Text(), "\tLiver atlas");
  EXPECT_EQ(web.Address(), "https://example.org/liver");
  EXPECT_EQ(Nth<URLLink>(1)->Number(), web.Number() + 1);
  for (std::size_t n = 0; n < 3; ++n) {
    MouseEventArgs click;
    Nth<URLLink>(n)->OnLeftClick(click);
    EXPECT_TRUE(click.handled);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/liver"});
  EXPECT_FALSE(web.State()->Highlighted) << "the last click highlighted its own link";
  EXPECT_TRUE(Nth<URLLink>(2)->State()->Highlighted);
  MouseEventArgs move;
  web.OnMouseMove(move);
  EXPECT_TRUE(web.State()->Highlighted);
  EXPECT_EQ(web.CurrentColor(), web.TextColor());
  MouseEventArgs past_text;
  past_text.x = web.GetLeft() + Toolkit().DefaultFont->TextWidth(web.Text()) + 5;
  past_text.y = web.GetTop() + 2;
  EXPECT_FALSE(web.Contains(past_text));
  past_text.x -= 10;
  EXPECT_TRUE(web.Contains(past_text));
  // A link text of a megabyte takes the pointer anywhere right of its start, measured only that far.
  web.SetText(std::string(1 << 20, 'w'));
  past_text.x = web.GetLeft() + 5000;
  EXPECT_TRUE(web.Contains(past_text));
  past_text.x = web.GetLeft() - 1;
  EXPECT_FALSE(web.Contains(past_text));
}

}  // namespace

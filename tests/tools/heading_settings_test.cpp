// The headings files: what makes a file unusable (and leaves the settings as they were), which
// Header entries are skipped, that reading adds to the settings without emptying them, and that
// writing gives every entry in ascending UID with its four attributes, read back the same.
#include <gtest/gtest.h>

#include "ReportFixture.h"

namespace {

// The tests seed the shared map behind HeadingSettings() directly, run the file reader or writer
// on small XML files, and compare the map or the file text afterwards. Sizes and whole listings
// are compared, so each test relies on the map being empty when it starts.
class HeadingSettingsTest : public ReportFixture {};

TEST_F(HeadingSettingsTest, UnusableFilesAreRefusedAndChangeNothing) {
  // Disabled with order 40 differs from what a UID without an entry reports, so losing this entry
  // would show in the checks below.
  HeadingSettings()[9] = HeadingSetting{9, "Kept", false, 40};
  // The last two cases hold a complete set of attributes, so only the root name or the element
  // name can cause the refusal.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"not xml", "<CustomHeaders><Header"},
      {"other root", "<Headers><Header UID=\"1\" Enabled=\"1\" Order=\"0\" Text=\"A\"/></Headers>"},
      {"no Header",
       "<CustomHeaders><Other UID=\"1\" Enabled=\"1\" Order=\"0\" Text=\"A\"/>"
       "</CustomHeaders>"},
  };
  EXPECT_FALSE(ReadHeadingSettingsFile("Missing.xml"));
  for (const auto& [what, content] : files) {
    WriteFile("Bad.xml", content);
    EXPECT_FALSE(ReadHeadingSettingsFile("Bad.xml")) << what;
  }
  // Still one entry: UID 1 from the refused files was not added, and UID 9 was not dropped.
  ASSERT_EQ(HeadingSettings().size(), 1u);
  EXPECT_FALSE(HeadingSettingEnabled(9));
  EXPECT_EQ(HeadingSettingOrder(9), 40);
  EXPECT_TRUE(HeadingSettingEnabled(4));  // no entry: enabled, last
  EXPECT_EQ(HeadingSettingOrder(4), 2147483647);
}

TEST_F(HeadingSettingsTest, ReadsFromTheFirstHeaderOnAndSkipsBrokenEntries) {
  HeadingSettings()[9] = HeadingSetting{9, "Kept", false, 40};
  // UID 2 is also in the file, so its text, switch and order must all be replaced, while UID 9 is
  // not and must stay.
  HeadingSettings()[2] = HeadingSetting{2, "Old", false, 7};
  // Element names matter only until the first Header: Note is passed over, yet Extra is read. An
  // empty text, a UID or Enabled that is no number, or a missing Order drops that entry alone, and
  // Enabled 2 counts as on.
  WriteFile("CustomAoI.xml",
            "<?xml version=\"1.0\" ?>\n<CustomHeaders>\n"
            "<Note UID=\"5\" Enabled=\"1\" Order=\"1\" Text=\"before the first Header\"/>\n"
            "<Header UID=\"2\" Enabled=\"1\" Order=\"300\" Text=\"Vessels\"/>\n"
            "<Header UID=\"1\" Enabled=\"0\" Order=\"100\" Text=\"Organs\"/>\n"
            "<Header UID=\"3\" Enabled=\"1\" Order=\"0\" Text=\"\"/>\n"
            "<Header UID=\"x\" Enabled=\"1\" Order=\"0\" Text=\"bad UID\"/>\n"
            "<Header UID=\"6\" Enabled=\"yes\" Order=\"0\" Text=\"bad Enabled\"/>\n"
            "<Header UID=\"7\" Enabled=\"1\" Text=\"no Order\"/>\n"
            "<Extra UID=\"8\" Enabled=\"2\" Order=\"50\" Text=\"after the first Header\"/>\n"
            "</CustomHeaders>\n");
  ASSERT_TRUE(ReadHeadingSettingsFile("CustomAoI.xml"));
  std::vector<std::string> read;
  for (const auto& [uid, s] : HeadingSettings())
    read.push_back(std::to_string(uid) + ":" + s.Text + ":" + (s.Enabled ? "1" : "0") + ":" +
                   std::to_string(s.Order));
  // UID 1 comes before 2 although the file lists 2 first, because the map's order decides.
  EXPECT_EQ(read, (std::vector<std::string>{"1:Organs:0:100", "2:Vessels:1:300",
                                            "8:after the first Header:1:50", "9:Kept:0:40"}));
}

TEST_F(HeadingSettingsTest, WritesEveryEntryInAscendingUidAndReadsItBack) {
  // Entries go in out of order, with a negative UID, a zero one and an ampersand that the writer
  // must escape.
  HeadingSettings()[20] = HeadingSetting{20, "Twenty & more", false, 0};
  HeadingSettings()[0] = HeadingSetting{0, "Zero", true, 200};
  HeadingSettings()[-3] = HeadingSetting{-3, "Negative", true, 100};
  ASSERT_TRUE(WriteHeadingSettingsFile("CustomAoI.xml"));
  EXPECT_EQ(ReadFile("CustomAoI.xml"),
            "<?xml version=\"1.0\" ?>\n<CustomHeaders>\n"
            "    <Header UID=\"-3\" Enabled=\"1\" Order=\"100\" Text=\"Negative\" />\n"
            "    <Header UID=\"0\" Enabled=\"1\" Order=\"200\" Text=\"Zero\" />\n"
            "    <Header UID=\"20\" Enabled=\"0\" Order=\"0\" Text=\"Twenty &amp; more\" />\n"
            "</CustomHeaders>\n");
  // A copy, because the live map is emptied next. Without that clearing, entries left in it would
  // pass for ones read back.
  const auto written = HeadingSettings();
  HeadingSettings().clear();
  ASSERT_TRUE(ReadHeadingSettingsFile("CustomAoI.xml"));
  // Checked before the loop, since indexing the map with a missing UID would insert a default
  // entry.
  ASSERT_EQ(HeadingSettings().size(), written.size());
  for (const auto& [uid, s] : written) {
    EXPECT_EQ(HeadingSettings()[uid].Text, s.Text);
    EXPECT_EQ(HeadingSettings()[uid].Enabled, s.Enabled);
    EXPECT_EQ(HeadingSettings()[uid].Order, s.Order);
  }
  // The writer does not create a missing folder but returns false.
  EXPECT_FALSE(WriteHeadingSettingsFile(folder_.Path() + "/missing/CustomAoI.xml"));
}

}  // namespace

// The demo link server's structure pages (demo/linkserver/pages/Texts/<uid>.txt), which run.sh
// serves: every marked line holds only its marker (the words around one would be dropped from the
// page), structure links name structures of the demo atlas, and web links are web addresses.
// Every structure of the demo patient's atlas has a page of its own, titled with its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "atlasgen/ChestAtlas.h"
#include "platform/WebLink.h"
#include "tools/TextPageMarkup.h"

namespace {

std::string ReadDemoPage(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DemoPages, MarkedLinesHoldOnlyTheirMarkerAndLinkToDemoStructures) {
  int pages = 0;
  for (const auto& file : std::filesystem::directory_iterator(VEXA_DEMO_PAGES_DIR "/Texts")) {
    SCOPED_TRACE(file.path().string());
    ++pages;
    for (const std::string& line : PageLines(NormalizePageText(ReadDemoPage(file.path())))) {
      SCOPED_TRACE(line);
      const PageLine parsed = ParsePageLine(line);
      if (parsed.kind == PageElementKind::Text) continue;
      const std::string::size_type start = line.find('<');
      const std::string::size_type end = line.rfind('>');
      EXPECT_EQ(line.find_first_not_of(" \t"), start) << "words before the marker are dropped";
      EXPECT_EQ(line.find_last_not_of(" \t"), end) << "words after the marker are dropped";
      if (parsed.kind == PageElementKind::StructureLink) {
        // The demo atlas numbers its structures from 5,000,000.
        EXPECT_GE(parsed.uid, 5000000);
        EXPECT_LT(parsed.uid, 5001000);
      }
      if (parsed.kind == PageElementKind::WebLink)
        EXPECT_TRUE(platform::IsOpenableWebLink(parsed.target));
    }
  }
  EXPECT_GE(pages, 3);
}

// Eleven of the fifteen demo structures once had no page: the server's answer for them showed its
// markup. Now each has a page whose first line is the structure's name, followed by a rule.
TEST(DemoPages, EveryDemoStructureHasAPageTitledWithItsName) {
  const std::vector<atlasgen::ManifestName> structures = atlasgen::ChestStructureNames();
  ASSERT_EQ(structures.size(), 15u);
  for (const atlasgen::ManifestName& structure : structures) {
    SCOPED_TRACE(structure.name);
    const std::filesystem::path page =
        std::filesystem::path(VEXA_DEMO_PAGES_DIR "/Texts") / (std::to_string(structure.uid) + ".txt");
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    const std::vector<std::string> lines = PageLines(NormalizePageText(ReadDemoPage(page)));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], structure.name);
    EXPECT_EQ(ParsePageLine(lines[1]).kind, PageElementKind::Rule);
  }
}

}  // namespace

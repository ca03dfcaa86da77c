// The demo link server's structure pages (demo/linkserver/pages/Texts/<uid>.txt), which run.sh
// serves: every marked line holds only its marker (the words around one would be dropped from the
// page), structure links name structures of the demo atlas, and web links are web addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/WebLink.h"
#include "tools/TextPageMarkup.h"

namespace {

TEST(DemoPages, MarkedLinesHoldOnlyTheirMarkerAndLinkToDemoStructures) {
  int pages = 0;
  for (const auto& file : std::filesystem::directory_iterator(VEXA_DEMO_PAGES_DIR "/Texts")) {
    SCOPED_TRACE(file.path().string());
    ++pages;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& line : PageLines(NormalizePageText(text.str()))) {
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

}  // namespace

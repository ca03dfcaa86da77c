#include "core/XmlFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"

namespace {
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Printed(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}
}  // namespace

// A file read as the program reads XML gives what TinyXML's own file reader gives: the same
// document, line ends made LF, the same verdict and error on damage, a missing or an empty file.
TEST(XmlFile, ReadsFilesAsTinyXmlsOwnReaderDoes) {
  const TempFolder folder;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain", "<?xml version=\"1.0\" ?>\n<Root A=\"1\"><Child>text</Child></Root>\n"},
      {"crlf and lone cr", "<Root>\r\n<Child>one\r\ntwo\rthree</Child>\r\n</Root>"},
      {"utf-8 names", "<R\xC3\xA9sum\xC3\xA9 N=\"\xE2\x82\xAC\"/>"},
      {"unclosed", "<Root><Child></Root>"},
      {"empty", ""},
      {"only blanks", "  \n "},
      // Read in pieces: a line end across the first piece's end, a text past the second.
      {"longer than a read piece",
       "<Root>" + std::string(16377, 'a') + "\r\n" + std::string(30000, 'b') + "</Root>"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    WriteBytes(path, c.bytes);
    TiXmlDocument ours, theirs;
    const bool ours_read = LoadXmlFile(ours, path);
    const bool theirs_read = theirs.LoadFile(path.c_str());
    EXPECT_EQ(ours_read, theirs_read) << c.name;
    EXPECT_EQ(ours.ErrorId(), theirs.ErrorId()) << c.name;
    EXPECT_EQ(Printed(ours), Printed(theirs)) << c.name;
    EXPECT_EQ(std::string(ours.Value()), path) << c.name;
  }
  TiXmlDocument missing;
  EXPECT_FALSE(LoadXmlFile(missing, folder / "absent.xml"));
  EXPECT_EQ(missing.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

// TinyXML steps over a multi-byte character by the length its lead byte announces, past the zero
// byte that ends a text cut inside one, and reads on into whatever follows (a damaged work file
// made it read beyond its buffer, found by fuzzing). The text is now parsed with zero bytes behind
// it, so the parse ends at the cut.
TEST(XmlFile, ATextCutInsideAMultiByteCharacterEndsAtTheCut) {
  for (const std::string lead : {"\xE9", "\xF0", "\xC3"}) {
    const std::string text = "<A>t" + lead;
    // What TinyXML alone does with the same text when bytes follow its end.
    const std::string then_more = text + std::string(1, '\0') + "xxx</A>";
    TiXmlDocument raw;
    raw.Parse(then_more.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(raw.Error()) << "TinyXML no longer reads past the end; the padding may go";
    TiXmlDocument ours;
    ParseXmlText(ours, text, TIXML_ENCODING_UTF8);
    EXPECT_TRUE(ours.Error());
  }
}

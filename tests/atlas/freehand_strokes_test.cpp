// Freehand strokes: adding and erasing points, the XML point form (fractions and the older pixel
// form, colours), and the draw file in its deflated, plain-XML and legacy binary forms, with the
// stated lengths that must be refused; the busy screen moves on while a draw file loads.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "atlas/BodyArea.h"
#include "atlas/DrawMode.h"
#include "core/File.h"
#include "gui/BusyScreen.h"
#include "support/TempFolder.h"

namespace {

// A body area of slices 1..count, extent 400 x 300, with the settings.
struct StrokeArea : BodyArea {
  // Slice numbers start at 1 and positions in SliceRecords at 0, so SliceIndex maps each number s
  // to s - 1. The extents are chosen to make fractions easy to follow: x = 100 is 0.25 and y = 150
  // is 0.5.
  StrokeArea(int32_t count, std::shared_ptr<CurrentDrawSettings> settings) {
    SetSettings(std::move(settings));
    ScaleX = 400;
    ScaleY = 300;
    SliceStart = 1;
    SliceEnd = count;
    for (int32_t s = 1; s <= count; ++s) {
      SliceRecords.push_back(std::make_unique<SliceRecord>(this, 5, s));
      SliceIndex[s] = s - 1;
    }
  }
  // Takes the slice number, not the index, and does not check it: it must lie between 1 and the
  // count.
  DrawMode& Strokes(int32_t slice) {
    return SliceRecords[static_cast<size_t>(slice - 1)]->FreehandStrokes;
  }
};

// Copies the positions and leaves out colour and size. Empty pieces are kept, because the tests
// count them.
std::vector<std::vector<Point2f>> Positions(const DrawMode& mode) {
  std::vector<std::vector<Point2f>> pieces;
  for (const auto& piece : mode.Pieces()) {
    pieces.emplace_back();
    for (const StrokePoint& p : piece) pieces.back().push_back({p.x, p.y});
  }
  return pieces;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds the value's bytes as they lie in memory, so numbers go in with the machine's own byte
// order.
void Append(std::string& bytes, const void* data, size_t n) {
  bytes.append(static_cast<const char*>(data), n);
}

// One legacy binary record: slice number, count, then the points (colour red).
std::string BinaryRecord(int32_t slice, const std::vector<Point2f>& points, int32_t stated_count) {
  // The count is written as stated and not taken from the points, which lets a test announce more
  // points than follow, or a negative number. Each point takes 40 bytes: four doubles and two
  // floats.
  std::string bytes;
  Append(bytes, &slice, 4);
  Append(bytes, &stated_count, 4);
  for (const Point2f& p : points) {
    const double rgba[4] = {1, 0, 0.5, 1};
    Append(bytes, rgba, sizeof rgba);
    Append(bytes, &p.x, 4);
    Append(bytes, &p.y, 4);
  }
  return bytes;
}

// Goes through a File in memory, so the tests need no file on disk. Without the rewind the reading
// would not start at the first byte.
void ReadBytes(BodyArea& area, const std::string& bytes) {
  File file;
  if (!bytes.empty()) file.Put(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.Rewind();
  area.ReadDrawFile(file);
}

// The XML text of a saved draw file, its time of creation blanked.
std::string SavedDrawText(BodyArea& area, const std::string& path) {
  // Each failure returns a short phrase instead of the text, so the comparison in the test shows
  // which step went wrong.
  if (!area.SaveDrawFile(path)) return "not saved";
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 4) return "too short";
  int32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  // The stream holds one byte more than the stated length, the closing NUL, so a buffer of exactly
  // that length would be too small.
  std::vector<char> text(static_cast<size_t>(length) + 64);
  uLongf produced = text.size();
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &produced,
                 reinterpret_cast<const Bytef*>(bytes.data() + 4), bytes.size() - 4) != Z_OK)
    return "not inflated";
  std::string xml(text.data(), static_cast<size_t>(length));
  // The searched text is 9 characters long, so this is the first character of the time. Erasing up
  // to the next quote leaves Created="", which does not change from run to run.
  const size_t created = xml.find("Created=\"") + 9;
  xml.erase(created, xml.find('"', created) - created);
  return xml;
}

}  // namespace

TEST(FreehandStrokes, AJumpIsFilledWithPointsAboutThreeUnitsApartEndingOnTheNewPointOnce) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  DrawMode far;
  far.AddPoint(0, 0, settings.get());  // a first point at the origin is a point like any other
  // The jump of 30 gives n = 30 / 3 = 10 and is crossed in n - 1 = 9 equal steps of 30 / 9.
  far.AddPoint(30, 0, settings.get());
  const auto pieces = Positions(far);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].size(), 10u);  // (0, 0), then nine points from 3.33 to 30
  EXPECT_EQ(pieces[0][0].x, 0.0f);
  EXPECT_NEAR(pieces[0][1].x, 30.0f / 9, 1e-5);
  EXPECT_EQ(pieces[0][8].x, 80.0f / 3);
  EXPECT_EQ(pieces[0][9].x, 30.0f);

  DrawMode near;
  near.AddPoint(0, 0, settings.get());
  // A distance of 8 gives n = 2, so the new point is added with nothing between.
  near.AddPoint(8, 0, settings.get());  // n = 2 is not above 2
  ASSERT_EQ(Positions(near)[0].size(), 2u);
  EXPECT_EQ(near.Pieces()[0][1].A(), 1.0);
}

TEST(FreehandStrokes, ErasingSplitsAtAnInnerPointAndDropsShortPieces) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  settings->DrawModeLineWidth = 0.25f;  // eraser radius 1.5 at zoom 1
  DrawMode five;
  // The points lie 2 apart: too close for filling, yet further apart than the eraser's radius of
  // 1.5, so erasing at 4 takes that point and leaves 2 and 6.
  for (float x : {0.0f, 2.0f, 4.0f, 6.0f, 8.0f}) five.AddPoint(x, 0, settings.get());
  five.EraseAt(4, 0, settings.get());
  auto pieces = Positions(five);
  ASSERT_EQ(pieces.size(), 3u);  // the two halves and the empty piece new points go to
  EXPECT_EQ(pieces[0].size(), 2u);
  EXPECT_EQ(pieces[0][1].x, 2.0f);
  EXPECT_EQ(pieces[1].size(), 2u);
  EXPECT_EQ(pieces[1][0].x, 6.0f);
  EXPECT_TRUE(pieces[2].empty());
  // The current piece is the empty one at the end, so the next point starts a new line and is not
  // joined to the half that ends at 8.
  EXPECT_EQ(five.CurrentPiece(), 2);

  DrawMode two;
  two.AddPoint(0, 0, settings.get());
  two.AddPoint(2, 0, settings.get());
  // Erasing the end leaves a single point at 2, which is too short to stay a piece. What remains
  // is the one empty piece for new points.
  two.EraseAt(0, 0, settings.get());
  ASSERT_EQ(two.Pieces().size(), 1u);
  EXPECT_TRUE(two.Pieces()[0].empty());
}

TEST(FreehandStrokes, XmlPointFormsAndColours) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  DrawMode red;
  red.Color = {255, 0, 0, 255};
  red.AddPoint(100, 150, settings.get());  // (E_x / 4, E_y / 2)
  TiXmlElement parent("Slice");
  red.SaveXml(parent, 400, 300);
  const TiXmlElement* point =
      parent.FirstChildElement("Objects")->FirstChildElement("Piece")->FirstChildElement("Point");
  EXPECT_STREQ(parent.FirstChildElement("Objects")->Attribute("Count"), "1");
  EXPECT_STREQ(point->Attribute("Index"), "0");
  EXPECT_STREQ(point->Attribute("Location"), "0.25000\\0.50000");
  EXPECT_STREQ(point->Attribute("Color"), "FF0000FF");
  // SaveXml is given no settings: the size was stored with the point when AddPoint read the line
  // width.
  EXPECT_STREQ(point->Attribute("PointSize"), "3.00000");

  // fractions and template pixels give the same point; the colour's alpha digits are not used
  for (const char* location : {"0.50000\\0.25000", "256.00000\\128.00000"}) {
    TiXmlDocument document;
    document.Parse(
        (std::string(
             "<Slice><Objects Count=\"1\"><Piece Count=\"1\"><Point Index=\"0\" Location=\"") +
         location + "\" Color=\"00FF0080\" PointSize=\"5.00000\"/></Piece></Objects></Slice>")
            .c_str());
    DrawMode mode;
    mode.LoadXml(document.FirstChildElement("Slice"), 400, 300, settings.get());
    // The loaded piece and an empty one after it, ready for new points.
    ASSERT_EQ(mode.Pieces().size(), 2u) << location;
    const StrokePoint& p = mode.Pieces()[0][0];
    // 0.5 x 400 = 200 and 0.25 x 300 = 75. In pixels, 256 and 128 are the same fractions of 512.
    EXPECT_EQ(p.x, 200.0f);
    EXPECT_EQ(p.y, 75.0f);
    EXPECT_EQ(p.G(), 1.0);
    EXPECT_EQ(p.A(), 1.0);
    EXPECT_EQ(mode.Color, (Rgba{0, 255, 0, 255}));
    // The loaded size also becomes the line width in the shared settings, so it applies to strokes
    // drawn afterwards.
    EXPECT_EQ(settings->DrawModeLineWidth, 5.0f);
  }
}

TEST(FreehandStrokes, PointWithoutReadableSizeEndsTheLoadKeepingEarlierPoints) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  TiXmlDocument document;
  // The third point is readable, so its absence shows that the bad size ends the load and is not
  // merely skipped.
  document.Parse(
      "<Slice><Objects Count=\"1\"><Piece Count=\"3\">"
      "<Point Location=\"0.1\\0.1\" Color=\"FF0000FF\" PointSize=\"2\"/>"
      "<Point Location=\"0.1\\0.2\" Color=\"FF0000FF\" PointSize=\"wide\"/>"
      "<Point Location=\"0.1\\0.3\" Color=\"FF0000FF\" "
      "PointSize=\"2\"/></Piece></Objects></Slice>");
  DrawMode mode;
  mode.LoadXml(document.FirstChildElement("Slice"), 400, 300, settings.get());
  // No empty piece follows here, unlike after a complete load.
  ASSERT_EQ(mode.Pieces().size(), 1u);
  EXPECT_EQ(mode.Pieces()[0].size(), 1u);
}

TEST(FreehandStrokes, DrawFileHeaderHoldsTheTextLengthAndTheStreamTheTextWithItsNul) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  TempFolder folder;
  // Strokes are drawn on slices 7 and 50 alone, so the other slices show how an empty one is
  // written.
  StrokeArea area(120, settings);
  area.Strokes(7).AddPoint(10, 20, settings.get());
  area.Strokes(7).AddPoint(12, 20, settings.get());
  area.Strokes(50).AddPoint(-30, 40, settings.get());
  const std::string path = folder.Path() + "/strokes.draw";
  ASSERT_TRUE(area.SaveDrawFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".writing"));

  const std::string bytes = ReadAll(path);
  ASSERT_GT(bytes.size(), 4u);
  int32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  std::vector<char> text(static_cast<size_t>(length) + 64);
  uLongf produced = text.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &produced,
                       reinterpret_cast<const Bytef*>(bytes.data() + 4), bytes.size() - 4),
            Z_OK);
  // The header counts the text without its NUL, while the stream includes it.
  ASSERT_EQ(produced, static_cast<uLongf>(length) + 1);
  EXPECT_EQ(text[static_cast<size_t>(length)], '\0');
  const std::string xml(text.data(), static_cast<size_t>(length));
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" ?><Slices Created=\"", 0), 0u) << xml.substr(0, 60);
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  size_t slices = 0;
  // The space after the name matters: without it the root element "<Slices" would be counted too.
  for (size_t at = xml.find("<Slice "); at != std::string::npos; at = xml.find("<Slice ", at + 1))
    ++slices;
  EXPECT_EQ(slices, 120u);
  EXPECT_NE(xml.find("<Slice SliceNumber=\"1\"><Objects Count=\"0\" /></Slice>"),
            std::string::npos);

  // A second area, so the strokes checked below can come from nowhere but the file.
  StrokeArea loaded(120, settings);
  loaded.LoadDrawFile(path);
  EXPECT_EQ(Positions(loaded.Strokes(7)).front().size(), 2u);
  // 12 / 400 is 0.03, which five decimals hold in full, so x is compared exactly. 40 / 300 is
  // written as 0.13333 and needs the tolerance below.
  EXPECT_EQ(loaded.Strokes(7).Pieces()[0][1].x, 12.0f);
  EXPECT_NEAR(loaded.Strokes(50).Pieces()[0][0].y, 40.0f,
              300 * 0.5e-5);  // five decimals of 40 / 300
  EXPECT_TRUE(loaded.Strokes(8).Pieces().empty());
}

// Every point's colour, from the pointer, the XML form and the legacy binary form (fractions,
// values out of range), and the points filled across jumps are saved exactly as this text, which
// is what the program wrote when each point held its colour as four doubles.
TEST(FreehandStrokes, SavedTextOfColouredStrokesWithJumps) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  TempFolder folder;
  StrokeArea area(3, settings);
  struct BinaryPoint {
    double rgba[4];
    float x, y;
  };
  // The channels are cut down to a byte, not rounded, and limited to 0 and 1 first: 0.5 gives 7F,
  // 0.25 gives 3F, 1.5 gives FF and -0.2 gives 00. The third entry, at (-1, -1), is no point but
  // the end of a piece.
  const BinaryPoint binary[] = {{{0.5, 0.25, 1.5, 0.3}, 10, 10},
                                {{-0.2, 0.999, 0.0039, 1}, 22, 10},  // a jump of 12
                                {{0, 0, 0, 0}, -1, -1},
                                {{0.2, 0.4, 0.6, 0.8}, 40, 40}};
  std::string bytes;
  // The count includes the (-1, -1) entry.
  const int32_t slice = 1, count = 4;
  Append(bytes, &slice, 4);
  Append(bytes, &count, 4);
  for (const BinaryPoint& p : binary) {
    Append(bytes, p.rgba, sizeof p.rgba);
    Append(bytes, &p.x, 4);
    Append(bytes, &p.y, 4);
  }
  // The binary form has to come first, because it clears the strokes of every slice. The XML after
  // it touches slice 3 alone.
  ReadBytes(area, bytes);
  ReadBytes(area,
            "<Slices><Slice SliceNumber=\"3\"><Objects Count=\"1\"><Piece Count=\"2\">"
            "<Point Location=\"0.1\\0.1\" Color=\"7F80FF00\" PointSize=\"2\"/>"
            "<Point Location=\"0.1\\0.15\" Color=\"01FE10AA\" PointSize=\"4.5\"/>"
            "</Piece></Objects></Slice></Slices>");
  DrawMode& two = area.Strokes(2);
  two.Color = {255, 0, 0, 255};
  // No width has been set here, so this point takes the 4.5 that the last XML point left in the
  // settings.
  two.AddPoint(100, 150, settings.get());
  // The colour changes between two points of one piece. The point filled in between takes the new
  // colour, and the alpha of 40 is saved as FF.
  two.Color = {12, 200, 7, 40};
  two.AddPoint(109, 150, settings.get());  // a jump of 9
  // Starts a new piece, so the long way from (109, 150) to the origin is not filled with points.
  two.NewPiece();
  two.Color = {0, 0, 0, 0};
  settings->DrawModeLineWidth = 1.5f;
  two.AddPoint(0, 0, settings.get());
  two.AddPoint(0, 3, settings.get());

  // The jump of 12 on slice 1 gives n = 4 and three steps of 4, or 0.01 of the width. The jump of
  // 9 on slice 2 gives n = 3 and two steps of 4.5. On slice 3, 0.05 x 300 = 15 gives n = 5 and
  // four steps of 3.75, or 0.0125 of the height. The empty piece left by the XML load is saved as
  // well, with a count of 0.
  const std::string expected =
      R"(<?xml version="1.0" ?><Slices Created="">)"
      R"(<Slice SliceNumber="1"><Objects Count="2">)"
      R"(<Piece Count="4">)"
      R"(<Point Index="0" Location="0.02500\0.03333" Color="7F3FFFFF" PointSize="3.00000" />)"
      R"(<Point Index="1" Location="0.03500\0.03333" Color="00FE00FF" PointSize="3.00000" />)"
      R"(<Point Index="2" Location="0.04500\0.03333" Color="00FE00FF" PointSize="3.00000" />)"
      R"(<Point Index="3" Location="0.05500\0.03333" Color="00FE00FF" PointSize="3.00000" /></Piece>)"
      R"(<Piece Count="1">)"
      R"(<Point Index="0" Location="0.10000\0.13333" Color="336699FF" PointSize="3.00000" /></Piece></Objects></Slice>)"
      R"(<Slice SliceNumber="2"><Objects Count="2">)"
      R"(<Piece Count="3">)"
      R"(<Point Index="0" Location="0.25000\0.50000" Color="FF0000FF" PointSize="4.50000" />)"
      R"(<Point Index="1" Location="0.26125\0.50000" Color="0CC807FF" PointSize="4.50000" />)"
      R"(<Point Index="2" Location="0.27250\0.50000" Color="0CC807FF" PointSize="4.50000" /></Piece>)"
      R"(<Piece Count="2">)"
      R"(<Point Index="0" Location="0.00000\0.00000" Color="000000FF" PointSize="1.50000" />)"
      R"(<Point Index="1" Location="0.00000\0.01000" Color="000000FF" PointSize="1.50000" /></Piece></Objects></Slice>)"
      R"(<Slice SliceNumber="3"><Objects Count="2">)"
      R"(<Piece Count="5">)"
      R"(<Point Index="0" Location="0.10000\0.10000" Color="7F80FFFF" PointSize="2.00000" />)"
      R"(<Point Index="1" Location="0.10000\0.11250" Color="01FE10FF" PointSize="4.50000" />)"
      R"(<Point Index="2" Location="0.10000\0.12500" Color="01FE10FF" PointSize="4.50000" />)"
      R"(<Point Index="3" Location="0.10000\0.13750" Color="01FE10FF" PointSize="4.50000" />)"
      R"(<Point Index="4" Location="0.10000\0.15000" Color="01FE10FF" PointSize="4.50000" /></Piece>)"
      R"(<Piece Count="0" /></Objects></Slice></Slices>)";
  EXPECT_EQ(SavedDrawText(area, folder.Path() + "/strokes.draw"), expected);

  // Every colour byte a point can be given is saved as that byte.
  DrawMode each;
  for (int32_t c = 0; c < 256; ++c) {
    // The third channel wraps at 256, for example 37 x 7 = 259 becomes 3, so the three channels
    // run through their values in different orders.
    each.Color = {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                  static_cast<uint8_t>(c * 7), 0};
    each.AddPoint(static_cast<float>(c) / 4, 0, settings.get());  // no jumps
  }
  TiXmlElement parent("Slice");
  each.SaveXml(parent, 400, 300);
  int32_t c = 0;
  for (const TiXmlElement* point =
           parent.FirstChildElement("Objects")->FirstChildElement("Piece")->FirstChildElement();
       point != nullptr; point = point->NextSiblingElement(), ++c)
    EXPECT_EQ(point->Attribute("Color"),
              ColorToHex({static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                          static_cast<uint8_t>(c * 7), 255}));
  // Makes sure that the loop above met all 256 points; with fewer it would have compared less and
  // still passed.
  EXPECT_EQ(c, 256);
}

TEST(FreehandStrokes, SlicesTheFileDoesNotNameKeepTheirStrokes) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  StrokeArea area(10, settings);
  area.Strokes(7).AddPoint(1, 1, settings.get());
  area.Strokes(8).AddPoint(2, 2, settings.get());
  // Slice 999 does not exist in this area of ten, and naming it must not disturb the rest of the
  // load.
  ReadBytes(
      area,
      "<?xml version=\"1.0\" ?><Slices><Slice SliceNumber=\"8\"><Objects Count=\"1\"><Piece "
      "Count=\"1\">"
      "<Point Location=\"0.5\\0.5\" Color=\"0000FFFF\" PointSize=\"3\"/></Piece></Objects></Slice>"
      "<Slice SliceNumber=\"999\"/></Slices>");
  EXPECT_EQ(area.Strokes(7).Pieces()[0][0].x, 1.0f);
  // The old point at 2 is replaced, not added to: the first point is now 0.5 x 400 = 200.
  EXPECT_EQ(area.Strokes(8).Pieces()[0][0].x, 200.0f);
}

TEST(FreehandStrokes, LegacyBinaryFormIsRead) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  // A width that differs from the 3 expected at the end, so the check there proves that reading
  // the binary form sets it.
  settings->DrawModeLineWidth = 7;
  StrokeArea area(10, settings);
  // cleared: the binary form replaces every slice's strokes
  area.Strokes(9).AddPoint(5, 5, settings.get());
  // Two records back to back. In the first, (-1, -1) counts towards the 4 but ends the piece,
  // leaving two points before it and one after.
  ReadBytes(area, BinaryRecord(3, {{10, 10}, {12, 10}, {-1, -1}, {20, 20}}, 4) +
                      BinaryRecord(5, {{30, 30}}, 1));
  const auto three = Positions(area.Strokes(3));
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0].size(), 2u);
  EXPECT_EQ(three[1][0].x, 20.0f);
  // The colour of the points read becomes the slice's drawing colour too; the blue of 0.5 is cut
  // down to 127.
  EXPECT_EQ(area.Strokes(3).Color, (Rgba{255, 0, 127, 255}));
  EXPECT_EQ(Positions(area.Strokes(5))[0][0].y, 30.0f);
  EXPECT_TRUE(area.Strokes(9).Pieces().empty());
  EXPECT_EQ(settings->DrawModeLineWidth, 3.0f);
}

// Lengths from outside bytes: a negative or over-long point count or text length is refused with a
// log line before anything is allocated from it, and what follows is not read.
TEST(FreehandStrokes, NegativeAndOverLongLengthsAreRefused) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A sound record comes before the bad one in every case: slice 2 must keep its point, while
  // slice 4 gets nothing.
  const std::string good_then_negative =
      BinaryRecord(2, {{1, 1}}, 1) + BinaryRecord(4, {{2, 2}}, -5);
  // The largest count times 40 bytes a point does not fit in 32 bits, so a size check in that
  // width would wrap round to -40.
  const Case cases[] = {
      {"negative point count", good_then_negative},
      {"point count past the end",
       BinaryRecord(2, {{1, 1}}, 1) + BinaryRecord(4, {{2, 2}}, 1000000)},
      {"huge point count", BinaryRecord(2, {{1, 1}}, 1) + BinaryRecord(4, {}, 0x7fffffff)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrokeArea area(10, settings);
    ReadBytes(area, c.bytes);
    EXPECT_EQ(area.Strokes(2).Pieces().size(), 1u);
    EXPECT_TRUE(area.Strokes(4).Pieces().empty());
  }

  // A deflated file whose stated text length is negative, or 100 times the file or more, is not
  // inflated (it is then tried as plain XML and as binary records, which it is not).
  for (const int32_t stated : {-1, -2147483647 - 1, 2147483647, 100 * 60}) {
    SCOPED_TRACE(stated);
    const std::string xml = "<?xml version=\"1.0\" ?><Slices><Slice SliceNumber=\"2\"/></Slices>";
    // The text is packed with its NUL, as a saved file has it, so the stated length is what makes
    // these bytes unacceptable.
    std::vector<Bytef> packed(compressBound(xml.size() + 1));
    uLongf size = packed.size();
    ASSERT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(xml.c_str()),
                        xml.size() + 1, 9),
              Z_OK);
    std::string bytes;
    Append(bytes, &stated, 4);
    Append(bytes, packed.data(), size);
    // Brings the file to exactly 60 bytes, so the stated 6000 is exactly 100 times its size, the
    // smallest ratio that is refused.
    if (stated == 100 * 60) bytes.resize(60, '\0');
    StrokeArea area(10, settings);
    area.Strokes(2).AddPoint(1, 1, settings.get());
    ReadBytes(area, bytes);
    EXPECT_TRUE(area.Strokes(2).Pieces().empty());  // cleared by the binary fallback
  }
}

TEST(FreehandStrokes, FailedSaveLeavesWhatWasThere) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  TempFolder folder;
  StrokeArea area(3, settings);
  const std::string taken = folder.Path() + "/taken";
  // A folder with something in it stands where the file should go, so the save cannot put its
  // result there.
  std::filesystem::create_directory(taken);
  std::ofstream(taken + "/keep") << "kept";
  EXPECT_FALSE(area.SaveDrawFile(taken));
  EXPECT_EQ(ReadAll(taken + "/keep"), "kept");
  // A failed save must not leave its partly written file behind either.
  EXPECT_FALSE(std::filesystem::exists(taken + ".writing"));
  EXPECT_FALSE(area.SaveDrawFile(folder.Path() + "/missing/strokes.draw"));
}

TEST(FreehandStrokes, ResetDrawingAndColour) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  StrokeArea area(4, settings);
  for (int32_t s = 1; s <= 4; ++s) area.Strokes(s).AddPoint(1, 1, settings.get());
  // Sets the colour for the next points on every slice, not just one.
  area.SetDrawColor({1, 2, 3, 4});
  EXPECT_EQ(area.Strokes(2).Color, (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(area.Strokes(2).Pieces()[0][0].R(), 0.0);  // points already drawn keep theirs
  area.ResetDrawing(false);
  for (int32_t s = 1; s <= 4; ++s) EXPECT_TRUE(area.Strokes(s).Pieces().empty());
}

TEST(FreehandStrokes, LoadingADrawFileMovesTheBusyScreenOnOnceAndAnEmptyOneNot) {
  const auto settings = std::make_shared<CurrentDrawSettings>();
  TempFolder folder;
  StrokeArea area(3, settings);
  area.Strokes(2).AddPoint(5, 5, settings.get());
  const std::string path = folder.Path() + "/strokes.draw";
  ASSERT_TRUE(area.SaveDrawFile(path));
  const std::string empty = folder.Path() + "/empty.draw";
  // Opening and closing creates a file of zero bytes.
  std::ofstream(empty).close();

  // The screen is shared by the whole process, so SetStatus begins a fresh count before the first
  // load and Finish ends it for the tests that follow.
  BusyScreen& busy = GetLoadingScreen();
  busy.SetStatus(10, "Loading Body Area...", "");
  area.LoadDrawFile(path);
  EXPECT_EQ(busy.StepsDone(), 1);
  area.LoadDrawFile(empty);
  // Still 1 from the load before: the empty file added no step.
  EXPECT_EQ(busy.StepsDone(), 1);
  busy.Finish();
}

// Loading a body area from the writer's files: the geometry, the layer colours, the records as
// written, the failure table of damaged outline files (each leaves the area empty and says why),
// the filing of slices and layers out of order, slice navigation, and the busy screen of a load.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "core/ProgramOptions.h"
#include "core/log_capture.h"
#include "gui/BusyScreen.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace body_area_loading_test {

namespace {

using atlasgen::Fault;

class BodyAreaLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { ObjectStateRegistry::Reset(); }
  void TearDown() override {
    area.reset();
    ObjectStateRegistry::Reset();
  }
  // Writes the area and loads it.
  void Load(const std::vector<atlasgen::Outline>& outlines, Fault fault = Fault::None) {
    atlasgen::WriteBodyArea(folder.Path(), geometry, outlines, colors, fault);
    area = std::make_unique<BodyArea>();
    area->Load(geometry.area, settings);
  }
  bool Logged(const std::string& text) const {
    const std::vector<std::string> lines = log.Messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  TempFolder folder;
  ScopedBaseFolder base{folder.Path()};  // before the log, whose path is relative
  LogCapture log;
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
  std::vector<std::array<int, 3>> colors = {{10, 20, 30}, {40, 50, 60}};
  std::shared_ptr<CurrentDrawSettings> settings = std::make_shared<CurrentDrawSettings>();
  std::unique_ptr<BodyArea> area;
};

atlasgen::Outline Square(int32_t slice, int32_t layer, int32_t uid) {
  atlasgen::Outline o;
  o.slice = slice, o.layer = layer, o.uid = uid, o.name = "S" + std::to_string(uid);
  o.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  o.triangles = {{0, 0, 10, 0, 10, 10}};
  return o;
}

TEST_F(BodyAreaLoadingTest, TheLoadedRecordsAreTheWrittenOnesInSceneUnits) {
  const std::vector<atlasgen::Outline> written = atlasgen::SyntheticOutlines(geometry, 12);
  Load(written);
  EXPECT_EQ(area->SliceTotal, 4);
  EXPECT_DOUBLE_EQ(area->ScaleX, 512);
  EXPECT_EQ(area->GridZ, 4);
  EXPECT_EQ(area->LayerColors, (std::vector<Rgba>{{10, 20, 30, 255}, {40, 50, 60, 255}}));
  ASSERT_EQ(area->SliceRecords.size(), 4u);
  // Every written record with two points or more is filed, in order, with its fields; x is
  // scaled by 512 / 512 and y by 256 / 512.
  std::vector<const atlasgen::Outline*> shown;
  for (const auto& o : written)
    if (o.points.size() >= 2) shown.push_back(&o);
  std::size_t next = 0;
  for (const auto& record : area->SliceRecords) {
    std::vector<BezierObject*> filed = record->ReferenceOutlines;
    filed.insert(filed.end(), record->Outlines.begin(), record->Outlines.end());
    std::stable_sort(filed.begin(), filed.end(),
                     [](auto* a, auto* b) { return a->Layer < b->Layer; });
    for (const BezierObject* outline : filed) {
      ASSERT_LT(next, shown.size());
      const atlasgen::Outline& o = *shown[next++];
      EXPECT_EQ(outline->Slice, o.slice);
      EXPECT_EQ(outline->Uid, o.uid);
      EXPECT_EQ(outline->Name, o.name);  // a name stored longer than its text is cut to the text
      EXPECT_EQ(outline->Kind, o.kind);
      ASSERT_EQ(outline->Points.size(), o.points.size());
      EXPECT_FLOAT_EQ(outline->Points[1].x, o.points[1][0]);
      EXPECT_FLOAT_EQ(outline->Points[1].y, o.points[1][1] / 2);
      EXPECT_DOUBLE_EQ(outline->Depth, 2.0 * o.slice);
    }
  }
  EXPECT_EQ(next, shown.size());
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5000001)->Color,
            (Rgba{255, 255, 255, 255}));  // layer 2: no colour
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5000004)->Color, (Rgba{40, 50, 60, 255}));  // layer 1
  EXPECT_FALSE(area->SliceRecords[0]->Layers[1]->Outlines.empty());
  EXPECT_TRUE(Logged("Get Data: Body Area 5 Loading"));
}

// fault -> what the log says; every one leaves the area without records.
TEST_F(BodyAreaLoadingTest, DamagedOutlineFilesLeaveTheAreaEmptyAndSaySo) {
  const struct {
    Fault fault;
    const char* logged;
  } cases[] = {
      {Fault::EmptyFile, "File size was 0"},
      {Fault::CountZero, "Loading"},
      {Fault::TruncatedStream, "damaged or cut short"},
      {Fault::WrongKey, "damaged or cut short"},
      {Fault::NegativeCount, "-4"},
      {Fault::OverlongCount, "outline count 2147483632 needs"},
      {Fault::NegativePointCount, "outline record 0: negative count"},
      {Fault::OverlongPointCount, "outline record 0: 268435456 points"},
      {Fault::OverlongName, "outline record 0: name length"},
  };
  for (const auto& c : cases) {
    Load({Square(1, 0, 7), Square(2, 0, 8)}, c.fault);
    EXPECT_TRUE(area->SliceRecords.empty()) << static_cast<int>(c.fault);
    EXPECT_TRUE(AllOutlines().empty()) << static_cast<int>(c.fault);
    EXPECT_TRUE(Logged(c.logged)) << static_cast<int>(c.fault) << ": " << c.logged;
  }
  area.reset();
  std::filesystem::remove_all(folder / "Viewer/Zodu");
  BodyArea missing;
  missing.Load(5, settings);
  EXPECT_TRUE(Logged("Failed to open file"));
}

TEST_F(BodyAreaLoadingTest, UsableVariantsOfTheOutlineFileLoadWhole) {
  for (Fault fault : {Fault::OnlyUncompressed, Fault::LongStream}) {
    Load({Square(1, 0, 7), Square(2, 0, 8)}, fault);
    EXPECT_EQ(area->SliceRecords.size(), 2u) << static_cast<int>(fault);
  }
}

TEST_F(BodyAreaLoadingTest, SlicesAndLayersOutOfOrderAreFiledByTheirOwnNumbers) {
  std::vector<atlasgen::Outline> outlines = {Square(2, 0, 1), Square(2, 2, 2), Square(2, 1, 3),
                                             Square(3, 0, 4), Square(2, 0, 5), Square(2, -1, 6)};
  outlines.push_back(Square(3, 0, 9));
  outlines.back().points.resize(1);  // read, not shown
  Load(outlines);
  ASSERT_EQ(area->SliceRecords.size(), 3u);  // 2, 3, and a second record for 2
  const SliceRecord& first = *area->SliceRecords[0];
  ASSERT_EQ(first.Layers.size(), 3u);
  EXPECT_EQ(first.Layers[1]->Outlines[0]->Uid, 3);
  EXPECT_EQ(first.Layers[2]->Outlines[0]->Uid, 2);
  EXPECT_EQ(area->SliceRecords[2]->SliceNumber, 2);
  // A negative layer files nowhere and leaves the structure without a layer.
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(6)->Layer, -1);
  EXPECT_EQ(area->SliceRecords[2]->Outlines.size(), 2u);

  geometry.sliceEnd = 2;  // the out-of-order slice is now the last slice number
  Load(outlines);
  EXPECT_EQ(area->SliceRecords.size(), 2u);
  EXPECT_TRUE(Logged("WTF?!"));
}

// The writer's own orderings: a first slice written last gets a record of its own at the end;
// layers written from the top down still land in their own groups.
TEST_F(BodyAreaLoadingTest, TheWritersOutOfOrderAtlasesFileEveryOutlineByItsOwnSliceAndLayer) {
  atlasgen::WriteAtlas(folder.Path(), geometry, 20, Fault::SlicesOutOfOrder);
  area = std::make_unique<BodyArea>();
  area->Load(geometry.area, settings);
  ASSERT_EQ(area->SliceRecords.size(), 4u);
  EXPECT_EQ(area->SliceRecords.front()->SliceNumber, 2);
  EXPECT_EQ(area->SliceRecords.back()->SliceNumber, 1);

  atlasgen::WriteAtlas(folder.Path(), geometry, 20, Fault::LayersOutOfOrder);
  area = std::make_unique<BodyArea>();
  area->Load(geometry.area, settings);
  ASSERT_EQ(area->SliceRecords.size(), 4u);
  for (const auto& record : area->SliceRecords)
    for (std::size_t layer = 0; layer < record->Layers.size(); ++layer)
      for (const BezierObject* outline : record->Layers[layer]->Outlines)
        EXPECT_EQ(outline->Layer, int32_t(layer));
}

TEST_F(BodyAreaLoadingTest, NavigationFindsNearestSlicesAndStepsBetweenRecords) {
  geometry.sliceStart = 1, geometry.sliceEnd = 40;
  Load({Square(10, 0, 1), Square(20, 0, 2), Square(30, 0, 3)});
  const struct { int32_t slice, index; } nearest[] = {{20, 1}, {25, 1}, {7, 0}, {35, 2}, {10, 0}};
  for (const auto& c : nearest) EXPECT_EQ(area->NearestSliceIndex(c.slice), c.index) << c.slice;

  area->ResetView();
  EXPECT_EQ(area->CurrentSliceRecord()->SliceNumber, 20);
  EXPECT_EQ(area->SliceUp(), 30);
  EXPECT_EQ(area->SliceUp(), 30);
  EXPECT_EQ(area->SliceDown(), 20);
  area->AlignScale[2] = 0;  // a zero alignment scale cannot stall the step
  EXPECT_EQ(area->SliceDown(), 10);
  area->FindSlice(3);
  EXPECT_EQ(area->CurrentSliceRecord()->SliceNumber, 30);
  area->FindSlice(99);  // nowhere: stays
  EXPECT_EQ(area->CurrentSliceRecord()->SliceNumber, 30);
}

TEST_F(BodyAreaLoadingTest, AResetViewGoesToTheMiddleSliceAndFitsTheExtent) {
  geometry.sliceStart = 1, geometry.sliceEnd = 40;
  Load({Square(10, 0, 1), Square(21, 0, 2)});
  area->ResetView();
  EXPECT_EQ(area->SliceNumberAt(area->Cursor[2]), 10);  // (10 + 21) / 2 = 15, nearest record below
  EXPECT_DOUBLE_EQ(area->Cursor[2], 14 * 2.0 + 1.0);
  EXPECT_FLOAT_EQ(settings->TranslateZ3DMin, static_cast<float>(area->ExtentLength() / 3));
}

TEST_F(BodyAreaLoadingTest, FindSliceGoesToTheLastRecordHoldingTheStructure) {
  geometry.sliceStart = 1, geometry.sliceEnd = 40;
  Load({Square(7, 0, 1), Square(9, 0, 1)});
  area->FindSlice(1);
  EXPECT_EQ(area->SliceNumberAt(area->Cursor[2]), 9);
}

TEST_F(BodyAreaLoadingTest, WithoutBodyAreasEverySliceGetsAnEmptyRecord) {
  TheProgramOptions().NoBodyArea = true;
  Load({Square(2, 0, 1)});
  TheProgramOptions().NoBodyArea = false;
  ASSERT_EQ(area->SliceRecords.size(), 4u);
  EXPECT_EQ(area->SliceRecords[0]->SliceNumber, 1);
  EXPECT_EQ(area->SliceRecords[3]->SliceNumber, 4);
  EXPECT_TRUE(area->SliceRecords[1]->Outlines.empty());
  EXPECT_TRUE(AllOutlines().empty());
}

// Regression: an area going away deleted every outline of the program, also those of an area
// loaded before it went. Each area now deletes only the outlines it read.
TEST_F(BodyAreaLoadingTest, AnAreaGoingAwayKeepsTheOutlinesOfAnotherArea) {
  Load({Square(1, 0, 1), Square(2, 0, 2)});
  auto second = std::make_unique<BodyArea>();
  second->Load(geometry.area, settings);
  area.reset();
  ASSERT_EQ(AllOutlines().size(), 2u);
  EXPECT_EQ(second->SliceRecords[1]->Outlines[0]->Uid, 2);
  // The structures keep the outlines of the area still open, and only those.
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(2)->Outlines,
            std::vector<BezierObject*>{AllOutlines()[1]});
}

TEST(BodyAreaNavigation, AnAreaWithoutRecordsHasNoSlices) {
  BodyArea area;
  EXPECT_EQ(area.FirstSliceNumber(), -1);
  EXPECT_EQ(area.LastSliceNumber(), -1);
  EXPECT_EQ(area.SliceNumberAt(5), 0);
  EXPECT_EQ(area.CurrentSliceRecord(), nullptr);
  const double depth = area.Cursor[2];
  area.SliceUp();
  area.SliceDown();
  EXPECT_EQ(area.Cursor[2], depth);
}

TEST(ColorsFile, ReadsTriplesWithFullAlphaAndRefusesABadCount) {
  TempFolder folder;
  const struct {
    const char* text;
    std::vector<Rgba> colors;
  } cases[] = {
      {"2\n10 20 30\n40 50 60\n", {{10, 20, 30, 255}, {40, 50, 60, 255}}},
      {"3 255 0 0 0 128 0 200 200 255", {{255, 0, 0, 255}, {0, 128, 0, 255}, {200, 200, 255, 255}}},
      {"1 256 300 -1", {{0, 44, 255, 255}}},
      {"0 1 2 3", {}},
      {"x", {}},
      {"2 1 2 3", {{1, 2, 3, 255}}}};
  for (const auto& c : cases) {
    folder.WriteFile("colors.cfg", c.text);
    EXPECT_EQ(ReadColorsFile(folder / "colors.cfg"), c.colors) << c.text;
  }
  EXPECT_TRUE(ReadColorsFile(folder / "missing.cfg").empty());
}

}  // namespace

namespace {

// The outline file loaded with no busy screen: the window froze for the whole load. Now the
// clean-up and the load raise their boxes and pump them, letting waiting messages through.
TEST_F(BodyAreaLoadingTest, LoadingMovesTheBusyScreenAndLetsTheWindowAnswer) {
  struct Seen {
    std::string status;
    int32_t done, total;
  };
  std::vector<Seen> seen;
  int answered = 0;
  BusyScreen& busy = GetLoadingScreen();
  busy.SetMessagePump({[&](platform::WindowMessage& message) {
                         // One waiting message per pump: each pump is a chance to answer.
                         if (!seen.empty() && seen.back().done == busy.StepsDone() &&
                             seen.back().total == busy.StepsTotal() &&
                             seen.back().status == busy.Status())
                           return false;
                         seen.push_back({busy.Status(), busy.StepsDone(), busy.StepsTotal()});
                         message = platform::WindowMessage{};
                         return true;
                       },
                       [&](const platform::WindowMessage&) { ++answered; }});
  const std::vector<atlasgen::Outline> written = atlasgen::SyntheticOutlines(geometry, 300);
  ASSERT_GT(written.size(), 1024u);
  Load(written);
  busy.SetMessagePump({});

  ASSERT_FALSE(area->SliceRecords.empty());
  EXPECT_FALSE(busy.IsUp());
  std::vector<int32_t> cleaning, loading;
  for (const Seen& s : seen) {
    if (s.status == "Cleaning Up...") cleaning.push_back(s.done);
    if (s.status == "Loading Tarvello..." && s.total > 1) loading.push_back(s.done);
  }
  EXPECT_EQ(cleaning, (std::vector<int32_t>{1, 2, 3}));
  // count / 512 + 3 steps: one pump per 512 outlines, then two around the layer sort.
  const int32_t total = static_cast<int32_t>(written.size()) / 512 + 3;
  std::vector<int32_t> expected;
  for (int32_t step = 1; step <= total; ++step) expected.push_back(step);
  EXPECT_EQ(loading, expected);
  EXPECT_EQ(answered, static_cast<int>(seen.size()));
}

}  // namespace

}  // namespace body_area_loading_test

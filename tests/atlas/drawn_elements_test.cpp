// Drawn elements: a finished area stroke becomes the slice's element, copies go to the neighbouring
// slices in their own place, and the regions an element covers are found in 2D (with the linked
// structures of a diagnostic record) and in 3D through the crossing search against a model, and
// the crossing search itself.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/DiagnosticInformation.h"
#include "atlas/DrawnElements.h"
#include "atlas/NameEntry.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/RenderObject.h"
#include "atlasgen/ElementWriter.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"

namespace {

// Slices 1..count, thickness 2, extent 40 x 40 x 20 (midline x = 20), with the settings.
struct ElementArea : BodyArea {
  ElementArea(int32_t count, std::shared_ptr<CurrentDrawSettings> settings) {
    SetSettings(std::move(settings));
    ScaleX = 40;
    ScaleY = 40;
    ScaleZ = 20;
    SliceThickness = 2;
    SliceStart = 1;
    SliceEnd = count;
    for (int32_t s = 1; s <= count; ++s) {
      SliceRecords.push_back(std::make_unique<SliceRecord>(this, 5, s));
      SliceIndex[s] = s - 1;
    }
  }
  SliceRecord& Slice(int32_t number) { return *SliceRecords[static_cast<size_t>(number - 1)]; }
};

class DrawnElements : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCrossedStructureFinder(nullptr);  // a scene made by an earlier test installs its own
    connection_ = DrawnElementFinished().connect([this] { ++finished; });
  }
  void TearDown() override {
    connection_.disconnect();
    SetCrossedStructureFinder(nullptr);
    DeleteAllOutlines();
    ObjectStateRegistry::Reset();
  }
  // Draws the rectangle (x0, y0)-(x1, y1) as an area stroke on the slice and finishes it.
  void Draw(SliceRecord& slice, float x0, float y0, float x1, float y1) {
    slice.NewDrawMode();
    for (const Point2f& p : std::vector<Point2f>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
      slice.AreaStrokes->AddPoint(p.x, p.y, settings.get());
    FinalizeDrawnElement(slice);
  }
  // A structure outline on the slice: the rectangle, filed under the state of uid.
  static BezierObject* Outline(SliceRecord& slice, int32_t uid, float x0, float y0, float x1,
                               float y1) {
    BezierObject* outline = MakeOutline();
    outline->Uid = uid;
    outline->Name = "Structure " + std::to_string(uid);
    outline->State = ObjectStateRegistry::GetOrCreate(uid);
    outline->Slice = slice.SliceNumber;
    outline->Points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    outline->ComputeBounds(1, 2);
    slice.Outlines.push_back(outline);
    return outline;
  }

  std::shared_ptr<CurrentDrawSettings> settings = std::make_shared<CurrentDrawSettings>();
  int finished = 0;

 private:
  boost::signals2::scoped_connection connection_;
};

}  // namespace

TEST_F(DrawnElements, FinishedStrokeBecomesTheSlicesFilledElement) {
  ElementArea area(5, settings);
  Draw(area.Slice(3), 4, 4, 12, 10);
  const BezierObject* element = area.Slice(3).DrawnArea;
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(element->Name, "New Object");
  EXPECT_EQ(element->Layer, 999);
  EXPECT_EQ(element->State, &area.Slice(3).DrawnAreaState);
  EXPECT_TRUE(area.Slice(3).DrawnAreaState.ShowLeft && area.Slice(3).DrawnAreaState.ShowRight);
  EXPECT_EQ(area.Slice(3).DrawnAreaState.Color, settings->DrawColor);  // the area colour
  EXPECT_EQ(element->Depth, 6.0);
  EXPECT_EQ(element->Center[2], 4.0f);
  EXPECT_EQ(element->Points.size(), 4u);
  EXPECT_FALSE(element->FillPrimitives.empty());
  EXPECT_TRUE(area.Slice(3).AreaStrokes->Pieces().empty());  // new strokes for the next area
  EXPECT_EQ(area.Slice(2).DrawnArea, nullptr);               // no copies unless asked

}

// A single click on a slice holding a region wiped the region (a stroke of one point replaced
// it). A stroke of fewer than 3 points is now dropped: the slice keeps its region, no signal.
TEST_F(DrawnElements, AStrokeOfFewerThanThreePointsIsDroppedAndTheRegionKept) {
  ElementArea area(5, settings);
  SliceRecord& slice = area.Slice(3);
  Draw(slice, 4, 4, 12, 10);
  const BezierObject* region = slice.DrawnArea;
  ASSERT_NE(region, nullptr);
  const std::vector<std::vector<Point2f>> strokes = {
      {},                  // a release without a point
      {{6, 6}},            // a click
      {{6, 6}, {6, 6}},    // a click that repeats its point
      {{1, 1}, {2, 1}},    // two points
  };
  for (const std::vector<Point2f>& stroke : strokes) {
    slice.NewDrawMode();
    for (const Point2f& p : stroke) slice.AreaStrokes->AddPoint(p.x, p.y, settings.get());
    FinalizeDrawnElement(slice);
    EXPECT_EQ(slice.DrawnArea, region) << stroke.size() << " points";
    ASSERT_NE(slice.DrawnArea, nullptr);
    EXPECT_EQ(slice.DrawnArea->Points.size(), 4u);
    EXPECT_EQ(finished, 1) << "no signal for a dropped stroke";
    EXPECT_TRUE(slice.AreaStrokes->Pieces().empty()) << "the short stroke is not kept for the next";
  }
  int32_t count = 0;
  for (const BezierObject* outline : AllOutlines()) count += outline->Layer == 999 ? 1 : 0;
  EXPECT_EQ(count, 1) << "no element left behind";
  std::vector<int32_t> listed;
  ListSlicesWithDrawnAreas(area, listed);
  EXPECT_EQ(listed, std::vector<int32_t>{2});
}

TEST_F(DrawnElements, CopiesGoToTheNeighboursInTheirOwnPlaceAndStopAtTheEnds) {
  settings->PropagateDrawnElements = true;
  ElementArea area(5, settings);
  Draw(area.Slice(1), 4, 4, 12, 10);
  Draw(area.Slice(5), 4, 4, 12, 10);
  std::vector<int32_t> indices;
  ListSlicesWithDrawnAreas(area, indices);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 3, 4}));

  Draw(area.Slice(3), 20, 20, 30, 30);
  for (const int32_t k : {2, 4}) {
    SCOPED_TRACE(k);
    const BezierObject* copy = area.Slice(k).DrawnArea;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Slice, k);
    EXPECT_EQ(copy->Depth, k * 2.0);
    EXPECT_EQ(copy->RelativeDepth, k * 2.0 / 20);
    EXPECT_EQ(copy->Center[2], (k - 1) * 2.0f);
    EXPECT_EQ(copy->Center[0], 25.0f);
    EXPECT_EQ(copy->State, &area.Slice(k).DrawnAreaState);
    EXPECT_EQ(copy->Points.size(), area.Slice(3).DrawnArea->Points.size());
  }
  EXPECT_EQ(area.Slice(1).DrawnArea->Center[0], 8.0f);  // slice 1 is not a neighbour of 3

  ClearDrawnAreas(area);
  ListSlicesWithDrawnAreas(area, indices);
  EXPECT_TRUE(indices.empty());
  EXPECT_TRUE(CollectDrawnRegions(area).empty());
}

TEST_F(DrawnElements, OverlapListsTheLinkedStructuresFirstThenTheStructure) {
  ElementArea area(3, settings);
  static const DiagnosticLinks links{100, {11, 12, 13}};
  static DiagnosticEntry entry;
  entry.Uid = 100;
  entry.Name = "Liver";
  entry.FirstLinks = &links;
  BezierObject* liver = Outline(area.Slice(2), 100, 0, 0, 15, 15);
  liver->State->DiagnosticInfo = &entry;
  Outline(area.Slice(2), 200, 30, 30, 39, 39);  // not covered
  Draw(area.Slice(2), 5, 5, 10, 10);
  const std::vector<CrossedStructure>& regions = CollectDrawnRegions(area);
  ASSERT_EQ(regions.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(regions[i].Uid, 11 + static_cast<int32_t>(i));
    EXPECT_EQ(regions[i].State, ObjectStateRegistry::GetOrCreate(regions[i].Uid));
    EXPECT_EQ(regions[i].Sides, 1);
  }
  EXPECT_EQ(regions[3].Uid, 100);
  EXPECT_EQ(regions[3].Name, "Liver");
  EXPECT_EQ(regions[3].Sides, 1);
}

TEST_F(DrawnElements, AnElementOverBothSidesOfTheMidlineGivesBothSides) {
  ElementArea area(3, settings);
  Outline(area.Slice(1), 300, 0, 0, 40, 40);
  Draw(area.Slice(1), 10, 10, 30, 30);
  const std::vector<CrossedStructure>& regions = CollectDrawnRegions(area);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].Sides, 3);
}

namespace {

// A structure model that is a box; the crossing search below tests the slab's box against it.
struct BoxModel : RenderObject {
  BoxModel(double z0, double z1) : lowZ(z0), highZ(z1) {}
  void Draw() override {}
  void DrawDefault() override {}
  double lowZ, highZ;
};

}  // namespace

TEST_F(DrawnElements, SlabOfTheElementCrossesTheModelsAtItsSlicesDepth) {
  ObjectState* kidney = ObjectStateRegistry::GetOrCreate(700);
  kidney->AttachModel(std::make_shared<BoxModel>(3.5, 4.5));  // inside the slab of slice 3 only
  std::vector<std::pair<double, double>> slabs;
  SetCrossedStructureFinder([&](vtkPolyData* slab, float, std::vector<CrossedStructure>& out) {
    double bounds[6];
    slab->GetBounds(bounds);
    slabs.emplace_back(bounds[4], bounds[5]);
    ScopedLock hold(ObjectStateRegistry::Lock());
    for (ObjectState* state : ObjectStateRegistry::ModelStates()) {
      const auto* box = static_cast<const BoxModel*>(state->Models.front().get());
      if (bounds[4] <= box->highZ && box->lowZ <= bounds[5])
        out.push_back({state->Uid, state, nullptr, 3, "Kidney"});
    }
  });
  settings->PropagateDrawnElements = true;
  ElementArea area(5, settings);
  Draw(area.Slice(3), 4, 4, 12, 10);
  const std::vector<CrossedStructure>& regions = CollectDrawnRegions(area);
  ASSERT_EQ(slabs.size(), 3u);  // slices 2, 3 and 4, each in its own place
  EXPECT_EQ(slabs[0], std::make_pair(1.0, 3.0));
  EXPECT_EQ(slabs[1], std::make_pair(3.0, 5.0));
  EXPECT_EQ(slabs[2], std::make_pair(5.0, 7.0));
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].Uid, 700);
}

namespace {

class CrossingSearch : public DrawnElements {
 protected:
  // A named (or unnamed) structure whose model is the closed box lo-hi (in the model list).
  ObjectState* Structure(int32_t uid, std::array<double, 3> lo, std::array<double, 3> hi,
                         bool named = true) {
    const atlasgen::ElementModel box = atlasgen::BoxModel(uid, lo, hi);
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    state->AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
    if (named) {
      names_.push_back(std::make_unique<NameEntry>());
      names_.back()->Name = "Box " + std::to_string(uid);
      state->NameEntry = names_.back().get();
    }
    return state;
  }

  std::vector<std::unique_ptr<NameEntry>> names_;
};

// Three lines at depth 4 against boxes left of, right of and on the midline (x 20): each line
// lies inside or crosses exactly one box, and the side comes from the line's middle.
TEST_F(CrossingSearch, LinesCrossTheBoxesTheyMeetOrLieInsideOnTheSideOfTheirMiddle) {
  ObjectState* left = Structure(801, {0, 0, 0}, {8, 10, 8});
  Structure(802, {0, 0, 0}, {8, 10, 8}, false);  // crossed, but no name: not reported
  Structure(803, {0, 0, 50}, {40, 10, 60});      // its box is beside the lines' box
  ObjectState* right = Structure(804, {28, 0, 0}, {38, 10, 8});
  ObjectState* middle = Structure(805, {18, 0, 0}, {22, 10, 8});

  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& [x0, x1] : std::vector<std::pair<double, double>>{{2, 6}, {30, 34}, {15, 25}}) {
    const vtkIdType ids[2] = {points->InsertNextPoint(x0, 5, 4), points->InsertNextPoint(x1, 5, 4)};
    lines->InsertNextCell(2, ids);
  }
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetLines(lines);

  std::vector<CrossedStructure> found;
  FindCrossedStructures(data, 20, found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].State, left);
  EXPECT_EQ(found[0].Sides, 1);
  EXPECT_EQ(found[0].Name, "Box 801");
  EXPECT_EQ(found[1].State, right);
  EXPECT_EQ(found[1].Sides, 2);
  EXPECT_EQ(found[2].State, middle);
  EXPECT_EQ(found[2].Sides, 3);
}

// The scene installs the search: a drawn element whose slab lies inside a structure's model
// reports the structure.
TEST_F(CrossingSearch, TheSceneInstallsTheSearchForTheDrawnAreas) {
  ObjectState* box = Structure(811, {0, 0, 0}, {8, 10, 8});
  ElementArea area(5, settings);
  area.Midline = 20;
  Draw(area.Slice(3), 2, 2, 6, 6);  // its slab: z 3 to 5
  EXPECT_TRUE(CollectDrawnRegions(area).empty()) << "no search installed yet";
  const Scene scene;
  const std::vector<CrossedStructure>& regions = CollectDrawnRegions(area);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].State, box);
  EXPECT_EQ(regions[0].Sides, 1);
}

}  // namespace

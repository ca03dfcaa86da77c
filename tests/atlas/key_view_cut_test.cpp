// The sagittal and coronal key views keep their cut through the outlines while nothing it is made
// from changes. After every change below the kept cut must equal one made afresh on the same
// scene (a stale cut would show outlines that are gone, or miss new ones), and the cut is made
// again exactly when something it is made from changed.
#include <gtest/gtest.h>

#include <functional>

#include "TenSliceArea.h"
#include "atlas/ComplexObject.h"
#include "atlas/KeyViewCut.h"
#include "atlasgen/ElementWriter.h"
#include "atlasviews/BodyAreaUpdate.h"
#include "support/RecordingSceneActions.h"

namespace {

class KeyViewCutTest : public testing::Test {
 protected:
  void SetUp() override {
    ObjectStateRegistry::Reset();
    MakeTenSliceArea(area_, settings_, views_);
    // 51 on slices 3 to 5, shown; 52 on slice 4, its left side shown; 53 on slice 6, hidden.
    for (const int32_t slice : {3, 4, 5}) AddSquareOutline(Record(slice), 51, 1, 10, 10, 20);
    AddSquareOutline(Record(4), 52, 2, 15, 15, 40);
    AddSquareOutline(Record(6), 53, 1, 12, 12, 16);
    State(51)->ShowLeft = State(51)->ShowRight = true;
    State(52)->ShowLeft = true;
    area_.Cursor[0] = area_.Cursor[1] = 20;
  }
  void TearDown() override {
    area_.SliceRecords.clear();
    DeleteAllOutlines();
    ObjectStateRegistry::Reset();
  }
  SliceRecord& Record(int32_t slice) { return *area_.SliceRecords[static_cast<size_t>(slice)]; }
  static ObjectState* State(int32_t uid) { return ObjectStateRegistry::GetOrCreate(uid); }

  RecordingSceneActions actions_;
  std::shared_ptr<CurrentDrawSettings> settings_ = std::make_shared<CurrentDrawSettings>();
  BodyArea area_;
  SceneViews views_;
};

// The crossings (outline and segment count) and the segments, in order.
void ExpectSameCut(const KeyViewCut& kept, const KeyViewCut& fresh, const std::string& change) {
  ASSERT_EQ(kept.Crossings().size(), fresh.Crossings().size()) << change;
  for (size_t i = 0; i < kept.Crossings().size(); ++i) {
    EXPECT_EQ(kept.Crossings()[i].outline, fresh.Crossings()[i].outline) << change;
    EXPECT_EQ(kept.Crossings()[i].count, fresh.Crossings()[i].count) << change;
  }
  ASSERT_EQ(kept.Segments().size(), fresh.Segments().size()) << change;
  for (size_t i = 0; i < kept.Segments().size(); ++i) {
    EXPECT_EQ(kept.Segments()[i].from, fresh.Segments()[i].from) << change;
    EXPECT_EQ(kept.Segments()[i].to, fresh.Segments()[i].to) << change;
    EXPECT_EQ(kept.Segments()[i].z, fresh.Segments()[i].z) << change;
  }
}

TEST_F(KeyViewCutTest, TheKeptCutEqualsAFreshOneAfterEveryChange) {
  const auto attach_model = [](int32_t uid) {
    const atlasgen::ElementModel box = atlasgen::BoxModel(uid, {10, 10, 2}, {30, 30, 6});
    State(uid)->AttachModel(std::make_shared<ComplexObject>(box.text.data(), box.text.size()));
  };
  // Each change is applied on top of the ones before it.
  const struct {
    const char* change;
    std::function<void(BodyArea&)> apply;
    bool remade;
  } cases[] = {
      {"nothing", [](BodyArea&) {}, false},
      {"a colour (drawing reads it)",
       [](BodyArea&) {
         State(51)->Color = {1, 2, 3, 255};
       },
       false},
      {"the slice moves", [](BodyArea& area) { area.SliceUp(); }, false},
      {"the cut moves", [](BodyArea& area) { area.Cursor[0] = area.Cursor[1] = 25; }, true},
      {"the placement moves the atlas under the cut",
       [](BodyArea& area) {
         area.AlignTranslate[0] += 4;
         area.AlignTranslate[1] += 4;
         SceneViews views;
         UpdateBodyAreaFrame(area, views, area.Settings().get(), 0, false);
       },
       true},
      {"a highlight on a structure shown on both sides",
       [](BodyArea&) { State(51)->Highlighted = true; }, false},
      {"a highlight through the registry",
       [this](BodyArea&) { ObjectStateRegistry::Highlight(State(53), false, actions_); }, true},
      {"a highlight set on the structure, no counter",
       [](BodyArea&) { State(53)->Highlighted = false; }, true},
      {"a side hidden on the structure, no counter",
       [](BodyArea&) { State(51)->ShowRight = false; }, true},
      {"the extent moves the midline", [](BodyArea& area) { area.ScaleX = 40; }, true},
      {"an outline's points moved",
       [](BodyArea& area) {
         BezierObject* outline = area.SliceRecords[4]->Outlines[1];
         for (Point2f& p : outline->Points) p.x += 3;
         outline->ComputeBounds(0, 1);
       },
       true},
      {"an outline added to a record",
       [](BodyArea& area) { AddSquareOutline(*area.SliceRecords[7], 51, 1, 20, 20, 10); }, true},
      {"a slice record added",
       [](BodyArea& area) {
         area.SliceRecords.push_back(std::make_unique<SliceRecord>(&area, 5, 10));
         AddSquareOutline(*area.SliceRecords.back(), 52, 2, 5, 5, 30);
       },
       true},
      {"a model attached drops the structure's outlines", [&](BodyArea&) { attach_model(51); },
       true},
      {"the wireframe switch (it adds hidden outlines of layer 0)",
       [](BodyArea& area) { area.Settings()->DrawWireframe = !area.Settings()->DrawWireframe; },
       true},
      {"the records cleared", [](BodyArea& area) { area.CleanUp(); }, true},
  };
  for (const bool sagittal : {true, false}) {
    SCOPED_TRACE(sagittal ? "sagittal" : "coronal");
    TearDown();
    SetUp();
    KeyViewCut kept;
    kept.Update(sagittal, area_);
    ASSERT_FALSE(kept.Crossings().empty());
    for (const auto& c : cases) {
      const int64_t builds = kept.Builds();
      c.apply(area_);
      kept.Update(sagittal, area_);
      KeyViewCut fresh;
      fresh.Update(sagittal, area_);
      ExpectSameCut(kept, fresh, c.change);
      EXPECT_EQ(kept.Builds(), builds + (c.remade ? 1 : 0)) << c.change;
    }
    EXPECT_TRUE(kept.Crossings().empty()) << "nothing is left to cut";
  }
}

// The views cut the atlas where the placement puts it under the scan's cursor: a scale of 2 about
// the centre (50, 40) halves the distance from it, so the scan's (6, 8), beside every outline,
// lies over the atlas's (28, 24), inside 51's squares.
TEST_F(KeyViewCutTest, TheCutIsTakenAtTheAtlasPositionUnderTheScanCursor) {
  for (const bool sagittal : {true, false}) {
    SCOPED_TRACE(sagittal ? "sagittal" : "coronal");
    area_.AlignScale[0] = area_.AlignScale[1] = 2;
    UpdateBodyAreaFrame(area_, views_, settings_.get(), 0, false);
    area_.Cursor[0] = 6, area_.Cursor[1] = 8;
    EXPECT_DOUBLE_EQ(area_.AtlasCutPosition(sagittal), sagittal ? 28 : 24);
    KeyViewCut placed;
    placed.Update(sagittal, area_);
    ASSERT_FALSE(placed.Crossings().empty());

    area_.AlignScale[0] = area_.AlignScale[1] = 1;
    UpdateBodyAreaFrame(area_, views_, settings_.get(), 0, false);
    area_.Cursor[0] = 28, area_.Cursor[1] = 24;
    KeyViewCut unplaced;
    unplaced.Update(sagittal, area_);
    ExpectSameCut(placed, unplaced, "the same atlas position");
  }
}

}  // namespace

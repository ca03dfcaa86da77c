// The element file: its refusals (short, wrong key, a record longer than the bytes left), the
// switch that turns models off, and what a good file attaches; path tubes, their cap, and the
// model and layer lists that InitElements builds.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlas/BezierObject.h"
#include "atlas/Element.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/ElementWriter.h"
#include "core/ProgramOptions.h"
#include "core/log_capture.h"
#include "gui/GLTaskQueue.h"
#include "support/TempFolder.h"

namespace {

using atlasgen::ElementFault;

// Gives each test an empty registry, its own folder and a log capture that lives as long as the
// test. The registry, the program options and the upload queue are shared by the whole process, so
// TearDown has to put all three back.
class ElementLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { ObjectStateRegistry::Reset(); }
  void TearDown() override {
    ObjectStateRegistry::Reset();
    TheProgramOptions().IgnoreModels = false;
    // Empties the queue that the loads filled, so that no task of this test runs during a later
    // one.
    GLTaskQueue::Shared().RunAll();  // no context: the uploads do nothing
  }
  // Uses one fixed name, so a second call in the same test replaces the first file. The check is
  // an EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::string Write(const std::vector<atlasgen::ElementModel>& models,
                    ElementFault fault = ElementFault::None) {
    const std::string path = folder.Path() + "/Z5.zip.tiny";
    EXPECT_TRUE(atlasgen::WriteElementFile(path, models, fault));
    return path;
  }
  // Searches the messages since the test began, not just those of the last load. Cases that share
  // a test therefore need texts that differ from each other.
  bool Logged(const std::string& text) const {
    const std::vector<std::string> lines = log.Messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // The boxes have different corners, so a model's bounds tell which record it came from.
  static std::vector<atlasgen::ElementModel> TwoBoxes() {
    return {atlasgen::BoxModel(101, {0, 0, 0}, {1, 1, 1}),
            atlasgen::BoxModel(102, {5, 5, 5}, {7, 8, 9})};
  }

  TempFolder folder;
  LogCapture log;
};

TEST_F(ElementLoadingTest, AGoodFileAttachesAClosedModelToEachUid) {
  ASSERT_TRUE(Element::LoadElements(Write(TwoBoxes())));
  EXPECT_TRUE(Element::ElementsPresent());
  for (int32_t uid : {101, 102}) {
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    ASSERT_EQ(state->Models.size(), 1u) << uid;
    auto* model = dynamic_cast<ComplexObject*>(state->Models[0].get());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->HasGeometry());
    EXPECT_FALSE(model->Open());
  }
  // The far corner of record 102 is (7, 8, 9) and that of 101 is (1, 1, 1), so this fails if the
  // models were attached to each other's UID.
  EXPECT_EQ(dynamic_cast<ComplexObject*>(ObjectStateRegistry::GetOrCreate(102)->Models[0].get())
                ->BoundsMax(),
            glm::dvec3(7, 8, 9));
}

TEST_F(ElementLoadingTest, DamagedFilesAreRefusedBeforeAnythingIsAttached) {
  // fault -> what the log says
  struct Case {
    ElementFault fault;
    const char* logged;
  };
  for (const Case& c :
       {Case{ElementFault::ShortFile, "31 bytes"}, Case{ElementFault::WrongKey, "wrong key"},
        Case{ElementFault::OverlongRecord, "(UID 102) declares"}}) {
    EXPECT_FALSE(Element::LoadElements(Write(TwoBoxes(), c.fault)));
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    // With OverlongRecord the log names record 102, yet 101, which comes before it, has no model
    // either: the records are checked as a whole before the first one is attached.
    EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(101)->Models.empty());
  }
  EXPECT_FALSE(Element::LoadElements(folder.Path() + "/missing.zip.tiny"));
}

TEST_F(ElementLoadingTest, ADamagedModelIsLeftOutWithItsReasonAndTheOthersLoad) {
  // Damaged model text crashed VTK's legacy reader inside the load (a polygon line "3 1  03").
  // Now that record is refused with a logged reason, its structure gets no model, the rest load.
  const std::string text = atlasgen::BoxModel(103, {0, 0, 0}, {1, 1, 1}).text;
  // Keeps the text up to the polygons and then announces 12 of them with 48 numbers, but supplies
  // a single line that promises three indices and holds two.
  const std::string damaged = text.substr(0, text.find("POLYGONS")) + "POLYGONS 12 48\n3 1  03\n";
  std::vector<atlasgen::ElementModel> models = TwoBoxes();
  // Placed between the two sound records: the log counts from zero and calls it record 1, and 102
  // shows that the load goes on after the refusal.
  models.insert(models.begin() + 1, atlasgen::ElementModel{103, damaged, 8});
  ASSERT_TRUE(Element::LoadElements(Write(models)));
  EXPECT_TRUE(Logged("element record 1 (UID 103) model refused: POLYGONS"));
  EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(103)->Models.empty());
  for (int32_t uid : {101, 102}) EXPECT_EQ(ObjectStateRegistry::GetOrCreate(uid)->Models.size(), 1u) << uid;
}

TEST_F(ElementLoadingTest, ZeroRecordsAndSwitchedOffModelsAttachNothing) {
  // A file without records is a successful load, unlike a damaged or missing one, but it leaves
  // ElementsPresent false.
  ASSERT_TRUE(Element::LoadElements(Write({})));
  EXPECT_FALSE(Element::ElementsPresent());
  EXPECT_EQ(ObjectStateRegistry::StateCount(), 0);
  TheProgramOptions().IgnoreModels = true;
  EXPECT_TRUE(Element::LoadElements(Write(TwoBoxes())));
  // The same missing path is refused in the damaged-file test. With models switched off it
  // succeeds, so the result does not depend on the file being there.
  EXPECT_TRUE(Element::LoadElements(folder.Path() + "/missing.zip.tiny"));
  EXPECT_EQ(ObjectStateRegistry::StateCount(), 0);
}

class PathTubeTest : public ElementLoadingTest {
 protected:
  // The outlines were made with new by PathState and belong to the fixture; the lists in the
  // states hold plain pointers to them.
  void TearDown() override {
    for (BezierObject* outline : outlines) delete outline;
    ElementLoadingTest::TearDown();
  }
  // Files outlines of path 1 under a state: one step per entry, that many outlines in it.
  ObjectState* PathState(int32_t uid, const std::vector<int>& step_sizes) {
    ObjectState* state = ObjectStateRegistry::GetOrCreate(uid);
    for (size_t step = 0; step < step_sizes.size(); ++step) {
      // The list is fetched even for a size of 0, which is how {2, 0, 3} comes to have a middle
      // step without outlines.
      auto& list = state->PathOutlines[1][static_cast<int32_t>(step)];
      for (int i = 0; i < step_sizes[step]; ++i) {
        auto* outline = new BezierObject;
        // Outlines of a step lie apart in x and y, and the steps lie 20 apart in z, so no two
        // centres of a state coincide.
        outline->Center[0] = static_cast<float>(10 * i);
        outline->Center[1] = static_cast<float>(3 * i);
        outline->Center[2] = static_cast<float>(20 * step);
        outlines.push_back(outline);
        list.push_back(outline);
      }
    }
    return state;
  }
  std::vector<BezierObject*> outlines;
};

TEST_F(PathTubeTest, OneTubePerCombinationUpToTheCap) {
  // step sizes, cap -> tubes
  struct Case {
    std::vector<int> steps;
    int64_t cap;
    size_t tubes;
  };
  // A tube takes one outline from each step that has any, so {2, 3} gives 2 x 3 = 6, and a cap of
  // 4 cuts that to 4.
  const Case cases[] = {
      {{2, 3}, 100, 6},
      {{2, 0, 3}, 100, 6},  // an empty step does not reduce the count
      {{2, 3}, 4, 4},
      {{1}, 100, 0},  // one point per path: nothing to resample
  };
  // Every case gets a UID of its own, 501 to 504, so no models or paths of an earlier case are
  // counted.
  int32_t uid = 500;
  for (const Case& c : cases) {
    ObjectState* state = PathState(++uid, c.steps);
    Element::BuildPathTubes(state, c.cap);
    EXPECT_EQ(state->Models.size(), c.tubes) << uid;
  }
  EXPECT_TRUE(Logged("stop at the cap of 4"));
}

TEST_F(PathTubeTest, ModelsFromTheFileKeepTheirStructureFreeOfTubes) {
  ASSERT_TRUE(Element::LoadElements(Write(TwoBoxes())));
  // Two steps of two outlines would give four tubes, but this state already has its box from the
  // file.
  ObjectState* state = PathState(101, {2, 2});
  Element::BuildPathTubes(state, 100);
  EXPECT_EQ(state->Models.size(), 1u);
}

TEST_F(PathTubeTest, InitElementsFilesEachModelOnceInItsLayer) {
  // The layers are set once, before the loop, so they have to survive ClearGeometry. Layers -1 and
  // 0 both end up in list 1, and layer 3 in list 3.
  ObjectStateRegistry::GetOrCreate(101)->Layer = -1;
  ObjectStateRegistry::GetOrCreate(102)->Layer = 3;
  PathState(103, {2, 2})->Layer = 0;
  // The second round shows that the lists are rebuilt and not appended to: three states stay
  // three.
  for (int load = 0; load < 2; ++load) {
    ObjectStateRegistry::ClearGeometry();
    ASSERT_TRUE(Element::LoadElements(Write(TwoBoxes())));
    PathState(103, {2, 2});
    Element::InitElements();
  }
  ScopedLock hold(ObjectStateRegistry::Lock());
  EXPECT_EQ(ObjectStateRegistry::ModelStates().size(), 3u);
  const auto& layers = ObjectStateRegistry::LayerLists();
  // Lists 0 to 3, as the highest layer in use is 3.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_TRUE(layers[0].empty());
  std::vector<int32_t> first;
  for (const ObjectState* s : layers[1]) first.push_back(s->Uid);
  // The order inside a layer is not part of what is tested, so the UIDs are sorted before the
  // comparison.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int32_t>{101, 103}));
  ASSERT_EQ(layers[3].size(), 1u);
  EXPECT_EQ(layers[3][0]->Uid, 102);
  // 2 x 2 tubes. Path lists kept from the first round would hold four outlines per step and could
  // give 16.
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(103)->Models.size(), 4u);
}

}  // namespace

// Damaged atlas files as the writer's faults make them: a layer of 2^31 - 1, a negative layer, a
// huge count and a cut in the middle of a record, in the outline file and in the layer table.
// Each loads what it can or refuses, says so in the log, and never asks for a block of memory
// sized by the damaged value (checked through the address sanitizer's allocation hook). The lists
// a layer sizes keep out a layer above the bound however it got there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/Element.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/PolyLineTube.h"
#include "atlas/SliceRecord.h"
#include "atlas/StructureLayers.h"
#include "atlasgen/AtlasWriter.h"
#include "core/log_capture.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using atlasgen::Fault;

// The largest single allocation since Reset; only measured under the address sanitizer.
class LargestAllocation {
 public:
  LargestAllocation() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&Record, &Freed) != 0;
    measured_ = installed;
#endif
    Largest() = 0;
  }
  bool Measured() const { return measured_; }
  std::size_t Bytes() const { return Largest(); }

 private:
  static std::atomic<std::size_t>& Largest() {
    static std::atomic<std::size_t> largest{0};
    return largest;
  }
  static void Record(const volatile void*, std::size_t size) {
    std::size_t seen = Largest().load(std::memory_order_relaxed);
    while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void Freed(const volatile void*) {}
  bool measured_ = false;
};

// The synthetic files are a few kilobytes; a damaged value taken as a size asks for gigabytes.
constexpr std::size_t kAllocationBound = std::size_t{1} << 20;

class DamagedAtlasFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ObjectStateRegistry::Reset(); }
  void TearDown() override { ObjectStateRegistry::Reset(); }
  bool Logged(const std::string& text) const {
    const std::vector<std::string> lines = log.Messages();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  TempFolder folder;
  ScopedBaseFolder base{folder.Path()};
  LogCapture log;
  atlasgen::Geometry geometry{5, 2.0, 1, 4, 512, 256, 8};
};

// fault -> outlines loaded or not, and what the log says
TEST_F(DamagedAtlasFilesTest, DamagedOutlineFilesLoadOrRefuseWithinTheirSize) {
  const struct {
    Fault fault;
    bool loads;
    const char* logged;
  } cases[] = {
      {Fault::HugeLayer, false, "outline record 0: layer 2147483647 is above the highest layer"},
      {Fault::NegativeLayer, true, "Get Data: Body Area 5 Loading"},
      {Fault::OverlongCount, false, "outline count 2147483632 needs"},
      {Fault::CutMidRecord, false, "B5.zip.tiny: outline record "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    atlasgen::WriteAtlas(folder.Path(), geometry, 12, c.fault);
    LargestAllocation largest;
    BodyArea area;
    area.Load(geometry.area, nullptr);
    EXPECT_EQ(!area.SliceRecords.empty(), c.loads);
    EXPECT_EQ(area.LoadProblem().empty(), c.loads) << area.LoadProblem();
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    if (largest.Measured()) {
      EXPECT_LT(largest.Bytes(), kAllocationBound);
    }
    if (c.fault == Fault::NegativeLayer) {
      // The first outline (the reference outline of slice 1, UID 5004664, comes first) keeps to
      // its own list: a negative layer files into no layer group.
      const SliceRecord& first = *area.SliceRecords.front();
      ASSERT_FALSE(first.ReferenceOutlines.empty());
      EXPECT_EQ(first.ReferenceOutlines.front()->Layer, -5);
    }
  }
}

// fault -> the layer of the first pair's structure afterwards, and what the log says
TEST_F(DamagedAtlasFilesTest, DamagedLayerTablesKeepWhatIsSound) {
  const struct {
    Fault fault;
    int32_t first_layer;  // the first pair is UID 5000000, layer 1 when sound
    bool last_pair_kept;  // UID 5977777, layer 2
    const char* logged;
  } cases[] = {
      {Fault::LayerTableHugeLayer, -1, true, "UID 5000000: layer 2147483647 is above the highest"},
      {Fault::LayerTableNegativeLayer, -5, true, "Layers: Initializing"},
      {Fault::LayerTableHugeCount, 1, true,
       "pair 5: the file is cut short there; the 5 whole records"},
      {Fault::LayerTableCut, 1, false, "pair 4: the file is cut short there; the 4 whole records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    ObjectStateRegistry::Reset();
    atlasgen::WriteAtlas(folder.Path(), geometry, 16, c.fault);
    LargestAllocation largest;
    LoadLayers();
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5000000)->Layer, c.first_layer);
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5000005)->Layer, 3);
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5977777)->Layer, c.last_pair_kept ? 2 : -1);
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    if (largest.Measured()) {
      EXPECT_LT(largest.Bytes(), kAllocationBound);
    }
  }
}

// A layer that reaches the lists it sizes without passing a reader (set in code, say) is kept
// out of them and logged, instead of growing them to its number.
TEST_F(DamagedAtlasFilesTest, ListsSizedByALayerKeepOutOneAboveTheBound) {
  LargestAllocation largest;
  ObjectState* state = ObjectStateRegistry::GetOrCreate(4242);
  state->Layer = 0x7fffffff;
  state->Models.push_back(std::make_shared<PolyLineTube>(
      std::vector<glm::dvec3>{{0, 0, 0}, {0, 0, 4}}, 0.25f, Rgba{1, 2, 3, 255}));
  BezierObject outline;
  outline.Uid = 4242;
  outline.Layer = 0x7fffffff;
  SliceRecord record(nullptr, 5, 3);
  record.AddOutline(&outline);
  EXPECT_TRUE(record.Layers.empty());
  EXPECT_EQ(record.Outlines.size(), 1u);
  EXPECT_TRUE(Logged("Slice 3: outline of UID 4242 has layer 2147483647, above the highest layer"));

  Element::InitElements();
  ScopedLock hold(ObjectStateRegistry::Lock());
  EXPECT_TRUE(ObjectStateRegistry::ModelStates().empty());
  EXPECT_EQ(ObjectStateRegistry::LayerLists().size(), 1u);
  EXPECT_TRUE(Logged("UID 4242: layer 2147483647 is above the highest layer"));
  if (largest.Measured()) {
    EXPECT_LT(largest.Bytes(), kAllocationBound);
  }
}

}  // namespace

// The demo patient's case as the case start form opens it (Male, Chest, "Lung", Finish), over a
// copy of the atlas the demo data holds: the slice it lands on and the colours of its structures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "atlas/AvoidanceStructures.h"
#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureColors.h"
#include "atlas/TumorList.h"
#include "atlasgen/ChestAtlas.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace demo_case_start_test {

namespace {

constexpr int32_t kChestArea = 5;
// The demo CT shows the nodule on slices 85 to 92.
constexpr int32_t kFirstNoduleSlice = 85, kLastNoduleSlice = 92;

int32_t StructureUid(const std::string& name) {
  for (const atlasgen::ManifestName& structure : atlasgen::ChestStructureNames())
    if (structure.name == name) return structure.uid;
  ADD_FAILURE() << "no demo structure " << name;
  return 0;
}

class DemoCaseStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The atlas and its slice description, without the scans: this test reads no image.
    const std::string demo = std::string(VEXA_CHEST_DEMO_DATA) + "/Viewer/";
    const std::string copy = folder_.Path() + "/Viewer/";
    std::filesystem::create_directories(copy + "Scans");
    std::filesystem::copy(demo + "Zodu", copy + "Zodu", std::filesystem::copy_options::recursive);
    for (const char* file : {"colors5.cfg", "Scans/SliceThicknesses.xml"})
      std::filesystem::copy_file(demo + file, copy + file);
    ObjectStateRegistry::Reset();
    StructureColors() = StructureColorTable();
    AvoidanceStructures().clear();
    LoadTumorList();
    LoadStructureColors();
  }
  void TearDown() override {
    area_.reset();
    ObjectStateRegistry::Reset();
    StructureColors() = StructureColorTable();
    AvoidanceStructures().clear();
    TheTumorList().clear();
  }

  // The target UID of the chest's "Lung" tumour, as Finish hands it to the case; -1 without one.
  static int32_t LungTumourTarget() {
    for (const auto& tumour : TheTumorList())
      if (tumour && tumour->bodyArea == kChestArea && tumour->siteName == "Lung")
        return tumour->secondValue;
    return -1;
  }

  // Loads the chest and moves as the opening case does: to the middle slice, then to the highest
  // slice that holds the target.
  void OpenCase(int32_t target) {
    area_ = std::make_unique<BodyArea>();
    area_->Load(kChestArea, std::make_shared<CurrentDrawSettings>());
    ASSERT_TRUE(area_->LoadProblem().empty()) << area_->LoadProblem();
    area_->GoToSlice((area_->FirstSliceNumber() + area_->LastSliceNumber()) / 2);
    area_->FindSlice(target);
  }

  TempFolder folder_;
  ScopedBaseFolder base_{folder_.Path()};
  std::unique_ptr<BodyArea> area_;
};

// The demo's tumour list targeted structure UID 12, which no demo structure has: the case stayed
// on the middle slice, 60, beside the nodule. Now its lung tumour targets the nodule and the case
// opens on a slice through it.
TEST_F(DemoCaseStart, TheLungTumourOpensTheCaseOnTheNodule) {
  const int32_t target = LungTumourTarget();
  EXPECT_EQ(target, StructureUid("Pulmonary nodule"));
  ASSERT_NO_FATAL_FAILURE(OpenCase(target));
  const int32_t slice = area_->CurrentSliceNumber();
  EXPECT_GE(slice, kFirstNoduleSlice);
  EXPECT_LE(slice, kLastNoduleSlice);
}

// In a case from the case start form the heart and the spine, listed as avoidance structures, took
// the avoidance yellow, and the nodule is yellow: all three one colour. Now the three colours
// differ clearly, in one channel at least by 80 of 255.
TEST_F(DemoCaseStart, TheHeartTheSpineAndTheNoduleAreToldApartByTheirColours) {
  ASSERT_NO_FATAL_FAILURE(OpenCase(LungTumourTarget()));
  const struct {
    const char* name;
    Rgba colour;
  } structures[] = {
      {"Heart", ObjectStateRegistry::GetOrCreate(StructureUid("Heart"))->Color},
      {"Thoracic spine", ObjectStateRegistry::GetOrCreate(StructureUid("Thoracic spine"))->Color},
      {"Pulmonary nodule",
       ObjectStateRegistry::GetOrCreate(StructureUid("Pulmonary nodule"))->Color}};
  for (const auto& a : structures)
    for (const auto& b : structures) {
      if (&a == &b) continue;
      int difference = 0;
      for (int channel = 0; channel < 3; ++channel)
        difference = std::max(difference, std::abs(a.colour[channel] - b.colour[channel]));
      EXPECT_GE(difference, 80) << a.name << " and " << b.name;
    }
}

}  // namespace

}  // namespace demo_case_start_test

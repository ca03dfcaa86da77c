// The program's loaders read a generated atlas into exactly what its manifest says was written.
#include <gtest/gtest.h>

#include "atlas/AvoidanceStructures.h"
#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureColors.h"
#include "atlas/StructureLayers.h"
#include "atlas/StructureNames.h"
#include "atlas/TumorList.h"
#include "atlasgen/AtlasWriter.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace {

// Writes a small generated atlas into a temporary folder, runs the loaders on it and compares what
// they read with the manifest the generator returned. The loaders are handed no folder and their
// results land in state shared beyond this test, so the base folder is set before the first load
// and the shared tables are emptied at the end. Outlines are compared inside their own block,
// while the BodyArea that loaded them is alive.
TEST(ManifestAgreement, TheLoadersReadWhatTheManifestSaysWasWritten) {
  ObjectStateRegistry::Reset();
  TempFolder folder;
  // Declared after the folder, so reverse destruction order ends this scope while the folder
  // object still exists.
  ScopedBaseFolder base(folder.Path());
  atlasgen::Geometry geometry;
  geometry.sliceEnd = 5;
  const atlasgen::Manifest manifest = atlasgen::WriteAtlas(folder.Path(), geometry, 30);

  LoadStructureColors();
  // The whole set is compared below, so an id left from earlier would break the equality.
  AvoidanceStructures().clear();
  LoadAvoidanceStructures();
  EXPECT_EQ(StructureColors().records.size(), manifest.structureColors.size());
  EXPECT_EQ(AvoidanceStructures(),
            std::set<int32_t>(manifest.avoidance.begin(), manifest.avoidance.end()));
  {
    auto area = std::make_unique<BodyArea>();
    area->Load(geometry.area, std::make_shared<CurrentDrawSettings>());
    std::vector<const BezierObject*> loaded;
    for (const BezierObject* outline : AllOutlines()) loaded.push_back(outline);
    // Stops on a mismatch because the loop indexes the manifest by loaded position; the order must
    // agree as well as the number.
    ASSERT_EQ(loaded.size(), manifest.outlines.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      const atlasgen::ManifestOutline& o = manifest.outlines[i];
      EXPECT_EQ(loaded[i]->Slice, o.slice);
      EXPECT_EQ(loaded[i]->Layer, o.layer);
      EXPECT_EQ(loaded[i]->Uid, o.uid);
      EXPECT_EQ(loaded[i]->PathNumber, o.pathNumber);
      EXPECT_EQ(loaded[i]->PathStep, o.pathStep);
      EXPECT_EQ(loaded[i]->Kind, o.kind);
      EXPECT_EQ(loaded[i]->DrawOrder, o.drawOrder);
      EXPECT_EQ(loaded[i]->Name, o.name);
      EXPECT_EQ(loaded[i]->Points.size(), o.points);
      EXPECT_EQ(loaded[i]->Triangles.size(), o.triangles);
    }
    // Goes with the sliceEnd of 5 set above; change the two together.
    EXPECT_EQ(area->SliceRecords.size(), 5u);
    // Avoidance structures are yellow, coloured structures take the table's first colour.
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(5000002)->Color, (Rgba{255, 255, 0, 255}));
    const auto& first = manifest.structureColors.front();
    const std::array<int, 4>& c = first.second;
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(first.first)->Color,
              (Rgba{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])}));
  }
  LoadLayers();
  for (const auto& [uid, layer] : manifest.layers)
    EXPECT_EQ(ObjectStateRegistry::GetOrCreate(uid)->Layer, layer);
  LoadStructureNames();
  ASSERT_EQ(StructureNames().entries.size(), manifest.names.size());
  for (const atlasgen::ManifestName& name : manifest.names) {
    EXPECT_EQ(LookupStructureName(name.uid), name.name);
    EXPECT_EQ(StructureNames().byUid.at(name.uid)->AlternativeNames, name.alternatives);
    // Flag counts as a truth value here: nonzero must mean the name came from an outline.
    EXPECT_EQ(StructureNames().byUid.at(name.uid)->Flag != 0, name.fromOutline) << name.name;
  }
  LoadTumorList();
  ASSERT_EQ(TheTumorList().size(), manifest.tumors.size());
  // Index 1 needs a manifest with at least two tumours.
  EXPECT_EQ(TheTumorList()[1]->siteName, manifest.tumors[1].site);
  EXPECT_EQ(TheTumorList()[1]->firstValue, manifest.tumors[1].firstValue);

  StructureColors() = StructureColorTable();
  StructureNames() = StructureNameTable();
  AvoidanceStructures().clear();
  TheTumorList().clear();
  ObjectStateRegistry::Reset();
}

}  // namespace

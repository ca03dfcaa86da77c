// The independent decoder's verdicts: every fault the writer knows, checked against its manifest,
// and small damaged files for what the loader takes on trust (NaN coordinates, model indices, a
// name block above the bound, the first matching scan description). Messages name the file read,
// the record and the field.
#include <gtest/gtest.h>
#include <vtkPolyDataWriter.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkStripper.h>

#include <fstream>
#include <limits>
#include <set>

#include "atlasdump/AtlasReader.h"
#include "atlasdump/ByteCursor.h"
#include "atlasdump/ModelText.h"
#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ElementWriter.h"
#include "atlasgen/FaultModes.h"
#include "support/TempFolder.h"

namespace atlas_dump_test {

namespace {

using atlasdump::Verdict;
using atlasgen::Fault;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// fault -> verdict of a check against the writer's manifest, and a message it must give ("" for
// none: a fault the loader reads as well as the plain atlas leaves nothing to say).
TEST(AtlasDump, EveryWriterFaultGetsTheLoadersVerdict) {
  const struct {
    const char* fault;
    Verdict verdict;
    const char* message;
  } cases[] = {
      {"only-uncompressed", Verdict::Read, ""},
      {"empty", Verdict::Refused, "Viewer/Zodu/B5.zip.tiny: the file is empty"},
      {"count-zero", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline count 0: a count below 1 ends the load"},
      {"truncated", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: the compressed stream is cut short"},
      {"long-stream", Verdict::Read,
       "Viewer/Zodu/B5.zip.tiny: the outline stream inflates to 1089635 bytes, more than five "
       "times the file's"},
      {"wrong-key", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: the compressed stream does not inflate"},
      {"negative-count", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline count -4: a count below 1 ends the load"},
      {"overlong-count", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline count 2147483632 needs at least 120259083392 bytes"},
      {"negative-points", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 5004664), point count: -3 is negative"},
      {"overlong-points", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 5004664), point count: 268435456 points "
       "and 2 triangles need 2147483696 bytes"},
      {"overlong-name", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 5004664), name: text length 16 above its "
       "9 stored bytes"},
      {"slices-out-of-order", Verdict::Read, ""},
      {"layers-out-of-order", Verdict::Read, ""},
      {"huge-layer", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 5004664), layer: 2147483647 is above the "
       "highest layer 1023"},
      // The manifest keeps the layer meant, the file holds -5.
      {"negative-layer", Verdict::Differs,
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 5004664), layer: -5 is negative; the "
       "loader files the outline into no layer"},
      {"cut-record", Verdict::Refused,
       "Viewer/Zodu/B5.zip.tiny: outline record 91 (UID 5000019), point count: 16 points and 14 "
       "triangles need 464 bytes, 231 left"},
      {"layer-table-huge-layer", Verdict::Read,
       "Viewer/Zodu/L.tss: pair 0 (UID 5000000), layer: 2147483647 is above the highest layer "
       "1023; the loader skips the pair"},
      {"layer-table-negative-layer", Verdict::Read, ""},
      {"layer-table-huge-count", Verdict::Read,
       "Viewer/Zodu/L.tss: pair 5: the file is cut short there; the loader keeps the 5 whole "
       "pairs before it"},
      // The manifest lists the pair that was cut.
      {"layer-table-cut", Verdict::Differs,
       "Viewer/Zodu/L.tss: pair 4: the file is cut short there; the loader keeps the 4 whole "
       "pairs before it"},
  };
  std::set<std::string> covered;
  atlasgen::Geometry geometry;
  geometry.sliceEnd = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Fault fault = Fault::None;
    for (const atlasgen::FaultMode& mode : atlasgen::FaultModes())
      if (mode.name == std::string(c.fault)) fault = mode.fault, covered.insert(c.fault);
    ASSERT_NE(fault, Fault::None) << "not a fault of the writer";
    TempFolder folder;
    const std::string manifest =
        atlasgen::ManifestJson(atlasgen::WriteAtlas(folder.Path(), geometry, 20, fault));
    const atlasdump::CheckResult result =
        atlasdump::CheckAtlas(folder.Path(), 5, manifest, "manifest.json");
    EXPECT_EQ(result.verdict, c.verdict) << Joined(result.messages);
    if (*c.message == '\0') {
      EXPECT_TRUE(result.messages.empty()) << Joined(result.messages);
    } else {
      EXPECT_EQ(Joined(result.messages).rfind(c.message, 0), 0u) << Joined(result.messages);
    }
    if (c.verdict == Verdict::Differs) {
      EXPECT_NE(result.messages.back().find("manifest.json: the atlas differs from line "),
                std::string::npos);
    }
  }
  EXPECT_EQ(covered.size(), atlasgen::FaultModes().size()) << "a fault without a row";
}

// The long-stream fault padded one name with 1 MiB of zeros: an atlas of more than a megabyte
// (atlasgen's default) then inflated to less than five times its file, and nothing was noted.
// Now the padding grows with the atlas, and the note comes at every size.
TEST(AtlasDump, TheLongStreamFaultInflatesPastFiveTimesItsFileAtEverySize) {
  for (const auto& [slices, structures] : {std::pair{4, 20}, std::pair{20, 300}}) {
    SCOPED_TRACE(std::to_string(slices) + " slices, " + std::to_string(structures) + " structures");
    atlasgen::Geometry geometry;
    geometry.sliceEnd = geometry.sliceStart + slices - 1;
    geometry.scaleZ = slices * geometry.sliceThickness;
    TempFolder folder;
    const std::string manifest = atlasgen::ManifestJson(
        atlasgen::WriteAtlas(folder.Path(), geometry, structures, Fault::LongStream));
    const atlasdump::CheckResult result =
        atlasdump::CheckAtlas(folder.Path(), 5, manifest, "manifest.json");
    EXPECT_EQ(result.verdict, Verdict::Read) << Joined(result.messages);
    EXPECT_NE(Joined(result.messages).find("more than five times the file's"), std::string::npos)
        << Joined(result.messages);
  }
}

class AtlasDumpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    geometry.sliceEnd = 2;
    atlasgen::WriteAtlas(folder.Path(), geometry, 12);
  }
  std::string Refusal() {
    try {
      atlasdump::ReadAtlas(folder.Path(), 5);
    } catch (const atlasdump::Broken& broken) {
      return broken.what();
    }
    return "";
  }
  std::string ElementFile() const { return folder.Path() + "/Viewer/Zodu/Z5.zip.tiny"; }

  TempFolder folder;
  atlasgen::Geometry geometry;
};

atlasgen::Outline Square(int32_t slice, int32_t uid) {
  atlasgen::Outline o;
  o.slice = slice, o.uid = uid, o.name = "S";
  o.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  o.triangles = {{0, 0, 10, 0, 10, 10}};
  return o;
}

// outlines written -> what the check says (empty: read)
TEST_F(AtlasDumpFixture, OutlinesTheLoaderCouldNotUseAreRefusedByRecordAndField) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  atlasgen::Outline nan_point = Square(2, 8), nan_corner = Square(2, 9), long_name = Square(1, 6),
                    bound_name = Square(1, 6);
  nan_point.points[2][1] = nan;
  nan_corner.triangles[0][3] = nan;
  long_name.storedNameBytes = atlasdump::kLargestBlock + 1;
  bound_name.storedNameBytes = atlasdump::kLargestBlock;  // exactly the bound is read
  const struct {
    std::vector<atlasgen::Outline> outlines;
    const char* refusal;
  } cases[] = {
      {{Square(1, 7), nan_point},
       "Viewer/Zodu/B5.zip.tiny: outline record 1 (UID 8), point 2: y is NaN"},
      {{Square(1, 7), nan_corner},
       "Viewer/Zodu/B5.zip.tiny: outline record 1 (UID 9), triangle 0: corner 1 y is NaN"},
      {{long_name},
       "Viewer/Zodu/B5.zip.tiny: outline record 0 (UID 6), name: stored byte count "
       "1048577 is above 1,048,576; the loader does not read such a block"},
      {{bound_name, Square(2, 7)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    atlasgen::WriteBodyArea(folder.Path(), geometry, c.outlines, atlasgen::SyntheticLayerColors());
    EXPECT_EQ(Refusal(), c.refusal);
  }
}

// model text -> what the check says (empty: read)
TEST_F(AtlasDumpFixture, ModelsWithIndicesOutsideTheirPointsOrNaNCoordinatesAreRefused) {
  const std::string head = "# vtk DataFile Version 3.0\nmodel\nASCII\nDATASET POLYDATA\n";
  const std::string where = "Viewer/Zodu/Z5.zip.tiny: element record 0 (UID 42), model: ";
  const struct {
    std::string text;
    std::string refusal;
  } cases[] = {
      {head + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 1 2\n", ""},
      {head + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 1 3\n",
       where + "POLYGONS cell 0: point index 3 is not below the point count 3"},
      {head + "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nTRIANGLE_STRIPS 1 4\n3 0 -1 2\n",
       where + "TRIANGLE_STRIPS cell 0: point index -1 is not below the point count 3"},
      {head + "POINTS 3 float\n0 0 0 1 nan 0 0 1 0\nPOLYGONS 1 4\n3 0 1 2\n",
       where + "point 1 y is NaN"},
      // The layout newer writers use: offsets, then the connectivity.
      {"# vtk DataFile Version 5.1\nmodel\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n"
       "0 0 0 1 0 0 0 1 0\nPOLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\n"
       "CONNECTIVITY vtktypeint64\n0 1 2\n",
       ""},
      {"# vtk DataFile Version 5.1\nmodel\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n"
       "0 0 0 1 0 0 0 1 0\nPOLYGONS 2 3\nOFFSETS vtktypeint64\n0 3\n"
       "CONNECTIVITY vtktypeint64\n0 7 2\n",
       where + "POLYGONS connectivity entry 1: point index 7 is not below the point count 3"},
      {head + "POINTS 3 float\n0 0 0 1 0\n", where + "point 1 z: the text ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(atlasgen::WriteElementFile(ElementFile(), {{42, c.text, 3}}));
    EXPECT_EQ(Refusal(), c.refusal);
  }
}

// The layout VTK's own legacy writer gives a mesh (the generators may write models with it), with
// normals after the cells, as polygons and as strips.
TEST(AtlasDumpModels, AMeshFromVtksOwnWriterIsReadWhole) {
  auto sphere = vtkSmartPointer<vtkSphereSource>::New();
  sphere->SetThetaResolution(12);
  sphere->SetPhiResolution(8);
  auto strips = vtkSmartPointer<vtkStripper>::New();
  strips->SetInputConnection(sphere->GetOutputPort());
  for (vtkAlgorithm* source :
       {static_cast<vtkAlgorithm*>(sphere), static_cast<vtkAlgorithm*>(strips)}) {
    auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
    writer->SetInputConnection(source->GetOutputPort());
    writer->WriteToOutputStringOn();
    writer->Write();
    const std::string text = writer->GetOutputStdString();
    ASSERT_NE(text.find("NORMALS"), std::string::npos);
    const atlasdump::ModelSummary model = atlasdump::CheckModelText(text, "sphere");
    EXPECT_EQ(model.points, 12u * 6 + 2);
    EXPECT_TRUE(model.checked);
    // The same text with one index past the points is refused.
    const std::size_t cells = text.find(source == sphere ? "POLYGONS" : "TRIANGLE_STRIPS");
    const std::size_t connectivity = text.find("CONNECTIVITY", cells);
    ASSERT_NE(connectivity, std::string::npos) << text.substr(cells, 200);
    const std::size_t first = text.find('\n', connectivity) + 1;
    std::string damaged = text;
    damaged.replace(first, text.find_first_of(" \n", first) - first, "74");
    EXPECT_THROW(atlasdump::CheckModelText(damaged, "sphere"), atlasdump::Broken);
  }
}

// Regression: the decoder took the last "BodyArea" of the area where the loader takes the first.
// The first matching entry now gives the geometry, as in the loader.
TEST_F(AtlasDumpFixture, TheFirstMatchingScanDescriptionIsTaken) {
  std::ofstream(folder.Path() + "/Viewer/Scans/SliceThicknesses.xml", std::ios::trunc)
      << "<SliceThicknesses>\n  <BodyArea Area=\"05\" SliceThickness=\"9\"/>\n"
         "  <Other Area=\"5\" SliceThickness=\"3\" SliceStart=\"1\" SliceEnd=\"2\"/>\n"
         "  <BodyArea Area=\"5\" SliceThickness=\"4\" SliceStart=\"1\" SliceEnd=\"2\"/>\n"
         "</SliceThicknesses>\n";
  const atlasgen::Manifest m = atlasdump::ReadAtlas(folder.Path(), 5).manifest;
  EXPECT_EQ(m.sliceThickness, 3);  // "05" is not "5"; any element after the first "BodyArea" counts

  std::ofstream(folder.Path() + "/Viewer/Scans/SliceThicknesses.xml", std::ios::trunc)
      << "<Scans><BodyArea Area=\"5\"/></Scans>\n";
  EXPECT_EQ(Refusal(),
            "Viewer/Scans/SliceThicknesses.xml: no \"BodyArea\" element under a "
            "\"SliceThicknesses\" root");
}

}  // namespace

}  // namespace atlas_dump_test

// Assembling a filed series into one float volume: the orientation chosen, the plane order, the
// spacing, the values after the rescale, the multi-frame dose object, and images that cannot
// give a plane.
#include <dcmtk/dcmdata/dcdatset.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <cmath>
#include <functional>
#include <new>

#include "support/TempFolder.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomSeries.h"
#include "dicom_samples/SyntheticDicom.h"

namespace series_assembly_test {

namespace {
// A slice of a 3 x 2 image along z whose six values all equal fill.
SliceSpec Slice(int index, double z, int32_t fill) {
  SliceSpec spec;
  spec.sopUid = "1.9." + std::to_string(index);
  spec.position = "10\\-20\\" + std::to_string(z);
  spec.values.assign(6, fill);
  return spec;
}

std::shared_ptr<ImportDicomSeries> FileAll(const std::shared_ptr<DicomDirectory>& directory,
                                           const std::vector<SliceSpec>& slices) {
  for (const SliceSpec& spec : slices) directory->AddFile(MakeDataset(spec));
  return directory->FindSeries(slices.front().seriesUid);
}

std::vector<float> PlaneFirstValues(const FloatVolume::Pointer& volume) {
  const auto size = volume->GetLargestPossibleRegion().GetSize();
  std::vector<float> values;
  for (size_t z = 0; z < size[2]; ++z) values.push_back(volume->GetBufferPointer()[z * size[0] * size[1]]);
  return values;
}
}  // namespace

TEST(SeriesAssembly, PlanesFollowSlicePositionsWithSpacingFromTheirDistance) {
  auto directory = std::make_shared<DicomDirectory>();
  // Arrival order shuffled; the value of each slice tells its place.
  const auto series = FileAll(directory, {Slice(0, 5.0, 30), Slice(1, 0.0, 10), Slice(2, 2.5, 20)});
  ASSERT_NE(series, nullptr);
  const FloatVolume::Pointer volume = series->LoadVolume();
  ASSERT_TRUE(volume);
  const auto size = volume->GetLargestPossibleRegion().GetSize();
  EXPECT_EQ(size[0], 3u);
  EXPECT_EQ(size[1], 2u);
  EXPECT_EQ(size[2], 3u);
  EXPECT_EQ(PlaneFirstValues(volume), (std::vector<float>{10, 20, 30}));
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.75);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.5);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 2.5) << "from the positions, not the slice thickness 2";
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[0], 10);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[1], -20);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[2], 0);
}

TEST(SeriesAssembly, SpacingFallsBackToTheSliceThickness) {
  struct Case {
    const char* what;
    std::vector<SliceSpec> slices;
    double z_spacing;
  };
  SliceSpec nan_position = Slice(3, 0, 4);
  nan_position.position = "0\\0\\nan";
  const Case cases[] = {
      {"one image", {Slice(0, 4.0, 1)}, 2.0},
  };
  for (const Case& c : cases) {
    auto directory = std::make_shared<DicomDirectory>();
    const FloatVolume::Pointer volume = FileAll(directory, c.slices)->LoadVolume();
    ASSERT_TRUE(volume) << c.what;
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], c.slices.size()) << c.what;
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], c.z_spacing) << c.what;
  }
  // A position that is not a number fell back to the slice thickness, its plane put last whatever
  // its place; it is refused now, naming the value.
  auto directory = std::make_shared<DicomDirectory>();
  std::string refusal;
  EXPECT_FALSE(FileAll(directory, {Slice(0, 0, 1), Slice(1, 3, 2), nan_position})->LoadVolume(nullptr, &refusal));
  EXPECT_NE(refusal.find("its Image Position (Patient) \"0\\0\\nan\" is not three numbers"), std::string::npos)
      << refusal;
}

// Memory that could not be had was reported as "Unknown exception 2".
TEST(SeriesAssembly, AVolumeWithoutMemoryIsSaidInWords) {
  auto directory = std::make_shared<DicomDirectory>();
  const auto series = FileAll(directory, {Slice(0, 0, 1), Slice(1, 2, 2)});
  std::string refusal;
  const VolumeStorage no_memory = [](size_t) -> float* { throw std::bad_alloc(); };
  EXPECT_FALSE(series->LoadVolume(no_memory, &refusal));
  EXPECT_EQ(refusal, "the volume does not fit in memory");
}

// On a tie the orientation first in key order won: five sagittal images beside five axial ones were
// stacked as the scan. The orientation nearest axial wins a tie now.
TEST(SeriesAssembly, TheMostCommonOrientationWinsAndTiesGoToTheOneNearestAxial) {
  const std::string axial = "1\\0\\0\\0\\1\\0", coronal = "1\\0\\0\\0\\0\\-1", sagittal = "0\\1\\0\\0\\0\\-1";
  struct Case {
    const char* what;
    int first_count;
    std::string first;
    int second_count;
    std::string second;
    size_t planes;
    int32_t kept_fill;
  };
  // Row by row, the sagittal key (0, 0, 1, ...) comes before the axial one (1, 0, 0, ...).
  const std::string tilted = "1\\0\\0\\0\\0.966\\-0.259";
  const Case cases[] = {
      {"10 axial, 2 coronal", 10, axial, 2, coronal, 10, 1},
      {"5 axial, 5 sagittal", 5, axial, 5, sagittal, 5, 1},
      {"5 sagittal, 5 axial", 5, sagittal, 5, axial, 5, 2},
      {"4 tilted by 15 degrees, 4 axial", 4, tilted, 4, axial, 4, 2},
      {"3 coronal, 4 tilted by 15 degrees", 3, coronal, 4, tilted, 4, 2},
  };
  for (const Case& c : cases) {
    std::vector<SliceSpec> slices;
    for (int i = 0; i < c.first_count + c.second_count; ++i) {
      const bool first = i < c.first_count;
      SliceSpec spec = Slice(i, i, first ? 1 : 2);
      spec.orientation = first ? c.first : c.second;
      // Each orientation's images at their own places along its normal, none sharing one.
      spec.position = std::to_string(i) + "\\" + std::to_string(i) + "\\" + std::to_string(i);
      slices.push_back(spec);
    }
    auto directory = std::make_shared<DicomDirectory>();
    std::string refusal;
    const FloatVolume::Pointer volume = FileAll(directory, slices)->LoadVolume(nullptr, &refusal);
    ASSERT_TRUE(volume) << c.what << ": " << refusal;
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], c.planes) << c.what;
    EXPECT_EQ(PlaneFirstValues(volume), std::vector<float>(c.planes, static_cast<float>(c.kept_fill))) << c.what;
  }
}

TEST(SeriesAssembly, ValuesAreTakenAfterTheModalityRescale) {
  struct Case {
    const char* what;
    uint16_t bits_allocated, bits_stored;
    bool is_signed;
    std::string intercept;
    std::vector<int32_t> stored;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"CT, 12-bit signed, intercept -1024", 16, 12, true, "-1024", {0, 1024, 2047, -2048, 1, 40},
       {-1024, 0, 1023, -3072, -1023, -984}},
      {"MR, unsigned 16-bit", 16, 16, false, "", {0, 510, 65535, 7, 8, 9}, {0, 510, 65535, 7, 8, 9}},
      {"8-bit", 8, 8, false, "", {0, 1, 128, 255, 3, 4}, {0, 1, 128, 255, 3, 4}},
  };
  for (const Case& c : cases) {
    SliceSpec spec = Slice(0, 0, 0);
    spec.bitsAllocated = c.bits_allocated;
    spec.bitsStored = c.bits_stored;
    spec.isSigned = c.is_signed;
    spec.rescaleIntercept = c.intercept;
    spec.values = c.stored;
    auto directory = std::make_shared<DicomDirectory>();
    const FloatVolume::Pointer volume = FileAll(directory, {spec})->LoadVolume();
    ASSERT_TRUE(volume) << c.what;
    EXPECT_EQ(std::vector<float>(volume->GetBufferPointer(), volume->GetBufferPointer() + 6), c.expected) << c.what;
  }
}

TEST(SeriesAssembly, AMultiFrameDoseGivesOnePlanePerFrameScaled) {
  SliceSpec dose;
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.frames = 20;
  dose.columns = 4;
  dose.rows = 3;
  std::string offsets = "0";
  for (int i = 1; i < 20; ++i) offsets += "\\" + std::to_string(i * 2.5);
  dose.gridFrameOffsets = offsets;
  dose.doseGridScaling = "0.001";
  for (int i = 0; i < 4 * 3 * 20; ++i) dose.values.push_back(i * 100);

  auto directory = std::make_shared<DicomDirectory>();
  const auto series = FileAll(directory, {dose});
  ASSERT_TRUE(series->IsMultiFrame());
  const FloatVolume::Pointer volume = series->LoadVolume();
  ASSERT_TRUE(volume);
  const auto size = volume->GetLargestPossibleRegion().GetSize();
  EXPECT_EQ(size[0], 4u);
  EXPECT_EQ(size[1], 3u);
  EXPECT_EQ(size[2], 20u);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 2.5);
  const float* voxels = volume->GetBufferPointer();
  for (int i : {0, 1, 12, 239}) EXPECT_FLOAT_EQ(voxels[i], static_cast<float>(i * 100) * 0.001f) << i;

  // One frame is no multi-frame object, even with a dose grid scaling.
  SliceSpec single = dose;
  single.frames = 1;
  single.seriesUid = "5.5";
  single.values.resize(12);
  const auto single_series = FileAll(directory, {single});
  EXPECT_FALSE(single_series->IsMultiFrame());
  const FloatVolume::Pointer plane = single_series->LoadVolume();
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->GetLargestPossibleRegion().GetSize()[2], 1u);
  // A single-frame dose kept its stored values, a thousand times too high here.
  // Now every dose object is scaled by its Dose Grid Scaling.
  EXPECT_FLOAT_EQ(plane->GetBufferPointer()[11], 1100.0f * 0.001f);
}

// Multi-frame files in a series of several gave their first frame only.
// Now each frame is a plane at its own place along the normal, each file with its own scaling.
TEST(SeriesAssembly, MultiFrameFilesOfOneSeriesGiveEveryFrame) {
  std::vector<SliceSpec> parts;
  for (int part = 0; part < 2; ++part) {
    SliceSpec dose = Slice(part, part * 7.5, 0);  // the second part continues where the first ends
    dose.modality = "RTDOSE";
    dose.sliceThickness = "";
    dose.frames = 3;
    dose.gridFrameOffsets = "0\\2.5\\5";
    dose.doseGridScaling = part == 0 ? "0.5" : "0.25";
    dose.values.clear();
    for (int i = 0; i < 6 * 3; ++i) dose.values.push_back(100 * (part * 3 + i / 6));
    parts.push_back(dose);
  }
  std::swap(parts[0], parts[1]);  // arrival order is not the order along the normal
  auto directory = std::make_shared<DicomDirectory>();
  const FloatVolume::Pointer volume = FileAll(directory, parts)->LoadVolume();
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 6u);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 2.5);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[2], 0.0);
  EXPECT_EQ(PlaneFirstValues(volume), (std::vector<float>{0, 50, 100, 75, 100, 125}));
}

// Images of one series at one position became extra planes spaced by the slice thickness.
// Now the series is refused with a reason that names the position.
TEST(SeriesAssembly, ImagesSharingAPositionRefuseTheSeries) {
  struct Case {
    const char* what;
    std::vector<double> positions;
    const char* refusal;
  };
  const Case cases[] = {
      {"two of three at one position", {0, 12.5, 12.5}, "two images at position z = 12.5 mm"},
      {"four at one position", {-3, -3, -3, -3}, "four images at position z = -3 mm"},
      {"nearer than a thousandth of a millimetre", {1, 1.0004, 4}, "two images at position z = 1 mm"},
  };
  for (const Case& c : cases) {
    std::vector<SliceSpec> slices;
    for (size_t i = 0; i < c.positions.size(); ++i)
      slices.push_back(Slice(static_cast<int>(i), c.positions[i], static_cast<int32_t>(i)));
    auto directory = std::make_shared<DicomDirectory>();
    std::string refusal;
    EXPECT_FALSE(FileAll(directory, slices)->LoadVolume(nullptr, &refusal)) << c.what;
    EXPECT_EQ(refusal, c.refusal) << c.what;
  }
}

// An image that gave no samples left an all-zero plane in an offered volume, with a line on
// the console. Now the series is refused with the image and the reason, and the console is quiet.
TEST(SeriesAssembly, AnImageThatGivesNoPlaneRefusesTheSeries) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&, SliceSpec)> write;
    std::string reason;
  };
  const Case cases[] = {
      {"JPEG pixel data of junk", WriteUndecodableFile, "JPEG Baseline not decodable"},
      {"MPEG-2 video", WriteMpeg2File, "MPEG-2 video is not an image series"},
      {"a colour image",
       [](const std::string& path, SliceSpec spec) {
         spec.rgb = true;
         spec.bitsAllocated = spec.bitsStored = 8;
         spec.values.assign(18, 40);
         return WriteDicomFile(path, spec);
       },
       "not a greyscale image (RGB)"},
      {"another size",
       [](const std::string& path, SliceSpec spec) {
         spec.columns = 4;
         spec.values.assign(8, 50);
         return WriteDicomFile(path, spec);
       },
       "its size 4 x 2 differs from the series' 3 x 2"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteDicomFile(folder / "a.dcm", Slice(0, 0, 10));
    ASSERT_TRUE(c.write(folder / "b.dcm", Slice(1, 2.5, 20))) << c.what;
    WriteDicomFile(folder / "c.dcm", Slice(2, 5, 30));
    auto directory = std::make_shared<DicomDirectory>();
    EXPECT_EQ(ImportDicomFolder(directory, folder.Path()).filed, 3) << c.what;
    std::string refusal;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(directory->FindSeries(Slice(0, 0, 0).seriesUid)->LoadVolume(nullptr, &refusal)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(refusal, folder / "b.dcm" + ": " + c.reason) << c.what;
  }
}

// A series without Image Orientation (Patient) was refused: ITK throws on its all-zero direction.
// It now assembles in acquisition order with the identity direction.
TEST(SeriesAssembly, ASeriesWithoutOrientationAssemblesInAcquisitionOrder) {
  std::vector<SliceSpec> slices = {Slice(0, 0, 20), Slice(1, 2, 10)};
  slices[0].acquisitionNumber = "2";
  slices[1].acquisitionNumber = "1";
  for (SliceSpec& slice : slices) slice.orientation = "";
  auto directory = std::make_shared<DicomDirectory>();
  const FloatVolume::Pointer volume = FileAll(directory, slices)->LoadVolume();
  ASSERT_TRUE(volume);
  EXPECT_EQ(PlaneFirstValues(volume), (std::vector<float>{10, 20}));
  EXPECT_TRUE(volume->GetDirection().GetVnlMatrix().is_identity());
}

}  // namespace series_assembly_test

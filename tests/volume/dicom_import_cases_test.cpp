// Series of the kinds real archives hold, each made by the sample generator's writers, through
// the whole import (folder walk, filing, assembly): each gives the true volume (size, spacing,
// value range) or is refused with the reason in the user's words.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "dicom_samples/SyntheticDicom.h"
#include "support/TempFolder.h"
#include "volume/DicomDirectory.h"
#include "volume/DicomFileImport.h"
#include "volume/ImportDicomSeries.h"

namespace dicom_import_cases_test {

namespace {
const std::string kSeries = "1.2.826.0.1.3680043.9.7003.1";

// Slice i of a 16 x 16 series at z = 2 i, its values 1000 i + the pixel's index.
SliceSpec Slice(int i) {
  SliceSpec spec;
  spec.seriesUid = kSeries;
  spec.sopUid = kSeries + "." + std::to_string(i + 1);
  spec.instanceNumber = std::to_string(i + 1);
  spec.position = "-80\\-80\\" + std::to_string(i * 2.0);
  spec.columns = spec.rows = 16;
  for (int v = 0; v < 16 * 16; ++v) spec.values.push_back(1000 * i + v);
  return spec;
}

void WriteSeries(const std::string& folder, int count, bool (*writer)(const std::string&, const SliceSpec&),
                 const std::function<void(SliceSpec&)>& adjust = nullptr) {
  for (int i = 0; i < count; ++i) {
    SliceSpec spec = Slice(i);
    if (adjust) adjust(spec);
    ASSERT_TRUE(writer(folder + "/" + std::to_string(i) + ".dcm", spec)) << folder << " " << i;
  }
}

SliceSpec Dose(int part, int frames, const std::string& scaling) {
  SliceSpec dose = Slice(part);
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.position = "-80\\-80\\" + std::to_string(part * 2.5 * frames);
  dose.frames = static_cast<uint16_t>(frames);
  dose.gridFrameOffsets = "0";
  for (int i = 1; i < frames; ++i) dose.gridFrameOffsets += "\\" + std::to_string(i * 2.5);
  dose.doseGridScaling = scaling;
  dose.values.clear();
  for (int i = 0; i < 16 * 16 * frames; ++i) dose.values.push_back(part * 1000 + i / 256);
  return dose;
}

struct Expected {
  size_t planes = 0;  // 0: no volume
  double z_spacing = 0;
  float low = 0, high = 0;
  std::string refusal;  // the series' refusal, or the reason its one file was skipped
  std::string skipped;  // why a file of a series that was found was skipped
};
}  // namespace

TEST(DicomImportCases, EachSeriesGivesItsTrueVolumeOrItsRefusal) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
    Expected expected;
  };
  const Case cases[] = {
      {"one object twice (a copy in a subfolder)",
       [](const std::string& folder) {
         WriteSeries(folder, 3, [](const std::string& path, const SliceSpec& spec) {
           return WriteDicomFile(path, spec);
         });
         std::filesystem::create_directory(folder + "/again");
         std::filesystem::copy_file(folder + "/1.dcm", folder + "/again/1.dcm");
       },
       {3, 2.0, 0, 2255, "", "the same object (SOP Instance UID) as a file already read"}},
      {"four images at one position",
       [](const std::string& folder) {
         WriteSeries(
             folder, 4, [](const std::string& path, const SliceSpec& spec) { return WriteDicomFile(path, spec); },
             [](SliceSpec& spec) { spec.position = "-80\\-80\\12.5"; });
       },
       {0, 0, 0, 0, "four images at position z = 12.5 mm", ""}},
      {"two multi-frame dose files",
       [](const std::string& folder) {
         ASSERT_TRUE(WriteDicomFile(folder + "/b.dcm", Dose(1, 10, "0.01")));
         ASSERT_TRUE(WriteDicomFile(folder + "/a.dcm", Dose(0, 10, "0.01")));
       },
       {20, 2.5, 0, 10.09f, "", ""}},
      {"a single-frame dose with scaling 1e-6",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 1, "1e-6");
         dose.sliceThickness = "2";
         dose.gridFrameOffsets = "";
         dose.values.assign(16 * 16, 50000);
         dose.values[0] = 0;
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {1, 2.0, 0, 0.05f, "", ""}},
      // A series with an image taken out of its middle was spread evenly over the gap, every plane
      // after it misplaced; it is refused now, naming the gap.
      {"one image taken out of the middle",
       [](const std::string& folder) {
         WriteSeries(
             folder, 6,
             [](const std::string& path, const SliceSpec& spec) {
               return WriteDicomFile(path, spec);
             },
             [](SliceSpec& spec) {
               spec.position =
                   "-80\\-80\\" + std::to_string((std::stoi(spec.instanceNumber) - 1) * 2.5);
             });
         std::filesystem::remove(folder + "/3.dcm");
       },
       {0, 0, 0, 0, "an image is missing between z = 5 mm and z = 10 mm", ""}},
      {"positions a table left slightly uneven",
       [](const std::string& folder) {
         static const char* const kZ[] = {"0", "2.004", "3.998", "6.015", "8"};
         WriteSeries(
             folder, 5,
             [](const std::string& path, const SliceSpec& spec) {
               return WriteDicomFile(path, spec);
             },
             [](SliceSpec& spec) {
               spec.position = std::string("-80\\-80\\") + kZ[std::stoi(spec.instanceNumber) - 1];
             });
       },
       {5, 2.0, 0, 4255, "", ""}},
      {"a dose grid with a frame offset left out",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 5, "0.01");
         dose.gridFrameOffsets = "0\\2.5\\5\\10\\12.5";
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {0, 0, 0, 0, "dose.dcm: a frame is missing between z = 5 mm and z = 10 mm", ""}},
      {"a dose grid whose frames lie closer than its slice thickness",
       [](const std::string& folder) {
         SliceSpec dose = Dose(0, 4, "0.01");
         dose.sliceThickness = "3";
         ASSERT_TRUE(WriteDicomFile(folder + "/dose.dcm", dose));
       },
       {4, 2.5, 0, 0.03f, "", ""}},
      {"JPEG 2000 images", [](const std::string& folder) { WriteSeries(folder, 4, WriteJpeg2000File); },
       {4, 2.0, 0, 3255, "", ""}},
      {"JPEG-LS images", [](const std::string& folder) { WriteSeries(folder, 4, WriteJpegLsFile); },
       {4, 2.0, 0, 3255, "", ""}},
      {"attributes stored as UN", [](const std::string& folder) { WriteSeries(folder, 3, WriteUnknownVrFile); },
       {3, 2.0, 0, 2255, "", ""}},
      {"MPEG-2 video",
       [](const std::string& folder) {
         WriteSeries(folder, 1, [](const std::string& path, const SliceSpec& spec) { return WriteMpeg2File(path, spec); });
       },
       {0, 0, 0, 0, "/0.dcm: MPEG-2 video is not an image series", ""}},
      {"a 64 MB file of zeros",
       [](const std::string& folder) {
         std::ofstream(folder + "/zeros.dcm").close();
         std::filesystem::resize_file(folder + "/zeros.dcm", 64u << 20);
       },
       {0, 0, 0, 0, "not a DICOM file", ""}},
      {"a text file", [](const std::string& folder) { std::ofstream(folder + "/notes.dcm") << "Series notes\n"; },
       {0, 0, 0, 0, "not a DICOM file", ""}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    c.make(folder.Path());
    auto directory = std::make_shared<DicomDirectory>();
    std::vector<std::string> skipped;
    ImportDicomFolder(directory, folder.Path(),
                      [&](const std::string&, const std::string& reason) { skipped.push_back(reason); });
    const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(kSeries);
    const Expected& e = c.expected;
    if (!series) {
      ASSERT_EQ(e.planes, 0u) << c.what << ": no series";
      EXPECT_EQ(skipped, std::vector<std::string>{e.refusal}) << c.what;
      continue;
    }
    EXPECT_EQ(skipped, e.skipped.empty() ? std::vector<std::string>{} : std::vector<std::string>{e.skipped})
        << c.what;
    std::string refusal;
    const FloatVolume::Pointer volume = series->LoadVolume(nullptr, &refusal);
    if (e.planes == 0) {
      EXPECT_FALSE(volume) << c.what;
      EXPECT_NE(refusal, "") << c.what;
      EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), e.refusal.size())), e.refusal) << c.what;
      continue;
    }
    ASSERT_TRUE(volume) << c.what << ": " << refusal;
    const auto size = volume->GetLargestPossibleRegion().GetSize();
    EXPECT_EQ(size[0], 16u) << c.what;
    EXPECT_EQ(size[1], 16u) << c.what;
    EXPECT_EQ(size[2], e.planes) << c.what;
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.75) << c.what;
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.5) << c.what;
    EXPECT_NEAR(volume->GetSpacing()[2], e.z_spacing, 1e-9) << c.what;
    const float* begin = volume->GetBufferPointer();
    const auto [low, high] = std::minmax_element(begin, begin + size[0] * size[1] * size[2]);
    EXPECT_FLOAT_EQ(*low, e.low) << c.what;
    EXPECT_FLOAT_EQ(*high, e.high) << c.what;
    EXPECT_EQ(series->GetAttribute(DCM_Modality), c.expected.planes && std::string(c.what).find("dose") != std::string::npos
                                                      ? "RTDOSE"
                                                      : "CT")
        << c.what;
  }
}

}  // namespace dicom_import_cases_test

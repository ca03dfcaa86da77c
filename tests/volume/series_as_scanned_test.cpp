// A series is shown as it was scanned, or a sentence says why not: images of another orientation
// left out and counted, a series that is not axial refused with its orientation, a gantry tilt
// said with its angle, an Enhanced CT read from its functional groups as the volume of its frames,
// and a step that changes or planes that are missing each told once and briefly.
#include <dcmtk/dcmdata/dcdatset.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dicom_samples/SyntheticDicom.h"
#include "volume/AssemblyNotes.h"
#include "volume/DicomDirectory.h"
#include "volume/ImportDicomSeries.h"

namespace series_as_scanned_test {

namespace {
const std::string kAxial = "1\\0\\0\\0\\1\\0", kSagittal = "0\\1\\0\\0\\0\\-1", kCoronal = "1\\0\\0\\0\\0\\-1";
const std::string kTilted15 = "1\\0\\0\\0\\0.966\\-0.259";

// Slice index of a 4 x 3 axial image at height z, every value index + 1, stored with -1024.
SliceSpec Slice(int index, double z) {
  SliceSpec spec;
  spec.sopUid = "1.9." + std::to_string(index + 1);
  spec.instanceNumber = std::to_string(index + 1);
  spec.position = "-80\\-80\\" + std::to_string(z);
  spec.columns = 4;
  spec.rows = 3;
  spec.isSigned = true;
  spec.rescaleIntercept = "-1024";
  spec.values.assign(12, index + 1);
  for (size_t i = 0; i < spec.values.size(); ++i) spec.values[i] += static_cast<int32_t>(i) * 100;
  return spec;
}

// count slices of one orientation from index first on, 2.5 mm apart along their normal.
std::vector<SliceSpec> Stack(int first, int count, const std::string& orientation) {
  std::vector<SliceSpec> slices;
  for (int i = first; i < first + count; ++i) {
    SliceSpec spec = Slice(i, (i - first) * 2.5);
    spec.orientation = orientation;
    if (orientation == kSagittal) spec.position = std::to_string((i - first) * 2.5) + "\\-80\\40";
    if (orientation == kCoronal) spec.position = "-80\\" + std::to_string((i - first) * 2.5) + "\\40";
    slices.push_back(spec);
  }
  return slices;
}

std::vector<SliceSpec> Joined(std::vector<SliceSpec> a, const std::vector<SliceSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Slices at these heights, one apart in index.
std::vector<SliceSpec> AtHeights(const std::vector<double>& heights) {
  std::vector<SliceSpec> slices;
  for (size_t i = 0; i < heights.size(); ++i) slices.push_back(Slice(static_cast<int>(i), heights[i]));
  return slices;
}

std::vector<double> Steps(double from, const std::vector<std::pair<int, double>>& runs) {
  std::vector<double> heights{from};
  for (const auto& [count, step] : runs)
    for (int i = 0; i < count; ++i) heights.push_back(heights.back() + step);
  return heights;
}

// The heights 0, 2.5, ... up to count slices, without the indices given.
std::vector<double> Without(int count, const std::vector<int>& left_out) {
  std::vector<double> heights;
  for (int i = 0; i < count; ++i)
    if (std::find(left_out.begin(), left_out.end(), i) == left_out.end()) heights.push_back(i * 2.5);
  return heights;
}

struct Loaded {
  FloatVolume::Pointer volume;
  std::string refusal;
  AssemblyNotes notes;
};

Loaded Load(const std::vector<std::shared_ptr<DcmDataset>>& datasets) {
  auto directory = std::make_shared<DicomDirectory>();
  for (const auto& dataset : datasets) directory->AddFile(dataset);
  Loaded loaded;
  loaded.volume = directory->FindSeries(SliceSpec().seriesUid)->LoadVolume(nullptr, &loaded.refusal, &loaded.notes);
  return loaded;
}

Loaded Load(const std::vector<SliceSpec>& slices) {
  std::vector<std::shared_ptr<DcmDataset>> datasets;
  for (const SliceSpec& spec : slices) datasets.push_back(MakeDataset(spec));
  return Load(datasets);
}

std::vector<float> Voxels(const FloatVolume::Pointer& volume) {
  return {volume->GetBufferPointer(), volume->GetBufferPointer() + volume->GetPixelContainer()->Size()};
}
}  // namespace

// 20 sagittal images under the UID of 20 axial ones were stacked as the scan when they came first
// in key order, without a word; sagittal images alone were stacked as an axial scan; a 15-degree
// gantry tilt was shown as upright without a word; a step that changed from 2.5 to 5 mm was told
// as twenty missing images, and every missing image was named, however many. Now:
//   series                          -> planes, refusal, notes
//   20 axial + 20 sagittal          -> 20 axial, "20 images of another orientation were left out"
//   20 sagittal / 20 coronal        -> refused, the orientation named
//   15-degree tilt                  -> 20 planes, the tilt said with its angle
//   2.5 then 5 mm                   -> refused once, naming both steps and where
//   5 places with a missing image   -> the first three named, "and 2 more"
TEST(SeriesAsScanned, EachSeriesIsShownAsScannedOrRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::vector<SliceSpec> slices;
    size_t planes;  // 0: refused
    int32_t first_value;
    std::string refusal;
    std::vector<std::string> notes;
    bool on_the_message_box;
  };
  const std::string left_out_20 = "20 images of another orientation were left out";
  const std::string tilt = "acquired with a gantry tilt of 15°: shown without correction, sheared by that angle";
  std::vector<SliceSpec> tilted = Stack(0, 20, kTilted15);
  for (size_t i = 0; i < tilted.size(); ++i) tilted[i].position = "-80\\-80\\" + std::to_string(i * 2.5);
  const Case cases[] = {
      {"20 axial, 20 sagittal", Joined(Stack(0, 20, kAxial), Stack(20, 20, kSagittal)), 20, 1 - 1024, "",
       {left_out_20}, true},
      {"20 sagittal, 20 axial", Joined(Stack(0, 20, kSagittal), Stack(20, 20, kAxial)), 20, 21 - 1024, "",
       {left_out_20}, true},
      {"18 axial, 2 coronal: a tenth of the series", Joined(Stack(0, 18, kAxial), Stack(18, 2, kCoronal)), 18,
       1 - 1024, "", {"2 images of another orientation were left out"}, false},
      {"20 axial, 3 coronal", Joined(Stack(0, 20, kAxial), Stack(20, 3, kCoronal)), 20, 1 - 1024, "",
       {"3 images of another orientation were left out"}, true},
      {"20 sagittal alone", Stack(0, 20, kSagittal), 0, 0, "its images are sagittal; the views show axial series",
       {}, false},
      {"20 coronal alone", Stack(0, 20, kCoronal), 0, 0, "its images are coronal; the views show axial series",
       {}, false},
      {"a 15-degree gantry tilt", tilted, 20, 1 - 1024, "", {tilt}, true},
      {"2.5 then 5 mm", AtHeights(Steps(-95, {{19, 2.5}, {20, 5}})), 0, 0,
       "the step changes from 2.5 mm to 5 mm at z = -47.5 mm", {}, false},
      {"5 mm then 2.5 mm then 1.25 mm", AtHeights(Steps(0, {{5, 5}, {5, 2.5}, {5, 1.25}})), 0, 0,
       "the step changes from 5 mm to 2.5 mm at z = 25 mm and 1 more time", {}, false},
      {"two missing images side by side", AtHeights(Without(12, {5, 7})), 0, 0,
       "an image is missing between z = 10 mm and z = 15 mm; an image is missing between z = 15 mm and z = "
       "20 mm",
       {}, false},
      {"five places with a missing image", AtHeights(Without(30, {3, 8, 13, 18, 23})), 0, 0,
       "an image is missing between z = 5 mm and z = 10 mm; an image is missing between z = 17.5 mm and z = "
       "22.5 mm; an image is missing between z = 30 mm and z = 35 mm; and 2 more places where planes are "
       "missing",
       {}, false},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.slices);
    EXPECT_EQ(loaded.refusal, c.refusal) << c.what;
    if (c.planes == 0) {
      EXPECT_FALSE(loaded.volume) << c.what;
      continue;
    }
    ASSERT_TRUE(loaded.volume) << c.what << ": " << loaded.refusal;
    EXPECT_EQ(loaded.volume->GetLargestPossibleRegion().GetSize()[2], c.planes) << c.what;
    EXPECT_EQ(loaded.volume->GetBufferPointer()[0], static_cast<float>(c.first_value)) << c.what;
    EXPECT_EQ(NoteTexts(loaded.notes), c.notes) << c.what;
    EXPECT_EQ(NotesForTheMessageBox(loaded.notes), c.on_the_message_box) << c.what;
  }
}

// The same 40 slices as one Enhanced CT object, as current scanners export a series, were refused:
// "its pixel spacing is not stated" (it is, in the functional groups). Each form, frames in any
// order, with groups shared or stated per frame, is now the volume of the single files, voxel for
// voxel, at their origin, spacing and orientation.
TEST(SeriesAsScanned, AnEnhancedCtIsTheVolumeOfTheSameSlicesAsSingleFiles) {
  std::vector<SliceSpec> slices;
  for (int i = 0; i < 40; ++i) {
    SliceSpec spec = Slice(i, -50 + i * 2.5);
    spec.pixelSpacing = "0.7\\0.8";
    spec.sliceThickness = "2.5";
    slices.push_back(spec);
  }
  const Loaded single = Load(slices);
  ASSERT_TRUE(single.volume) << single.refusal;

  std::vector<SliceSpec> top_down(slices.rbegin(), slices.rend());
  std::vector<SliceSpec> per_frame = slices;
  for (size_t i = 0; i < per_frame.size(); ++i) per_frame[i].sliceThickness = i % 2 == 0 ? "2.5" : "2.4";
  std::vector<SliceSpec> tilted = slices;
  for (SliceSpec& spec : tilted) spec.orientation = kTilted15;
  const Loaded single_tilted = Load(tilted);
  ASSERT_TRUE(single_tilted.volume) << single_tilted.refusal;
  struct Case {
    const char* what;
    std::vector<SliceSpec> frames;
    const Loaded& expected;
  };
  const Case cases[] = {
      {"frames from the bottom up, groups shared", slices, single},
      {"frames from the top down", top_down, single},
      {"pixel measures per frame", per_frame, single},
      {"tilted by 15 degrees", tilted, single_tilted},
  };
  for (const Case& c : cases) {
    const Loaded enhanced = Load({MakeEnhancedCtDataset(c.frames)});
    ASSERT_TRUE(enhanced.volume) << c.what << ": " << enhanced.refusal;
    EXPECT_EQ(enhanced.volume->GetLargestPossibleRegion(), c.expected.volume->GetLargestPossibleRegion()) << c.what;
    EXPECT_EQ(Voxels(enhanced.volume), Voxels(c.expected.volume)) << c.what;
    EXPECT_EQ(enhanced.volume->GetOrigin(), c.expected.volume->GetOrigin()) << c.what;
    EXPECT_EQ(enhanced.volume->GetSpacing(), c.expected.volume->GetSpacing()) << c.what;
    EXPECT_EQ(enhanced.volume->GetDirection(), c.expected.volume->GetDirection()) << c.what;
    EXPECT_EQ(NoteTexts(enhanced.notes), NoteTexts(c.expected.notes)) << c.what;
  }
  EXPECT_EQ(Voxels(single.volume)[0], 1 - 1024) << "the rescale of the shared groups";
}

// Frames that do not form one volume are refused with what is wrong, as a series of single files
// of the same kind is.
TEST(SeriesAsScanned, AnEnhancedCtWhoseFramesFormNoVolumeIsRefusedWithTheReason) {
  const auto frames = [](const std::function<void(std::vector<SliceSpec>&)>& change) {
    std::vector<SliceSpec> slices;
    for (int i = 0; i < 6; ++i) slices.push_back(Slice(i, i * 2.5));
    change(slices);
    return slices;
  };
  struct Case {
    const char* what;
    std::vector<SliceSpec> frames;
    std::string refusal;
  };
  const Case cases[] = {
      {"a frame of another orientation", frames([](auto& s) { s[4].orientation = kCoronal; }),
       "its frames state 2 orientations (\"1\\0\\0\\0\\1\\0\" in frame 1, \"1\\0\\0\\0\\0\\-1\" in frame 5)"},
      {"a frame of another pixel spacing", frames([](auto& s) { s[2].pixelSpacing = "0.6\\0.6"; }),
       "its frames state 2 pixel spacings (\"0.5\\0.75\" in frame 1, \"0.6\\0.6\" in frame 3)"},
      {"a frame without a position", frames([](auto& s) { s[3].position = ""; }),
       "its frame 4 states no position (Plane Position Sequence)"},
      {"a frame of another rescale", frames([](auto& s) { s[1].rescaleIntercept = "-1000"; }),
       "its frames state 2 rescale intercepts (\"-1024\" in frame 1, \"-1000\" in frame 2)"},
      {"two frames at one height", frames([](auto& s) { s[5].position = s[4].position; }),
       "two images at position z = 10 mm"},
      {"sagittal frames", frames([](auto& s) {
         for (size_t i = 0; i < s.size(); ++i) {
           s[i].orientation = kSagittal;
           s[i].position = std::to_string(i * 2.5) + "\\-80\\40";
         }
       }),
       "its images are sagittal; the views show axial series"},
  };
  for (const Case& c : cases) {
    const Loaded enhanced = Load({MakeEnhancedCtDataset(c.frames)});
    EXPECT_FALSE(enhanced.volume) << c.what;
    // Reasons about one object name it; those of the assembly are the series'.
    const bool of_the_object = c.refusal.rfind("its frame", 0) == 0;
    EXPECT_EQ(enhanced.refusal, (of_the_object ? "SOP Instance UID 1.9.1: " : "") + c.refusal) << c.what;
  }
}

}  // namespace series_as_scanned_test

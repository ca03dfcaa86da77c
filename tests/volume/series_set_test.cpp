// Loading a scan volume by scan number or Series Instance UID: the DICOM path with its cache, the
// cache looked up beside the scans and in the data folder, the scan description files and the
// template scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "core/FileHelpers.h"
#include "core/SHA1.h"
#include "core/log_capture.h"
#include "gui/BusyScreen.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "volume/BMPSet.h"
#include "volume/GLFormats.h"
#include "volume/ScanDescriptionFiles.h"
#include "volume/SeriesSet.h"
#include "dicom_samples/SyntheticDicom.h"

namespace series_set_test {

namespace {
// WriteSeries appends a dot and the slice number to this UID to get each SOP Instance UID, so
// slice 2 is stored under the same digits followed by ".2".
const std::string kUid = "1.2.826.0.1.3680043.9.7001.5.5";

// Matches by substring, so an expected text may be just a part of a logged line. An empty list
// gives false.
bool Contains(const std::vector<std::string>& messages, const std::string& text) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

// Gives each test an empty temporary folder that serves as the base folder, so scans, caches and
// description files from one test cannot reach another.
class SeriesSetTest : public testing::Test {
 protected:
  // This initializer takes the place of the default one written at base_, so Opened runs, and the
  // log is open, before the base folder changes.
  SeriesSetTest() : base_(Opened(folder_.Path())) {}

  // The thread's log lies outside the base folder, at an absolute path, before the base moves.
  static const std::string& Opened(const std::string& path) {
    // A function-local static is initialized once per process, so only the first fixture opens the
    // log and later ones just get their path back. The random number in the name makes it unlikely
    // that two runs share a log.
    static const bool opened = [] {
      OpenThreadLog("volume_tests-" + std::to_string(std::random_device()()),
                    TestOutputFolder() + "/test_output/");
      return true;
    }();
    (void)opened;
    return path;
  }

  // A shuffled three-slice series with stored values (0, 510, 1020 ...) in subfolders of Scans/.
  void WriteSeries(const std::string& uid, bool leave_byte_range) {
    // The slices are written out of order, so their place in the volume has to come from the
    // position. With z at 3 * i they lie at 0, 3 and 6, which is the 3.0 spacing checked below.
    for (int i : {2, 0, 1}) {
      SliceSpec spec;
      spec.seriesUid = uid;
      spec.sopUid = uid + "." + std::to_string(i);
      // DICOM separates the values of one element by a backslash, so slice 2 gets the position
      // 0\0\6.
      spec.position = "0\\0\\" + std::to_string(i * 3);
      // Six values make a slice of 3 columns and 2 rows. With leave_byte_range the last pixel is
      // 1020, 1021 or 1022 by slice; without it 100, 101 or 102.
      spec.values = {0, 1, 2, 255, 510, leave_byte_range ? 1020 + i : 100 + i};
      // The list above holds 510 in both cases, so it has to be replaced too; the greatest value
      // left is then 255.
      if (!leave_byte_range) spec.values[4] = 200;
      std::filesystem::create_directories(folder_ / ("Viewer/Scans/12/part" + std::to_string(i)));
      WriteDicomFile(folder_ / ("Viewer/Scans/12/part" + std::to_string(i) + "/slice.dcm"), spec);
    }
  }

  // The last part of the path is the scan number that a test passes as "12"; SliceThicknesses.xml
  // lies one level up, shared by the scans.
  std::string ScanFolder() const { return folder_ / "Viewer/Scans/12"; }

  // Declared before base_, because members are built in this order: base_ needs the folder's path,
  // and it is destroyed before the folder goes.
  TempFolder folder_;
  ScopedBaseFolder base_{folder_.Path()};
};
}  // namespace

TEST_F(SeriesSetTest, LoadsDicomOnceThenFromTheCacheByScanNumber) {
  // The cache is saved only if this folder exists; FailuresAndTheirMessages leaves it out to see
  // the save fail.
  std::filesystem::create_directories(folder_ / "Images");
  WriteSeries(kUid, true);
  auto first = std::make_shared<SeriesSet>();
  ASSERT_TRUE(first->Load(ScanFolder(), kUid));
  EXPECT_EQ(first->name, "Series");
  EXPECT_EQ(first->dimensions.x, 3);
  EXPECT_EQ(first->dimensions.z, 3);
  EXPECT_DOUBLE_EQ(first->spacing.z, 3.0);
  EXPECT_FLOAT_EQ(first->voxels[4], 2.0f) << "510 / 255";
  // A plane has 6 voxels, so index 6 * 2 + 5 = 17 is the last voxel of the third plane, stored as
  // 1020 + 2 = 1022.
  EXPECT_FLOAT_EQ(first->voxels[6 * 2 + 5], 1022.0f / 255.0f) << "the last plane is the last slice";
  EXPECT_EQ(first->scan_threshold, 0.0f) << "the span's low end, not 1.0, which hid the series";
  EXPECT_EQ(first->internal_format, 34846) << "a float texture keeps values above 255";
  EXPECT_EQ(first->minimum, 0.0);
  // The maximum stays in stored units, while the voxels are divided by 255.
  EXPECT_EQ(first->maximum, 1022.0);
  EXPECT_FALSE(GetLoadingScreen().IsUp());
  ASSERT_TRUE(std::filesystem::exists(SeriesCachePath(kUid)));

  // Written only now, since the first load was given the UID itself. The second one is given just
  // a scan number and has to find the UID in this file.
  folder_.WriteFile("Viewer/Scans/12/SeriesInstanceUID.xml", "<DicomSeries SeriesInstanceUID=\"" + kUid + "\"/>");
  // Area 12 is listed twice and its first entry has no Texture, so the window must come from the
  // second one.
  folder_.WriteFile("Viewer/Scans/SliceThicknesses.xml",
                    "<SliceThicknesses><BodyArea Area=\"12\"/><BodyArea Area=\"12\">"
                    "<Texture WindowCenter=\"0.4\" WindowWidth=\"0.3\" ScanThreshold=\"0.125\"/></BodyArea>"
                    "</SliceThicknesses>");
  // A fresh read of the folder would now find two slices instead of three, so equal voxels below
  // prove that the cache was used.
  std::filesystem::remove_all(ScanFolder() + "/part0");  // the cache is used, not the files
  LogCapture log;
  auto second = std::make_shared<SeriesSet>();
  ASSERT_TRUE(second->Load(ScanFolder(), "12"));
  EXPECT_TRUE(Contains(log.Messages(), "Series Instance UID: " + kUid));
  EXPECT_TRUE(Contains(log.Messages(), "Loaded the series from a set file"));
  EXPECT_EQ(second->voxels, first->voxels);
  EXPECT_EQ(second->cache_key, first->cache_key);
  EXPECT_EQ(second->name, "Series");
  // Centre 0.4 and width 0.3 give 0.4 - 0.15 = 0.25 and 0.4 + 0.15 = 0.55.
  EXPECT_NEAR(second->GetWindowMinimum(), 0.25f, 1e-6);
  EXPECT_NEAR(second->GetWindowMaximum(), 0.55f, 1e-6);
  EXPECT_EQ(second->scan_threshold, 0.125f);
}

TEST_F(SeriesSetTest, AByteRangedSeriesKeepsTheEightBitTextureAndWindow) {
  std::filesystem::create_directories(folder_ / "Images");
  // The stored values now end at 255, so after the division by 255 the voxels fill exactly 0..1,
  // which is also the expected window.
  WriteSeries(kUid, false);
  auto volume = std::make_shared<SeriesSet>();
  ASSERT_TRUE(volume->Load(ScanFolder(), kUid));
  EXPECT_EQ(volume->internal_format, glformat::kLuminance8);
  EXPECT_EQ(volume->range, 256);
  EXPECT_EQ(volume->maximum, 255.0);
  EXPECT_EQ(volume->GetWindowMinimum(), 0.0f);
  EXPECT_EQ(volume->GetWindowMaximum(), 1.0f);
}

TEST_F(SeriesSetTest, FailuresAndTheirMessages) {
  // Images/ is left out on purpose: a cache that cannot be written costs a log message, not the
  // load.
  WriteSeries(kUid, true);
  LogCapture log;
  auto unsaved = std::make_shared<SeriesSet>();
  EXPECT_TRUE(unsaved->Load(ScanFolder(), kUid)) << "loaded, though Images/ is missing";
  EXPECT_TRUE(Contains(log.Messages(), "Unable to save the series to a set file"));

  auto by_number = std::make_shared<SeriesSet>();
  EXPECT_FALSE(by_number->Load(ScanFolder(), "7")) << "scan 7 has no SeriesInstanceUID.xml";
  auto unknown = std::make_shared<SeriesSet>();
  EXPECT_FALSE(unknown->Load(ScanFolder(), "9.9.9"));
  // Copied after all three loads, so the count below covers them together: the single message
  // belongs to 9.9.9, and scan 7 fails without one.
  const std::vector<std::string> messages = log.Messages();
  EXPECT_TRUE(Contains(messages, "There was no Series matching the requested Series Instance UID found in: " +
                                     ScanFolder()));
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("There was no Series") != std::string::npos; }),
            1)
      << "nothing shown for scan 7";
  EXPECT_FALSE(GetLoadingScreen().IsUp()) << "lowered after File Not Found";
}

// A copy of a file already filed was counted among the files that "could not be read" after "no
// Series matching", and named as the first of them; only files that are damaged are named now.
TEST_F(SeriesSetTest, NoSeriesMatchingNamesTheDamagedFileNotACopyOfOneFiled) {
  WriteSeries(kUid, true);
  std::filesystem::create_directories(folder_ / "Viewer/Scans/12/part9");
  // An exact copy has the SOP Instance UID of the slice in part0. The log line expected at the end
  // names the copy, so it has to be met after the original.
  std::filesystem::copy_file(folder_ / "Viewer/Scans/12/part0/slice.dcm",
                             folder_ / "Viewer/Scans/12/part9/copy.dcm");
  const std::string cut = folder_ / "Viewer/Scans/12/zz-cut.dcm";
  std::filesystem::copy_file(folder_ / "Viewer/Scans/12/part1/slice.dcm", cut);
  // Keeps the first 60 percent, so the file starts soundly and ends too early. The multiplication
  // has to come first, as 6 / 10 in whole numbers is 0.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 6 / 10);
  LogCapture log;
  auto unknown = std::make_shared<SeriesSet>();
  EXPECT_FALSE(unknown->Load(ScanFolder(), "9.9.9"));
  const std::vector<std::string> messages = log.Messages();
  const auto told = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
    return m.find("There was no Series") != std::string::npos;
  });
  // An ASSERT, because the iterator is dereferenced next and must not be the end.
  ASSERT_NE(told, messages.end());
  // The log shows the message's line feed as a blank.
  EXPECT_NE(told->find(" A DICOM file there could not be read: /zz-cut.dcm: "), std::string::npos)
      << *told;
  EXPECT_EQ(told->find("copy.dcm"), std::string::npos) << *told;
  EXPECT_TRUE(Contains(messages, "part9/copy.dcm: the same SOP Instance UID as "))
      << "the copy is named in the log";
}

TEST_F(SeriesSetTest, AnIdentifierOfThreeCharactersIsAUidAndACacheBesideTheScansIsUsedQuietly) {
  auto cached = std::make_shared<SeriesSet>();
  cached->dimensions = {2, 1, 1};
  cached->spacing = {1, 1, 1};
  cached->voxels = {0.25f, 0.5f};
  // No slices are written here, so the voxels can come from nowhere but the set file.
  std::filesystem::create_directories(ScanFolder());
  // The cache beside the scans is named "Series.", then the SHA-1 of the UID in hex, then ".set";
  // Load has to build the same name from "1.2.3".
  ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(ScanFolder() + "/Series." + Sha1Hex("1.2.3") + ".set", cached));
  // A decoy: if "1.2.3" were read as a number up to its first dot, scan 1 would be found here and
  // its UID logged.
  folder_.WriteFile("Viewer/Scans/1/SeriesInstanceUID.xml", "<DicomSeries SeriesInstanceUID=\"9.9\"/>");
  LogCapture log;
  auto volume = std::make_shared<SeriesSet>();
  ASSERT_TRUE(volume->Load(ScanFolder(), "1.2.3"));
  EXPECT_EQ(volume->voxels, cached->voxels);
  EXPECT_FALSE(Contains(log.Messages(), "Loaded the series from a set file"));
  EXPECT_FALSE(Contains(log.Messages(), "Series Instance UID: ")) << "not read as scan 1";
}

TEST_F(SeriesSetTest, TextureWindowOfTheScansBodyArea) {
  struct Case {
    const char* texture;
    float minimum, maximum;
  };
  // The limits are centre -/+ half the width, held to 0..1. 0.9 and 0.5 give 0.65 and 1.15, cut to
  // 1. A missing or unreadable number counts as 0, so "abc" with 0.2 gives -0.1, raised to 0, and
  // 0.1.
  const Case cases[] = {
      {"<Texture WindowCenter=\"0.4\" WindowWidth=\"0.3\"/>", 0.25f, 0.55f},
      {"<Texture WindowCenter=\"0.9\" WindowWidth=\"0.5\"/>", 0.65f, 1.0f},
      {"<Texture/>", 0.0f, 0.0f},
      {"<Texture WindowCenter=\"abc\" WindowWidth=\"0.2\"/>", 0.0f, 0.1f},
  };
  for (const Case& c : cases) {
    folder_.WriteFile("Viewer/Scans/SliceThicknesses.xml", std::string("<SliceThicknesses><BodyArea Area=\"3\">") +
                                                                 c.texture + "</BodyArea></SliceThicknesses>");
    auto volume = std::make_shared<SeriesSet>();
    ReadSliceThicknesses(*volume, 3);
    EXPECT_NEAR(volume->GetWindowMinimum(), c.minimum, 1e-6) << c.texture;
    EXPECT_NEAR(volume->GetWindowMaximum(), c.maximum, 1e-6) << c.texture;
  }
}

// A CT's window was held to 0..1 (0..255 HU), so a soft-tissue or lung window from the scan
// description was cut off at 0 HU; it is held to the volume's value span instead.
TEST_F(SeriesSetTest, TextureWindowOfACtIsHeldToItsValueSpan) {
  struct Case {
    const char* texture;
    float minimum, maximum;
  };
  // Times 255, the first case is centre 40 and width 400, so -160..240. The second is -600 and
  // 1500, so -1350..150, with the low end raised to -1024. The third reaches far past both ends
  // and becomes the whole span.
  const Case cases[] = {
      {"<Texture WindowCenter=\"0.156862745\" WindowWidth=\"1.568627451\"/>", -160.0f / 255,
       240.0f / 255},
      {"<Texture WindowCenter=\"-2.352941176\" WindowWidth=\"5.882352941\"/>", -1024.0f / 255,
       150.0f / 255},
      {"<Texture WindowCenter=\"0\" WindowWidth=\"100\"/>", -1024.0f / 255, 3071.0f / 255},
  };
  for (const Case& c : cases) {
    folder_.WriteFile("Viewer/Scans/SliceThicknesses.xml",
                      std::string("<SliceThicknesses><BodyArea Area=\"3\">") + c.texture +
                          "</BodyArea></SliceThicknesses>");
    auto volume = std::make_shared<SeriesSet>();
    // Without this span the limits would be 0..1, as in the test before.
    volume->SetValueSpan(-1024.0f / 255, 3071.0f / 255);
    ReadSliceThicknesses(*volume, 3);
    // Scaled back by 255, so that the tolerance is a thousandth of a stored unit.
    EXPECT_NEAR(volume->GetWindowMinimum() * 255, c.minimum * 255, 1e-3) << c.texture;
    EXPECT_NEAR(volume->GetWindowMaximum() * 255, c.maximum * 255, 1e-3) << c.texture;
  }
}

TEST_F(SeriesSetTest, TemplateScanSpacingFromTheBodyArea) {
  auto phantom = std::make_shared<BMPSet>();
  phantom->dimensions = {512, 2, 2};
  // The value 7 is a marker: where it is still there after a load, the description file left that
  // axis alone.
  phantom->spacing = {7, 7, 7};
  phantom->voxels.resize(512 * 2 * 2);
  for (size_t i = 0; i < phantom->voxels.size(); ++i) phantom->voxels[i] = static_cast<float>(i % 512) / 512.0f;
  std::filesystem::create_directories(folder_ / "Viewer/Scans");
  ASSERT_TRUE(BasicVolumeTexture::SaveSetFile(folder_ / "Viewer/Scans/S5.tiny", phantom));

  struct Case {
    const char* areas;
    double x, y, z;
  };
  // The last entry for the area wins, and the one for area 6 is ignored. A scale is the full
  // extent, divided by the voxel count: 300 / 512 = 0.5859375 and 200 / 2 = 100. In the third case
  // the missing ScaleX counts as 0, while the missing SliceThickness keeps the stored 7.
  const Case cases[] = {
      {"", 7, 7, 7},
      {"<BodyArea Area=\"5\" SliceThickness=\"3\" ScaleX=\"100\" ScaleY=\"8\"/>"
       "<BodyArea Area=\"6\" SliceThickness=\"9\"/>"
       "<BodyArea Area=\"5\" SliceThickness=\"2.5\" ScaleX=\"300\" ScaleY=\"200\"/>",
       0.5859375, 100, 2.5},
      {"<BodyArea Area=\"5\" ScaleY=\"4\"/>", 0, 2, 7},
  };
  for (const Case& c : cases) {
    folder_.WriteFile("Viewer/Scans/SliceThicknesses.xml",
                      std::string("<SliceThicknesses>") + c.areas + "</SliceThicknesses>");
    auto volume = std::make_shared<BMPSet>();
    // The folder given here is not where S5.tiny lies, so the template must be found under the
    // base folder by its number alone.
    ASSERT_TRUE(volume->Load("/some/other/folder", "5")) << c.areas;
    EXPECT_EQ(volume->spacing.x, c.x) << c.areas;
    EXPECT_EQ(volume->spacing.y, c.y) << c.areas;
    EXPECT_EQ(volume->spacing.z, c.z) << c.areas;
    EXPECT_EQ(volume->voxels, phantom->voxels);
  }
  // "x5" is refused although S5.tiny exists: the digits are not picked out of the text.
  EXPECT_FALSE(std::make_shared<BMPSet>()->Load("", "x5"));
  EXPECT_FALSE(std::make_shared<BMPSet>()->Load("", "4")) << "no S4.tiny";
}

}  // namespace series_set_test

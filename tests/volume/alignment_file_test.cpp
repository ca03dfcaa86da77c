/*
 * Saves and loads volume alignments as real XML files and checks both the values and the text on
 * disk. Each test gets its own temporary working folder, so files from one cannot reach another. A
 * volume's cache key picks the file, and two volumes with the same key therefore stand for one
 * series saved and opened again later. Several tests write the XML by hand to cover input that
 * SaveAlignment would not produce.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "support/TempFolder.h"
#include "volume/BasicVolumeTexture.h"

namespace alignment_file_test {

namespace {
// Runs each test with a fresh base folder holding Viewer/Zodu/SaveFiles/.
class AlignmentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder_template[] = "/tmp/vexa_alignment_XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    folder_ = folder_template;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    previous_ = previous;
    CreateDirectoryPath(folder_ + "/Viewer/Zodu/SaveFiles/");
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // Called for its effect, as the result is dropped; it has to follow chdir so that paths are
    // built from the new folder.
    GetWorkingDirectory();
  }
  void TearDown() override {
    // Leaves the folder before it is deleted, so the process does not keep a working directory
    // that no longer exists.
    ASSERT_EQ(chdir(previous_.c_str()), 0);
    GetWorkingDirectory();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  static std::shared_ptr<BasicVolumeTexture> Volume(const std::string& name,
                                                    const std::string& key) {
    auto volume = std::make_shared<BasicVolumeTexture>();
    volume->name = name;
    volume->cache_key = key;
    return volume;
  }

  // Spells out the expected path by hand, so AlignmentPath() is checked against something other
  // than itself.
  std::string PathOf(const std::string& key) const {
    return folder_ + "/Viewer/Zodu/SaveFiles/Alignment." + key + ".xml";
  }

  std::string folder_, previous_;
};

TEST_F(AlignmentFile, RoundTripOfEveryValue) {
  auto saved = Volume("series", "ABC123");
  // These values survive five decimals unchanged, which is why the doubles can be compared exactly
  // after the trip through text.
  saved->translation = {1.25, -2.5, 3};
  saved->rotation = {0.1, 0.2, 0.3};
  saved->scale = {1.5, 0.75, 2};
  saved->SetWindowMaximum(0.8f);
  saved->SetWindowMinimum(0.2f);
  saved->scan_threshold = 0.05f;
  saved->SaveAlignment();
  EXPECT_EQ(saved->AlignmentPath(), PathOf("ABC123"));

  auto loaded = Volume("series", "ABC123");
  loaded->LoadAlignment();
  EXPECT_EQ(loaded->translation.x, 1.25);
  EXPECT_EQ(loaded->translation.y, -2.5);
  EXPECT_EQ(loaded->rotation.z, 0.3);
  EXPECT_EQ(loaded->scale.y, 0.75);
  EXPECT_FLOAT_EQ(loaded->GetWindowMinimum(), 0.2f);
  EXPECT_FLOAT_EQ(loaded->GetWindowMaximum(), 0.8f);
  EXPECT_FLOAT_EQ(loaded->scan_threshold, 0.05f);
}

TEST_F(AlignmentFile, ADeferredKeyIsComputedFromTheVoxelsToNameTheFile) {
  auto volume = Volume("series", "");
  volume->voxels = {0, 0.5f, 1, 0.25f};
  volume->DeferCacheKey();
  volume->translation.x = 4.5;
  volume->SaveAlignment();
  // A separate volume with equal voxels works out the key on its own, giving the file name that
  // the save must have chosen.
  BasicVolumeTexture same;
  same.voxels = volume->voxels;
  const std::string key = same.ComputeCacheKey();
  EXPECT_NE(ReadWholeFile(PathOf(key)).find("<TX Value=\"4.50000\""), std::string::npos);

  auto loaded = Volume("series", "");
  loaded->voxels = volume->voxels;
  // The loading volume starts with no key either; equal voxels lead it to the same file, and the
  // computed key stays in cache_key.
  loaded->DeferCacheKey();
  loaded->LoadAlignment();
  EXPECT_EQ(loaded->translation.x, 4.5);
  EXPECT_EQ(loaded->cache_key, key);
}

TEST_F(AlignmentFile, NumbersAreWrittenWithFiveDecimalsAndWindowValuesPassTheSetters) {
  std::ofstream(PathOf("K1"))
      << "<?xml version=\"1.0\" ?>\n<Alignment Version=\"1\">\n"
         "<TX Value=\"12.5\" /><WindowMinimum Value=\"-0.2\" />"
         "<WindowMaximum Value=\"1.3\" /><ScanThreshold Value=\"0.123456\" />\n</Alignment>\n";
  auto volume = Volume("series", "K1");
  // The file has no rotation elements, so these values show whether a load resets what it does not
  // find.
  volume->rotation = {7, 8, 9};
  volume->LoadAlignment();
  EXPECT_EQ(volume->translation.x, 12.5);
  EXPECT_EQ(volume->rotation.y, 8.0);  // missing elements leave their values
  EXPECT_EQ(volume->scale.z, 1.0);
  // The setters clamp to 0..1: -0.2 becomes 0 and 1.3 becomes 1.
  EXPECT_EQ(volume->GetWindowMinimum(), 0.0f);
  EXPECT_EQ(volume->GetWindowMaximum(), 1.0f);

  // The load writes the file again with all twelve elements.
  const std::string text = ReadWholeFile(PathOf("K1"));
  for (const char* expected :
       {"<TX Value=\"12.50000\" />", "<RY Value=\"8.00000\" />", "<SZ Value=\"1.00000\" />",
        "<WindowMinimum Value=\"0.00000\" />", "<WindowMaximum Value=\"1.00000\" />",
        "<ScanThreshold Value=\"0.12346\" />", "<Alignment Version=\"1\">",
        "<?xml version=\"1.0\" ?>"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // A second load reads the rewritten file, so the threshold is now the rounded 0.12346 and no
  // longer 0.123456.
  auto again = Volume("series", "K1");
  again->LoadAlignment();
  EXPECT_FLOAT_EQ(again->scan_threshold, 0.12346f);
}

TEST_F(AlignmentFile, ValuesThatAreNoNumbersAreIgnored) {
  // One bad element must not stop the rest: the minimum of 0.4 follows an unreadable maximum and
  // is still taken. ScanThreshold has no Value attribute at all and counts as unreadable too.
  std::ofstream(PathOf("K2"))
      << "<Alignment Version=\"1\"><TY Value=\"abc\" /><WindowMaximum Value=\"x\" />"
         "<WindowMinimum Value=\"0.4\" /><ScanThreshold /></Alignment>";
  auto volume = Volume("series", "K2");
  volume->translation.y = 4;
  volume->scan_threshold = 0.3f;
  volume->LoadAlignment();
  EXPECT_EQ(volume->translation.y, 4.0);
  EXPECT_FLOAT_EQ(volume->GetWindowMinimum(), 0.4f);
  EXPECT_FLOAT_EQ(volume->GetWindowMaximum(), 1.0f);
  EXPECT_FLOAT_EQ(volume->scan_threshold, 0.3f);
}

TEST_F(AlignmentFile, NoFileWithoutANameOrWithAKeyThatIsNoFileName) {
  auto unnamed = Volume("", "K3");
  unnamed->SaveAlignment();
  EXPECT_FALSE(FileExists(PathOf("K3")));
  // With a valid file now under the right key, only the empty name can keep the load from setting
  // x to 5.
  std::ofstream(PathOf("K3")) << "<Alignment><TX Value=\"5\" /></Alignment>";
  unnamed->LoadAlignment();
  EXPECT_EQ(unnamed->translation.x, 0.0);

  // A key read from a damaged cache file must not lead the file elsewhere.
  auto escaping = Volume("series", "../../escape");
  escaping->SaveAlignment();
  EXPECT_FALSE(FileExists(folder_ + "/Viewer/escape.xml"));

  // An empty key is a name all the same: "Alignment..xml".
  auto keyless = Volume("series", "");
  // DeferCacheKey() was not called, so the empty key is used as it stands and not computed from
  // the voxels.
  keyless->SaveAlignment();
  EXPECT_TRUE(FileExists(PathOf("")));
}

TEST_F(AlignmentFile, MissingOrBrokenFileLeavesTheVolume) {
  std::ofstream(PathOf("K4")) << "<Alignment><TX Value=";
  // K4 is cut off in the middle of an element and K5 was never written; both must end the same
  // way.
  for (const char* key : {"K4", "K5"}) {
    auto volume = Volume("series", key);
    // Differs from the default of 0, so a load that reset the volume before failing would show.
    volume->translation.x = 2;
    volume->LoadAlignment();
    EXPECT_EQ(volume->translation.x, 2.0) << key;
  }
}
}  // namespace

}  // namespace alignment_file_test

// Every file the program keeps goes through the one writer: on a full disk, or with a folder in
// the file's place, the writer fails, says so, keeps the file there was byte for byte and leaves
// no temporary or empty file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "atlas/BodyArea.h"
#include "core/File.h"
#include "core/ToolFiles.h"
#include "network/PortConfig.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "tools/HeadingSettings.h"
#include "tools/JpegFile.h"
#include "viewer/shell/ConfigFile.h"
#include "volume/BasicVolumeTexture.h"

namespace {

// A keeper: the name of its file and its write, true when the file was written.
struct Keeper {
  const char* what;
  const char* file_name;
  std::function<bool(const std::string& path)> write;
};

std::vector<Keeper> Keepers() {
  return {
      {"report heading settings", "CustomHeaders.xml",
       [](const std::string& path) {
         HeadingSettings()[7] = HeadingSetting{7, "Findings", true, 100};
         const bool written = WriteHeadingSettingsFile(path);
         HeadingSettings().erase(7);
         return written;
       }},
      {"link port settings", PortConfig::kFileName,
       [](const std::string& path) { return PortConfig{}.Save(path); }},
      {"window size", "config.cfg",
       [](const std::string& path) {
         return WriteConfigFile(std::filesystem::path(path).parent_path().string(), 800, 600);
       }},
      {"draw file", "case.draw",
       [](const std::string& path) { return BodyArea{}.SaveDrawFile(path); }},
      {"scan cache", "Series.1.2.3.set",
       [](const std::string& path) {
         auto volume = std::make_shared<BasicVolumeTexture>();
         volume->dimensions = {16, 16, 16};
         for (int i = 0; i < 16 * 16 * 16; ++i) volume->voxels.push_back(float(i * 7919 % 4093));
         return BasicVolumeTexture::SaveSetFile(path, volume);
       }},
      {"screenshot", "Screen 20261218 040000 00000.jpg",
       [](const std::string& path) {
         std::vector<uint8_t> rgb(64 * 48 * 3);
         for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 31);
         return SaveJpegFile(path, rgb.data(), 64, 48, 3);
       }},
      {"binary file of the program", "outline.bin",
       [](const std::string& path) {
         File file;
         const std::string bytes(3000, 'b');
         file.Put(bytes.data(), static_cast<uint32_t>(bytes.size()));
         return file.Save(path) == BufferResult::Success;
       }},
      {"tool output", "packed.dat",
       [](const std::string& path) {
         const std::string bytes(3000, 't');
         return WriteAllBytes(path, bytes.data(), bytes.size()).empty();
       }},
  };
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The keepers wrote in place: on a full disk a save was cut or left empty, the one before it
// lost, and some said it had been written. Now each fails and keeps the file there was.
TEST(KeptFiles, AFullDiskKeepsTheFileThereWasAndLeavesNothingBehind) {
  for (const Keeper& keeper : Keepers()) {
    SCOPED_TRACE(keeper.what);
    SmallFileSystem disk(64);
    VEXA_SKIP_UNLESS_MOUNTED(disk);
    const std::string path = disk / keeper.file_name;
    ASSERT_TRUE(keeper.write(path));
    const std::string before = ReadWholeFile(path);
    disk.MakeFolder("new");
    disk.Fill();

    EXPECT_FALSE(keeper.write(path));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(NamesIn(disk.Path()), (std::set<std::string>{keeper.file_name, "filler", "new"}));
    // A first save on a full disk leaves no empty file.
    EXPECT_FALSE(keeper.write(disk / ("new/" + std::string(keeper.file_name))));
    EXPECT_TRUE(std::filesystem::is_empty(disk / "new"));
  }
}

TEST(KeptFiles, AFolderInTheFilesPlaceIsLeftAsItWas) {
  for (const Keeper& keeper : Keepers()) {
    SCOPED_TRACE(keeper.what);
    TempFolder folder;
    folder.WriteFile(std::string(keeper.file_name) + "/kept", "kept");
    EXPECT_FALSE(keeper.write(folder / keeper.file_name));
    EXPECT_EQ(ReadWholeFile(folder / keeper.file_name + "/kept"), "kept");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{keeper.file_name});
  }
}

}  // namespace

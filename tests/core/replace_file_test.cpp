// Whole-file replacement through a temporary name: the new contents or the old, never half.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ReplaceFile.h"
#include "support/TempFolder.h"

namespace {

TEST(ReplaceFile, ReplacesTheContentsAndLeavesNoTemporaryFile) {
  TempFolder folder;
  folder.WriteFile("a.xml", "old contents that are longer");
  ASSERT_EQ(ReplaceFileContents(folder / "a.xml", "new"), "");
  EXPECT_EQ(ReadWholeFile(folder / "a.xml"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "a.xml.tmp"));
  ASSERT_EQ(ReplaceFileContents(folder / "b.xml", ""), "");  // a new, empty file
  EXPECT_TRUE(std::filesystem::exists(folder / "b.xml"));
}

// A write that failed said only "false": the caller could not tell the user why. Now the reason
// comes back in words a message can hold.
TEST(ReplaceFile, FailureLeavesTheOldFileAndNoTemporaryFileAndSaysWhy) {
  TempFolder folder;
  // A folder where the file should go: the rename fails after the temporary file was written.
  folder.MakeFolder("taken.xml/inner");
  EXPECT_EQ(ReplaceFileContents(folder / "taken.xml", "new"), kFolderInFilesPlace);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml"));
  EXPECT_FALSE(std::filesystem::exists(folder / "taken.xml.tmp"));
  // A missing folder: nothing can be written at all.
  EXPECT_EQ(ReplaceFileContents(folder / "missing/a.xml", "new"), "no such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace

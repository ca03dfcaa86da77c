// Whole-file replacement through a temporary name: the new contents or the old, never half.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ReplaceFile.h"
#include "support/TempFolder.h"

namespace {

TEST(ReplaceFile, ReplacesTheContentsAndLeavesNoTemporaryFile) {
  TempFolder folder;
  folder.WriteFile("a.xml", "old contents that are longer");
  ASSERT_TRUE(ReplaceFileContents(folder / "a.xml", "new"));
  EXPECT_EQ(ReadWholeFile(folder / "a.xml"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "a.xml.tmp"));
  ASSERT_TRUE(ReplaceFileContents(folder / "b.xml", ""));  // a new, empty file
  EXPECT_TRUE(std::filesystem::exists(folder / "b.xml"));
}

TEST(ReplaceFile, FailureLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  // A folder where the file should go: the rename fails after the temporary file was written.
  folder.MakeFolder("taken.xml/inner");
  EXPECT_FALSE(ReplaceFileContents(folder / "taken.xml", "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml"));
  EXPECT_FALSE(std::filesystem::exists(folder / "taken.xml.tmp"));
  // A missing folder: nothing can be written at all.
  EXPECT_FALSE(ReplaceFileContents(folder / "missing/a.xml", "new"));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace

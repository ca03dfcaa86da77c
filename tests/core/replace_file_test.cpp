// Whole-file replacement through a temporary name: the new contents or the old, never half.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ReplaceFile.h"
#include "core/ReplacementStream.h"
#include "support/SmallFileSystem.h"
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

// A full disk showed only at the flush when the file was closed, and files were written in place:
// a save was called done while its file was cut, and the earlier save was lost. Now the old file is
// kept byte for byte, no temporary is left, and the reason is said: for bytes that fail at once and
// for a few that fail only at the last flush.
TEST(ReplaceFile, AFullDiskKeepsTheOldFileByteForByteAndSaysWhy) {
  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  const std::string old_contents(3000, 'o');
  ASSERT_EQ(ReplaceFileContents(disk / "case1.info", old_contents), "");
  disk.Fill();
  for (const std::size_t size : {std::size_t{100}, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(ReplaceFileContents(disk / "case1.info", std::string(size, 'n')),
              "no space left on device");
    EXPECT_EQ(ReadWholeFile(disk / "case1.info"), old_contents);
    EXPECT_FALSE(std::filesystem::exists(disk / "case1.info.tmp"));
    // A new name on a full disk is not left behind empty.
    EXPECT_EQ(ReplaceFileContents(disk / "case2.info", std::string(size, 'n')),
              "no space left on device");
    EXPECT_FALSE(std::filesystem::exists(disk / "case2.info"));
  }
}

// A name the file system takes could not be written when ".tmp" made its temporary's name too
// long; and a device in the file's place would have been replaced by a plain file of its name.
TEST(ReplaceFile, TheLongestNamesAreWrittenAndADeviceIsNeverReplaced) {
  TempFolder folder;
  for (const std::size_t length : {std::size_t{251}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string path = folder / std::string(length, 'n');
    ASSERT_EQ(ReplaceFileContents(path, "first"), "");
    ASSERT_EQ(ReplaceFileContents(path, "second"), "");
    EXPECT_EQ(ReadWholeFile(path), "second");
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "no temporary is left";
  }
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(ReplaceFileContents("/dev/full", "x"), kNoPlainFile);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_FALSE(std::filesystem::exists("/dev/full.tmp"));
  }
}

TEST(FileReplacement, StreamsThePiecesAndCommitsThemWhole) {
  TempFolder folder;
  folder.WriteFile("Series.1.set", "old");
  {
    FileReplacement out(folder / "Series.1.set");
    EXPECT_TRUE(out.Write("head", 4));
    EXPECT_TRUE(out.Write(std::string(100000, 'b')));
    // Until the commit the target is the old file.
    EXPECT_EQ(ReadWholeFile(folder / "Series.1.set"), "old");
    ASSERT_EQ(out.Commit(), "");
  }
  EXPECT_EQ(ReadWholeFile(folder / "Series.1.set"), "head" + std::string(100000, 'b'));
  EXPECT_FALSE(std::filesystem::exists(folder / "Series.1.set.tmp"));
  // Dropped before its commit: the target stays and the temporary goes.
  {
    FileReplacement out(folder / "Series.1.set");
    out.Write("new", 3);
  }
  EXPECT_EQ(ReadWholeFile(folder / "Series.1.set"), "head" + std::string(100000, 'b'));
  EXPECT_FALSE(std::filesystem::exists(folder / "Series.1.set.tmp"));
}

// The stream form over the replacement: small puts and pieces larger than its buffer arrive in
// order; on a full disk the commit says why and the file there was stays.
TEST(ReplacementStream, CarriesEveryByteInOrderAndFailsWhole) {
  TempFolder folder;
  std::string expected;
  {
    ReplacementStream out(folder / "Series.2.set");
    for (int round = 0; round < 3; ++round) {
      const std::string large(100000 + round, static_cast<char>('a' + round));
      out.put('#');
      out.write(large.data(), static_cast<std::streamsize>(large.size()));
      out << round;
      expected += '#' + large + std::to_string(round);
    }
    ASSERT_EQ(out.Commit(), "");
  }
  EXPECT_EQ(ReadWholeFile(folder / "Series.2.set"), expected);

  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  disk.WriteFile("Series.2.set", "old");
  disk.Fill();
  ReplacementStream out(disk / "Series.2.set");
  out << expected;
  EXPECT_EQ(out.Commit(), "no space left on device");
  EXPECT_EQ(ReadWholeFile(disk / "Series.2.set"), "old");
  EXPECT_FALSE(std::filesystem::exists(disk / "Series.2.set.tmp"));
}

// Files that change together are sealed first, each under a temporary name of the caller's, and
// renamed only when all of them are whole; a sealed temporary is whole on the disk, so a later run
// can finish the renames.
TEST(FileReplacement, ASealedTemporaryHoldsTheWholeFileUntilItIsMovedIntoPlace) {
  TempFolder folder;
  folder.WriteFile("module.bin", "old");
  std::string temporary = folder / "module.bin.staged";
  {
    FileReplacement out(folder / "module.bin", temporary);
    out.Write("new", 3);
    ASSERT_EQ(out.Seal(), "");
    EXPECT_EQ(ReadWholeFile(temporary), "new");
    EXPECT_EQ(ReadWholeFile(folder / "module.bin"), "old");
    ASSERT_EQ(out.Commit(), "");
  }
  EXPECT_EQ(ReadWholeFile(folder / "module.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(temporary));

  folder.WriteFile("left.bin.staged", "from a killed run");
  EXPECT_EQ(MoveReplacementIntoPlace(folder / "left.bin.staged", folder / "left.bin"), "");
  EXPECT_EQ(ReadWholeFile(folder / "left.bin"), "from a killed run");
  folder.MakeFolder("taken.bin");
  folder.WriteFile("taken.bin.staged", "x");
  EXPECT_EQ(MoveReplacementIntoPlace(folder / "taken.bin.staged", folder / "taken.bin"),
            kFolderInFilesPlace);
}

}  // namespace

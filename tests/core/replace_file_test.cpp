// Whole-file replacement through a temporary name: the new contents or the old, never half.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/ReplaceFile.h"
#include "core/ReplacementStream.h"
#include "gui/log_tail.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

namespace {

// The writer's temporaries left in the folder (none once a save has ended).
std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (IsReplacementTemporaryName(entry.path().filename().string())) left.push_back(entry.path().string());
  return left;
}

TEST(ReplaceFile, ReplacesTheContentsAndLeavesNoTemporaryFile) {
  TempFolder folder;
  folder.WriteFile("a.xml", "old contents that are longer");
  ASSERT_EQ(ReplaceFileContents(folder / "a.xml", "new"), "");
  EXPECT_EQ(ReadWholeFile(folder / "a.xml"), "new");
  EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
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
  EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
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
    EXPECT_TRUE(TemporariesIn(disk.Path()).empty());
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
  }
}

// The account every user may be, for the cases about another account's files and modes.
constexpr uid_t kOtherAccount = 65534;

// Runs the save in a child process as the other account; its answer, or why there is none.
std::string SaveAsOtherAccount(const std::function<std::string()>& save) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string said = ::setresgid(kOtherAccount, kOtherAccount, kOtherAccount) == 0 &&
                               ::setresuid(kOtherAccount, kOtherAccount, kOtherAccount) == 0
                           ? save()
                           : "cannot become the other account";
    if (::write(answer[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(answer[1]);
  std::string said;
  char piece[256];
  for (ssize_t got; (got = ::read(answer[0], piece, sizeof piece)) > 0;) said.append(piece, static_cast<std::size_t>(got));
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Saves of one file go on in two threads while a third reads it: "" when every save said saved
// and every read found one of the two whole contents, else what went wrong first.
std::string TwoWritersAndAReader(const std::string& path) {
  const std::string first(5000, 'a'), second(7000, 'b');
  std::atomic<int> writing{2};
  std::atomic<int> failed_saves{0};
  std::string first_failure;
  const auto writer = [&](const std::string& contents) {
    for (int save = 0; save < 60; ++save)
      if (!ReplaceFileContents(path, contents).empty()) ++failed_saves;
    --writing;
  };
  if (!ReplaceFileContents(path, first).empty()) return "the first save failed";
  int missing = 0, other = 0;
  std::thread one(writer, first), two(writer, second);
  while (writing.load() > 0) {
    const std::string read = ReadWholeFile(path);
    if (read.empty()) ++missing;  // missing or empty: a reader cannot tell them apart
    else if (read != first && read != second) ++other;
  }
  one.join();
  two.join();
  if (failed_saves > 0) return std::to_string(failed_saves) + " saves failed";
  if (missing > 0) return "the reader found the file missing or empty " + std::to_string(missing) + " times";
  if (other > 0) return "the reader found a mixed file " + std::to_string(other) + " times";
  return "";
}

bool FailingFolderSync(const std::string&) {
  errno = EIO;
  return false;
}

// What a careful save does around the file it was asked to save. Each case plants what it needs
// beside case1.info (which holds "old" before every case), saves, and checks what must hold then;
// and no temporary of the writer's is left in the folder.
//   case                                 -> the save says    and then
//   a link planted at case1.info.tmp     -> saved            the linked file untouched, case1.info a plain file
//   the user's own case1.info.tmp        -> saved            it byte for byte, also after a refused save
//   a 0600 file of another account       -> saved            mode 0600, owner and group kept
//   a 0444 file, the other account saves -> permission denied the file as it was
//   a new file under umask 027           -> saved            mode 0640, as a plain create makes it
//   a link at the target                 -> saved            the link stays, the file it names is new
//   two writers, a reader beside them    -> every save saved the reader never finds it missing, empty or mixed
//   the folder sync fails after rename   -> saved            the new bytes, the failure only logged
struct WriterCase {
  const char* what;
  void (*plant)(const TempFolder& folder);
  std::string (*save)(const TempFolder& folder);
  std::string said;
  void (*check)(const TempFolder& folder);
};

std::string SaveNew(const TempFolder& folder) { return ReplaceFileContents(folder / "case1.info", "new"); }

const WriterCase kWriterCases[] = {
    {"a link planted where a temporary could go",
     [](const TempFolder& folder) {
       folder.WriteFile("victim", "someone else's");
       std::filesystem::create_symlink(folder / "victim", folder / "case1.info.tmp");
     },
     SaveNew, "",
     [](const TempFolder& folder) {
       EXPECT_EQ(ReadWholeFile(folder / "victim"), "someone else's");
       EXPECT_FALSE(std::filesystem::is_symlink(folder / "case1.info"));
       EXPECT_EQ(ReadWholeFile(folder / "case1.info"), "new");
       EXPECT_TRUE(std::filesystem::is_symlink(folder / "case1.info.tmp"));
     }},
    {"the user's own <name>.tmp",
     [](const TempFolder& folder) { folder.WriteFile("case1.info.tmp", "mine"); },
     [](const TempFolder& folder) {
       {
         FileReplacement refused(folder / "case1.info");  // dropped: a save that did not happen
         refused.Write("half");
       }
       EXPECT_EQ(ReadWholeFile(folder / "case1.info.tmp"), "mine");
       return SaveNew(folder);
     },
     "",
     [](const TempFolder& folder) {
       EXPECT_EQ(ReadWholeFile(folder / "case1.info.tmp"), "mine");
       EXPECT_EQ(ReadWholeFile(folder / "case1.info"), "new");
     }},
    {"a 0600 file of another account",
     [](const TempFolder& folder) {
       ASSERT_EQ(::chmod((folder / "case1.info").c_str(), 0600), 0);
       ASSERT_EQ(::chown((folder / "case1.info").c_str(), kOtherAccount, kOtherAccount), 0);
     },
     SaveNew, "",
     [](const TempFolder& folder) {
       struct stat status {};
       ASSERT_EQ(::stat((folder / "case1.info").c_str(), &status), 0);
       EXPECT_EQ(status.st_mode & 07777, 0600u);
       EXPECT_EQ(status.st_uid, kOtherAccount);
       EXPECT_EQ(status.st_gid, kOtherAccount);
       EXPECT_EQ(ReadWholeFile(folder / "case1.info"), "new");
     }},
    {"a 0444 file the other account saves",
     [](const TempFolder& folder) {
       ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
       ASSERT_EQ(::chown((folder / "case1.info").c_str(), kOtherAccount, kOtherAccount), 0);
       ASSERT_EQ(::chmod((folder / "case1.info").c_str(), 0444), 0);
     },
     [](const TempFolder& folder) { return SaveAsOtherAccount([&folder] { return SaveNew(folder); }); },
     "permission denied",
     [](const TempFolder& folder) {
       EXPECT_EQ(ReadWholeFile(folder / "case1.info"), "old");
       EXPECT_EQ(ModeOf(folder / "case1.info"), 0444u);
     }},
    {"a new file",
     nullptr,
     [](const TempFolder& folder) {
       const mode_t was = ::umask(027);
       const std::string said = ReplaceFileContents(folder / "case2.info", "new");
       ::umask(was);
       return said;
     },
     "",
     [](const TempFolder& folder) { EXPECT_EQ(ModeOf(folder / "case2.info"), 0640u); }},
    {"a link at the target",
     [](const TempFolder& folder) {
       folder.WriteFile("real/data.info", "old");
       ASSERT_EQ(::chmod((folder / "real/data.info").c_str(), 0640), 0);
       std::filesystem::create_symlink("real/data.info", folder / "link.info");
     },
     [](const TempFolder& folder) { return ReplaceFileContents(folder / "link.info", "new"); }, "",
     [](const TempFolder& folder) {
       ASSERT_TRUE(std::filesystem::is_symlink(folder / "link.info"));
       EXPECT_EQ(std::filesystem::read_symlink(folder / "link.info"), "real/data.info");
       EXPECT_EQ(ReadWholeFile(folder / "real/data.info"), "new");
       EXPECT_EQ(ModeOf(folder / "real/data.info"), 0640u);
       EXPECT_TRUE(TemporariesIn(folder / "real").empty());
     }},
    {"two writers of one file at once, a reader beside them",
     nullptr,
     [](const TempFolder& folder) { return TwoWritersAndAReader(folder / "case1.info"); }, "",
     [](const TempFolder& folder) {
       const std::string last = ReadWholeFile(folder / "case1.info");
       EXPECT_TRUE(last == std::string(5000, 'a') || last == std::string(7000, 'b'));
     }},
    {"a folder sync that fails after the rename",
     nullptr,
     [](const TempFolder& folder) {
       LogTail log;
       UseFolderSync(FailingFolderSync);
       const std::string said = SaveNew(folder);
       UseFolderSync(nullptr);
       EXPECT_NE(log.Text().find("Saved " + folder / "case1.info" + ", but its folder " + folder.Path() +
                                 " could not be synced (input/output error)"),
                 std::string::npos)
           << log.Text();
       return said;
     },
     "",
     [](const TempFolder& folder) { EXPECT_EQ(ReadWholeFile(folder / "case1.info"), "new"); }},
};

TEST(ReplaceFile, ASaveTouchesOnlyItsFileAndKeepsWhatTheUserSetOnIt) {
  for (const WriterCase& one : kWriterCases) {
    SCOPED_TRACE(one.what);
    TempFolder folder;
    folder.WriteFile("case1.info", "old");
    if (one.plant != nullptr) one.plant(folder);
    EXPECT_EQ(one.save(folder), one.said);
    one.check(folder);
    EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
  }
}

// A screenshot's name that is taken is told, never replaced: the file there stays byte for byte.
TEST(ReplaceFile, ANewFileNeverReplacesOne) {
  TempFolder folder;
  folder.WriteFile("Screen 1.jpg", "first");
  EXPECT_EQ(WriteNewFileContents(folder / "Screen 1.jpg", "second"), kNameInUse);
  EXPECT_EQ(ReadWholeFile(folder / "Screen 1.jpg"), "first");
  EXPECT_EQ(WriteNewFileContents(folder / "Screen 2.jpg", "second"), "");
  EXPECT_EQ(ReadWholeFile(folder / "Screen 2.jpg"), "second");
  EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
}

// The names the writer gives its temporaries, and only those, carry its mark: the start-up's
// clean-up removes no file of the user's.
TEST(ReplaceFile, OnlyTheWritersTemporariesCarryItsMark) {
  const struct {
    const char* name;
    bool marked;
  } cases[] = {
      {".case1.info.vexa-0123456789abcdef.tmp", true},
      {"case1.info.tmp", false},
      {"study.tmp", false},
      {".case1.info.vexa-0123456789ABCDEF.tmp", false},
      {".case1.info.vexa-0123456789abcde.tmp", false},
      {"case1.info.vexa-0123456789abcdef.tmp", false},
      {".case1.info.vexa-0123456789abcdef.tmp~", false},
  };
  for (const auto& one : cases) EXPECT_EQ(IsReplacementTemporaryName(one.name), one.marked) << one.name;
  TempFolder folder;
  FileReplacement out(folder / std::string(255, 'n'));
  EXPECT_TRUE(IsReplacementTemporaryName(std::filesystem::path(out.TemporaryPath()).filename().string()))
      << out.TemporaryPath();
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
  EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
  // Dropped before its commit: the target stays and the temporary goes.
  {
    FileReplacement out(folder / "Series.1.set");
    out.Write("new", 3);
  }
  EXPECT_EQ(ReadWholeFile(folder / "Series.1.set"), "head" + std::string(100000, 'b'));
  EXPECT_TRUE(TemporariesIn(folder.Path()).empty());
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
  EXPECT_TRUE(TemporariesIn(disk.Path()).empty());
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

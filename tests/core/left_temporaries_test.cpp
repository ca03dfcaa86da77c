// The temporaries a killed run left are removed at the next start; nothing else is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/LeftTemporaries.h"
#include "core/ReplaceFile.h"
#include "support/TempFolder.h"

namespace {

// A save killed between its write and its rename: the temporary's path, left on the disk.
std::string TemporaryOfAKilledSave(const std::string& target) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    auto* save = new FileReplacement(target);  // never deleted: the process ends as a kill ends it
    save->Write("half a screenshot");
    const std::string& path = save->TemporaryPath();
    if (::write(pipe_ends[1], path.data(), path.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(pipe_ends[1]);
  std::string path;
  char piece[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], piece, sizeof piece)) > 0;) path.append(piece, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  ::waitpid(child, nullptr, 0);
  return path;
}

// A kill during a screenshot left "Screen ... .jpg.tmp", which no later start removed. Now the
// start removes what carries the writer's mark and no live writer holds:
//   left by a killed save                         -> removed
//   held by a save still writing (another program) -> stays, and that save completes
//   the user's own study.tmp                      -> stays
//   a link or a folder with a marked name         -> stays (a link's file untouched)
TEST(LeftTemporaries, OnlyTheWritersTemporariesOfEndedRunsAreRemoved) {
  TempFolder folder;
  const std::string left = TemporaryOfAKilledSave(folder / "Screen 20010909 014640 00000.jpg");
  ASSERT_TRUE(std::filesystem::exists(left)) << left;
  auto live = std::make_unique<FileReplacement>(folder / "Port.cfg");
  live->Write("7000");
  folder.WriteFile("study.tmp", "mine");
  folder.WriteFile("victim", "someone else's");
  const std::string marked_link = folder / ".victim.vexa-0123456789abcdef.tmp";
  std::filesystem::create_symlink(folder / "victim", marked_link);
  folder.MakeFolder(".notes.vexa-fedcba9876543210.tmp");

  EXPECT_EQ(RemoveLeftTemporaries(folder.Path()), 1);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(live->TemporaryPath()));
  EXPECT_EQ(live->Commit(), "");
  EXPECT_EQ(ReadWholeFile(folder / "Port.cfg"), "7000");
  EXPECT_EQ(ReadWholeFile(folder / "study.tmp"), "mine");
  EXPECT_TRUE(std::filesystem::is_symlink(marked_link));
  EXPECT_EQ(ReadWholeFile(folder / "victim"), "someone else's");
  EXPECT_TRUE(std::filesystem::is_directory(folder / ".notes.vexa-fedcba9876543210.tmp"));
}

// The folders the program writes are all cleaned at start-up.
TEST(LeftTemporaries, EveryFolderTheProgramWritesIsCleaned) {
  TempFolder base;
  const char* const folders[] = {"", "Viewer", "Viewer/Zodu", "Viewer/Zodu/SaveFiles", "Images"};
  std::vector<std::string> left;
  for (const char* folder : folders) {
    base.MakeFolder(folder);
    left.push_back(TemporaryOfAKilledSave(base / (std::string(folder) + "/saved.xml")));
    ASSERT_TRUE(std::filesystem::exists(left.back())) << left.back();
  }
  RemoveTemporariesOfStoppedRuns(base.Path(), "SaveFiles");
  for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace

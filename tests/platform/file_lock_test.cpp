#include "platform/FileLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace {
using platform::FileLock;

// One holder at a time, told by its process number; free again once the holder goes. A link at
// the lock's name is not followed: the file it names is neither made nor written.
TEST(FileLock, OneHolderAtATimeNamedByItsProcessAndNoLinkFollowed) {
  TempFolder folder, outside;
  const std::string path = folder / "program.lock";
  {
    FileLock first(path);
    ASSERT_EQ(first.Result(), FileLock::Outcome::kHeld) << first.Problem();
    FileLock second(path);  // another open of the file: refused as another process would be
    EXPECT_EQ(second.Result(), FileLock::Outcome::kTaken);
    EXPECT_EQ(second.Holder(), ::getpid());
    EXPECT_EQ(ReadWholeFile(path), std::to_string(::getpid()) + "\n");
  }
  FileLock again(path);
  EXPECT_EQ(again.Result(), FileLock::Outcome::kHeld) << "released with its holder";

  const std::string linked = folder / "linked.lock";
  std::filesystem::create_symlink(outside / "elsewhere", linked);
  FileLock through_link(linked);
  EXPECT_EQ(through_link.Result(), FileLock::Outcome::kFailed);
  EXPECT_EQ(through_link.Problem(), "too many levels of symbolic links");
  EXPECT_FALSE(std::filesystem::exists(outside / "elsewhere"));
}

// Another account, which may only read the lock file the first copy made, is kept out all the same.
TEST(FileLock, AnAccountThatCanOnlyReadTheFileFindsItTaken) {
  TempFolder folder;
  const std::string path = folder / "program.lock";
  FileLock held(path);
  ASSERT_EQ(held.Result(), FileLock::Outcome::kHeld) << held.Problem();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    const FileLock other(path);
    ::_exit(other.Result() == FileLock::Outcome::kTaken && other.Holder() == ::getppid() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no other account to become (not root)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other account found the lock free or could not tell its holder";
}

}  // namespace

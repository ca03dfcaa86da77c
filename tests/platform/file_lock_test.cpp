#include "platform/FileLock.h"

#include <gtest/gtest.h>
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

}  // namespace

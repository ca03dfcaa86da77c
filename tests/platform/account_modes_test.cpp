#include "platform/AccountModes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

namespace {
using namespace platform;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Puts the umask back when the test ends.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t before_;
};

// The program took the umask as it came: under 000 every account could change its files. Now
// others never write, and the rest of the mask is the user's.
TEST(AccountModes, OthersNeverWriteAndTheRestOfTheMaskStays) {
  struct Case {
    mode_t given, kept;
  };
  for (const Case& c : {Case{000, 002}, Case{022, 022}, Case{077, 077}, Case{020, 022}, Case{002, 002}}) {
    ScopedUmask restore(c.given);
    KeepOtherAccountsFromWriting();
    const mode_t now = ::umask(0);
    ::umask(now);
    EXPECT_EQ(now, c.kept) << std::oct << c.given;
  }
}

// The first account of a group made its folders 0755 in the group's shared folder, and the next
// account could neither log nor save there. Now a folder made in a group's shared folder
// (group-writable, set-group-ID) is the group's to write, as git's shared repositories do; elsewhere
// it keeps the mode the umask gives.
TEST(AccountModes, AFolderMadeInAGroupsSharedFolderIsSharedWithTheGroup) {
  struct Case {
    const char* what;
    mode_t parent, umask, made;
  };
  const Case cases[] = {
      {"shared", 02775, 022, 02775},
      {"shared, a private umask", 02775, 077, 02770},
      {"shared without others' read", 02770, 027, 02770},
      {"set-group-ID alone", 02755, 022, 02755},
      {"group-writable alone", 0775, 022, 0755},
      {"private", 0700, 022, 0755},
  };
  for (const Case& c : cases) {
    TempFolder base;
    base.MakeFolder("parent");
    ASSERT_EQ(::chmod((base / "parent").c_str(), c.parent), 0);
    ScopedUmask restore(c.umask);
    EXPECT_EQ(MakeFolderProblem(base / "parent/made"), "") << c.what;
    EXPECT_EQ(ModeOf(base / "parent/made"), c.made) << c.what;
  }
}

// A folder that was there already is not the program's to change.
TEST(AccountModes, AFolderThatWasThereKeepsItsMode) {
  TempFolder base;
  base.MakeFolder("parent/there");
  ASSERT_EQ(::chmod((base / "parent").c_str(), 02775), 0);
  ASSERT_EQ(::chmod((base / "parent/there").c_str(), 0700), 0);
  EXPECT_EQ(MakeFolderProblem(base / "parent/there"), "");
  EXPECT_EQ(ModeOf(base / "parent/there"), 0700u);
}

}  // namespace

// The storage folder's recursive delete, and the receiver's folder handling around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dicom/DeleteDirectoryTree.h"
#include "dicom/StoreSCP.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace delete_directory_tree_test {

namespace {
// symlink_status looks at the link itself, so a link whose target is gone still counts as existing
// and a leftover one can't pass for deleted.
bool Exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}
}  // namespace

// path -> deletable? Only absolute paths strictly inside the base folder that end in "Scratch".
TEST(DeleteDirectoryTree, OnlyFoldersStrictlyInsideTheBaseFolderAreTouched) {
  const std::string base = "/srv/vexa";
  // The near misses matter most. base + "xyz/Scratch" is /srv/vexaxyz/Scratch, which begins with
  // the base's characters yet lies beside it, so a plain prefix comparison would let it through.
  // "/Other/../Scratch" resolves to a folder inside and passes, while "/Scratch/../Other" resolves
  // to one with the wrong last name.
  const struct {
    std::string path;
    bool deletable;
  } cases[] = {
      {"", false},
      {"/", false},
      {".", false},
      {"./", false},
      {base, false},
      {base + "/", false},
      {base + "/.", false},
      {base + "/Scratch/", true},
      {base + "/Scratch", true},
      {base + "\\Scratch\\", true},
      {base + "/Scratch/../..", false},
      {base + "/Scratch/../Other", false},
      {base + "/Other/../Scratch", true},
      {base + "/a/b/Scratch", true},
      {base + "/Scratch/Other", false},
      {base + "/../vexa-other/Scratch", false},
      {base + "xyz/Scratch", false},
      {"/srv", false},
      {"Scratch", false},
      {"./Scratch", false},
      {"../Scratch", false},
      {"/tmp/Scratch", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDeletableStorageFolder(c.path, base), c.deletable) << "'" << c.path << "'";
  // The same path passes in the table above, so the refusal here comes from the base alone.
  EXPECT_FALSE(IsDeletableStorageFolder(base + "/Scratch", "/"))
      << "a base folder of / protects nothing";
  EXPECT_FALSE(IsDeletableStorageFolder(base + "/Scratch", "")) << "nor does none";
}

// The second folder stands for data outside the base. keep.txt is the witness: it would vanish if
// the delete followed the link in Scratch instead of removing the link.
TEST(DeleteDirectoryTree, DeletesTheTreeButNotWhatLinksPointAt) {
  TempFolder base;
  TempFolder outside;
  outside.WriteFile("keep.txt", "kept");
  base.WriteFile("Scratch/a.dcm", "a");
  base.WriteFile("Scratch/sub/b.dcm", "b");
  std::filesystem::create_directory_symlink(outside.Path(), base / "Scratch/link");

  EXPECT_EQ(DeleteDirectoryTree(base / "Scratch/", base.Path()), kDeleteDone);
  EXPECT_FALSE(Exists(base / "Scratch"));
  EXPECT_EQ(ReadWholeFile(outside / "keep.txt"), "kept");
  EXPECT_EQ(DeleteDirectoryTree(base / "Scratch/", base.Path()), kDeleteDone)
      << "nothing there is done too";

  // Neither the base itself nor a folder beside it may go, and both are refused by path, which is
  // a different result from a delete that was tried and failed.
  EXPECT_EQ(DeleteDirectoryTree(base.Path(), base.Path()), kDeleteRefused);
  EXPECT_EQ(DeleteDirectoryTree(outside.Path(), base.Path()), kDeleteRefused);
  EXPECT_TRUE(Exists(outside / "keep.txt"));

  base.MakeFolder("Scratch");
  base.MakeFolder("linked");
  // By its text this path is inside the base and ends in Scratch, so the path rule has no
  // objection. The result is therefore kDeleteFailed and not kDeleteRefused.
  std::filesystem::create_directory_symlink(outside.Path(), base / "linked/Scratch");
  EXPECT_EQ(DeleteDirectoryTree(base / "linked/Scratch", base.Path()), kDeleteFailed)
      << "a link is not a folder to empty";
  EXPECT_TRUE(Exists(outside / "keep.txt"));
}

TEST(DeleteDirectoryTree, APathLongerThan519CharactersIsLeftAlone) {
  TempFolder base;
  std::string long_name = base / "Scratch/";
  // Fills the name up to exactly 520 characters, one past the limit. The temporary path must be
  // shorter than that, or the unsigned subtraction would wrap.
  long_name += std::string(520 - long_name.size(), 'x');
  ASSERT_EQ(long_name.size(), 520u);
  base.MakeFolder("Scratch");
  // The long folder is not created. A missing folder gives kDeleteDone, as the test above shows,
  // so kDeleteTooLong can come only from the length.
  EXPECT_EQ(DeleteDirectoryTree(long_name + "/", base.Path()), kDeleteTooLong);
  EXPECT_EQ(DeleteDirectoryTree((base / "Scratch") + "////", base.Path()), kDeleteDone)
      << "trailing separators are cut before the length is measured";
}

TEST(StoreSCP, StartEmptiesTheStorageFolderAndTheDestructorDeletesIt) {
  TempFolder base;
  ScopedBaseFolder in_base(base.Path());
  base.WriteFile("Scratch/left-over.dcm", "old");
  base.WriteFile("data.txt", "kept");
  {
    // The inner block ends the receiver's life before the last two checks, which look at what its
    // destructor left behind.
    auto receiver = std::make_shared<StoreSCP>();
    receiver->SetPort(0);  // any free port
    EXPECT_EQ(receiver->GetStorageDirectory(), ".");
    receiver->Start();
    EXPECT_EQ(ReadWholeFile(base / "data.txt"), "kept") << "the default folder . is never deleted";

    receiver->SetStorageDirectory(base / "Scratch/");
    receiver->Start();
    EXPECT_TRUE(std::filesystem::is_directory(base / "Scratch"));
    EXPECT_FALSE(Exists(base / "Scratch/left-over.dcm"));
    // Written after Start, so the destructor meets a folder that is not empty.
    base.WriteFile("Scratch/received.dcm", "new");
  }
  EXPECT_FALSE(Exists(base / "Scratch"));
  EXPECT_EQ(ReadWholeFile(base / "data.txt"), "kept");
}

TEST(StoreSCP, StartMakesEveryMissingParentOfTheFolder) {
  TempFolder base;
  ScopedBaseFolder in_base(base.Path());
  auto receiver = std::make_shared<StoreSCP>();
  receiver->SetPort(0);
  // Neither a nor a/b exists yet, so making just the last folder would fail.
  receiver->SetStorageDirectory(base / "a/b/Scratch/");
  receiver->Start();
  EXPECT_TRUE(std::filesystem::is_directory(base / "a/b/Scratch"));
}

}  // namespace delete_directory_tree_test

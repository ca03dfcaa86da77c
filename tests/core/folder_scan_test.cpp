/*
 * Checks two ways of walking a folder. ScanDirectoryTree fills a DirectoryNode with filtered files
 * and child nodes, and FlattenDirectoryTree turns that tree into one list; ListFilesRecursive
 * instead hands each path to a callback, without a filter. Both leave out names that begin with a
 * dot. The tests give the tree scan a folder without a trailing "/" and the callback walk one with
 * it, which shows in the paths they expect.
 */
#include "core/FolderScan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Paths.h"
#include "support/TempFolder.h"

namespace {
// root: a.jpg, b.txt, x.jpg.old, hidden .c.jpg; sub1: z.jpg, hidden .h.jpg, deeper/d.jpg;
// sub2: y.jpg; hidden folder .git with g.jpg.
class FolderScanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"a.jpg", "b.txt", "x.jpg.old", ".c.jpg", "sub1/z.jpg", "sub1/.h.jpg",
                             "sub1/deeper/d.jpg", "sub2/y.jpg", ".git/g.jpg"})
      root_.WriteFile(file, "x");
  }
  const std::string& Root() const { return root_.Path(); }
  TempFolder root_;
};

// Used for callback results only, whose order the tests leave open. Node files are compared
// unsorted, because their order is part of what is promised.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}
}  // namespace

// The filter is a search within the name, not a test of its ending, so x.jpg.old is taken. The
// file .c.jpg matches too but is dropped as hidden.
TEST_F(FolderScanTree, FilterMatchesAnywhereInTheNameAndSkipsHidden) {
  DirectoryNode node;
  ScanDirectoryTree(node, Root(), false, ".jpg");
  EXPECT_EQ(node.path, Root());
  EXPECT_FALSE(node.recurse);
  EXPECT_EQ(node.files, (std::vector<std::string>{Root() + "/a.jpg", Root() + "/x.jpg.old"}));
  EXPECT_TRUE(node.children.empty());  // subfolders hold matches, but recurse is off
}

TEST_F(FolderScanTree, RecursionFlattensFolderFilesFirstThenChildrenByPath) {
  DirectoryNode node;
  ScanDirectoryTree(node, Root(), true, ".jpg");
  // The hidden .git is no child although it holds a match, and deeper belongs to sub1, not to the
  // root. The indexing below depends on this count.
  ASSERT_EQ(node.children.size(), 2u);
  EXPECT_EQ(node.children[0].path, Root() + "/sub1/");
  EXPECT_EQ(node.children[1].path, Root() + "/sub2/");
  // Children are scanned with a trailing separator, so their files carry two before the name.
  const std::vector<std::string> expected = {Root() + "/a.jpg", Root() + "/x.jpg.old", Root() + "/sub1//z.jpg",
                                             Root() + "/sub1//deeper//d.jpg", Root() + "/sub2//y.jpg"};
  // Each node gives its own files before those of its children, so sub1's z.jpg precedes deeper's
  // d.jpg, and sub2 follows after all of sub1. The path of deeper is "/sub1/" plus "/" plus
  // "deeper/", and its file adds one more "/".
  const std::vector<std::string> flat = FlattenDirectoryTree(node);
  EXPECT_EQ(flat, expected);
  for (const std::string& path : flat) EXPECT_TRUE(FileExists(path)) << path;  // "//" reads as "/"
}

// An empty filter switches off only the name match; .c.jpg stays out because hiding does not
// depend on the filter.
TEST_F(FolderScanTree, EmptyFilterTakesEveryVisibleFile) {
  DirectoryNode node;
  ScanDirectoryTree(node, Root(), false, "");
  EXPECT_EQ(node.files, (std::vector<std::string>{Root() + "/a.jpg", Root() + "/b.txt", Root() + "/x.jpg.old"}));
}

// By byte value the names run B (0x42), _ (0x5F), a (0x61), z (0x7A), 0xE4. Compared as signed
// characters, 0xE4 would be negative and come first; a language-aware order could put "a" before
// "B".
TEST(FolderScan, FilesSortByUnsignedBytes) {
  TempFolder root;
  for (const std::string name : {"a.jpg", "B.jpg", "\xE4.jpg", "z.jpg", "_.jpg"}) root.WriteFile(name, "");
  DirectoryNode node;
  ScanDirectoryTree(node, root.Path(), false, "");
  const std::string base = root.Path() + "/";
  EXPECT_EQ(node.files,
            (std::vector<std::string>{base + "B.jpg", base + "_.jpg", base + "a.jpg", base + "z.jpg", base + "\xE4.jpg"}));
}

// A folder that cannot be opened is not an error to the caller: the node keeps the path it was
// asked for and holds nothing else.
TEST(FolderScan, MissingFolderGivesAnEmptyNode) {
  TempFolder root;
  DirectoryNode node;
  ScanDirectoryTree(node, root / "missing", true, "");
  EXPECT_EQ(node.path, root / "missing");
  EXPECT_TRUE(node.files.empty());
  EXPECT_TRUE(node.children.empty());
  EXPECT_TRUE(FlattenDirectoryTree(node).empty());
}

TEST_F(FolderScanTree, ListFilesRecursiveVisitsEveryVisibleFile) {
  std::vector<std::string> found;
  ListFilesRecursive(Root() + "/", true, [&](const std::string& path) { found.push_back(path); });
  EXPECT_EQ(Sorted(found), (std::vector<std::string>{Root() + "/a.jpg", Root() + "/b.txt", Root() + "/sub1/deeper/d.jpg",
                                                      Root() + "/sub1/z.jpg", Root() + "/sub2/y.jpg",
                                                      Root() + "/x.jpg.old"}));
  // The callback appends, so the first walk's paths must go before the second walk is checked.
  found.clear();
  ListFilesRecursive(Root() + "/", false, [&](const std::string& path) { found.push_back(path); });
  EXPECT_EQ(Sorted(found), (std::vector<std::string>{Root() + "/a.jpg", Root() + "/b.txt", Root() + "/x.jpg.old"}));
}

TEST(FolderScan, ListFilesRecursiveOnEmptyOrHiddenOnlyFolderMakesNoCall) {
  TempFolder empty, hidden_only;
  hidden_only.WriteFile(".hidden", "x");
  int calls = 0;
  const auto count = [&](const std::string&) { ++calls; };
  ListFilesRecursive(empty.Path() + "/", true, count);
  ListFilesRecursive(hidden_only.Path() + "/", true, count);
  // A missing folder behaves like an empty one, with no call and no exception.
  ListFilesRecursive(empty / "missing/", true, count);
  EXPECT_EQ(calls, 0);
}

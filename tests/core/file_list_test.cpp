/*
 * Exercises folder listing against real files in temporary folders: which files and folders a scan
 * collects, which names it skips, and what it writes to the log. Scan appends path texts to the
 * list, each beginning with the folder text it was given, so expectations are built by joining
 * that text, which ends in "/", with a name. Scanned paths are sorted before comparison because
 * directory order is not fixed. The log tests work in threads of their own, as a log belongs to
 * the thread that opened it, and the main thread checks results only after joining them.
 */
#include "core/FileList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "support/TempFolder.h"

namespace {
// Works on a copy and keeps duplicates, so a file listed twice still shows up twice in a
// comparison.
std::vector<std::string> SortedPaths(const std::vector<FileListEntry>& entries) {
  std::vector<std::string> paths;
  for (const FileListEntry& e : entries) paths.push_back(e.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// root: a.draw (5 bytes), b.DRAW, c.txt, s/d.txt, s/t/e.txt.
class FileListTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteFile("a.draw", "12345");
    for (const char* file : {"b.DRAW", "c.txt", "s/d.txt", "s/t/e.txt"}) root_.WriteFile(file, "x");
    folder_ = root_.Path() + "/";
  }
  TempFolder root_;
  std::string folder_;  // the listed folder's text, ending in "/"
};
}  // namespace

// The extension filter binds only in the scanned folder: a.draw stays, b.DRAW and c.txt go. Inside
// s the filter no longer applies, so d.txt is taken. The folder s/t is reported but not entered,
// which is why s/t/e.txt is missing.
TEST_F(FileListTree, RecursionGoesOneLevelAndTakesEveryExtensionThere) {
  FileList list;
  list.Scan(folder_, true, ".draw");
  EXPECT_EQ(SortedPaths(list.files), (std::vector<std::string>{folder_ + "a.draw", folder_ + "s/d.txt"}));
  EXPECT_EQ(SortedPaths(list.folders), (std::vector<std::string>{folder_ + "s", folder_ + "s/t"}));
  // The value field is the size in bytes for a file and 0 for a folder.
  for (const FileListEntry& folder : list.folders) EXPECT_EQ(folder.value, 0);
  const auto a = std::find_if(list.files.begin(), list.files.end(), [&](const FileListEntry& e) { return e.path == folder_ + "a.draw"; });
  ASSERT_NE(a, list.files.end());
  EXPECT_EQ(a->value, 5);
}

// The filter respects case, so ".draw" does not match b.DRAW. The subfolder s is still reported
// even though it is not entered.
TEST_F(FileListTree, WithoutRecursionOnlyTheFolderItself) {
  FileList list;
  list.Scan(folder_, false, ".draw");
  EXPECT_EQ(SortedPaths(list.files), (std::vector<std::string>{folder_ + "a.draw"}));
  EXPECT_EQ(SortedPaths(list.folders), (std::vector<std::string>{folder_ + "s"}));

  list.Scan(folder_, false, "");  // a second scan adds to what is there
  // An empty extension lets all three root files through. Nothing removes duplicates, so a.draw
  // appears once from each scan: 1 + 3 = 4 entries.
  EXPECT_EQ(SortedPaths(list.files), (std::vector<std::string>{folder_ + "a.draw", folder_ + "a.draw",
                                                                 folder_ + "b.DRAW", folder_ + "c.txt"}));
}

// With one file listed, 0 is the only valid index. Its neighbours on both sides, -1 and 1, give an
// empty text instead of reading outside the list.
TEST_F(FileListTree, GetNameInAndOutOfRange) {
  FileList list;
  list.Scan(folder_, false, ".txt");
  ASSERT_EQ(list.files.size(), 1u);
  EXPECT_EQ(list.GetName(0), folder_ + "c.txt");
  EXPECT_EQ(list.GetName(-1), "");
  EXPECT_EQ(list.GetName(1), "");
}

// A leading dot alone does not hide a name: ".svn" is skipped but ".hidden" is listed. Case
// matters too, since "aKestrinb" is skipped while "kestrin.txt" is listed.
TEST(FileList, SkipList) {
  struct Case {
    const char* name;
    bool listed;
  } cases[] = {
      {".", false},         {"..", false},         {"x.zip.tiny", false}, {".svn", false},
      {"Thumbs.db", false}, {"build.map", false},  {"vexa.pdb", false},   {"vexa.ilk", false},
      {"aKestrinb", false}, {"Dorvath.txt", false}, {"kestrin.txt", true}, {"B3.zap", true},
      {"notes.txt", true},  {".hidden", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FileList::ShouldList("any/", c.name), c.listed) << c.name;

  TempFolder root;
  // The skip rule has to hold for folders as well: .svn is neither reported nor entered, so its
  // file "entries" never appears even with recursion on.
  for (const char* file : {"x.zip.tiny", ".svn/entries", "Thumbs.db", "build.map", "keep.txt"}) root.WriteFile(file, "");
  FileList list;
  list.Scan(root.Path() + "/", true, "");
  EXPECT_EQ(SortedPaths(list.files), (std::vector<std::string>{root / "keep.txt"}));
  EXPECT_TRUE(list.folders.empty());
}

// The thread writing a log file never lists it; another thread does.
TEST(FileList, OwnLogFileIsLeftOut) {
  TempFolder root;
  const std::string logs = root / "Viewer/Logs/";
  std::string own_log;
  FileList own_listing, other_listing;
  std::thread owner([&] {
    OpenThreadLog("View", root / "Viewer/");
    own_log = CurrentLogFilePath();
    Log("first line");
    // A second log in the same folder shows that the scan leaves out just the thread's own file,
    // not every log.
    root.WriteFile("Viewer/Logs/Rnnr 20240101 000000.log", "older");
    own_listing.Scan(logs, false, ".log");

    // This thread opens its log under Other/, outside the scanned folder, so nothing there is its
    // own and it sees both files. It runs while the owner is still alive and its log still open.
    std::thread other([&] {
      OpenThreadLog("WsCT", root / "Other/");
      other_listing.Scan(logs, false, ".log");
    });
    other.join();
  });
  owner.join();

  EXPECT_EQ(SortedPaths(own_listing.files), (std::vector<std::string>{logs + "Rnnr 20240101 000000.log"}));
  EXPECT_EQ(SortedPaths(other_listing.files), (std::vector<std::string>{logs + "Rnnr 20240101 000000.log", own_log}));

  // The scan brackets itself in the scanning thread's log.
  const std::vector<std::string> lines = Split(ReadWholeFile(own_log), '\n');
  // One line from Log and two from the owner's scan. The other thread's scan wrote to its own log
  // and adds nothing here. Cutting 19 characters removes the time stamp and leaves the two blanks
  // of indentation.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(19), "  FileList Checking Directory: " + logs);
  EXPECT_EQ(lines[2].substr(19), "  FileList Checking Directory: " + logs);
}

TEST(FileList, RecursiveScanNestsItsLogLines) {
  TempFolder root;
  root.WriteFile("s/x.txt", "x");
  std::string log;
  std::thread scanner([&] {
    // The log is placed below the folder about to be scanned, so Viewer/ turns up as a second
    // subfolder beside s/.
    OpenThreadLog("Scan", root / "Viewer/");
    log = CurrentLogFilePath();
    FileList list;
    list.Scan(root.Path() + "/", true, "");
  });
  scanner.join();
  std::vector<std::string> lines;
  for (const std::string& line : Split(ReadWholeFile(log), '\n')) lines.push_back(line.substr(19));
  const std::string outer = "FileList Checking Directory: " + root.Path() + "/";
  // The root holds s/ and Viewer/ (the log's own folder); each is entered one level deeper.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "  " + outer);
  EXPECT_EQ(lines.back(), "  " + outer);
  // The root's own pair of lines encloses the rest. The four inner lines are sorted because either
  // subfolder may come first; "V" sorts before "s" by byte value.
  std::vector<std::string> middle(lines.begin() + 1, lines.end() - 1);
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (std::vector<std::string>{"    " + outer + "Viewer/", "    " + outer + "Viewer/",
                                               "    " + outer + "s/", "    " + outer + "s/"}));
}

// Sizes are 64-bit: a sparse file of 5 GiB lists with its whole size.
TEST(FileList, SizesBeyondFourGiB) {
  TempFolder root;
  root.WriteFile("big.bin", "");
  // 5 GiB is 5,368,709,120 bytes. Cut to 32 bits it would read 1,073,741,824, so a narrowed size
  // cannot pass by chance.
  constexpr uint64_t kSize = 5ull << 30;
  std::filesystem::resize_file(root / "big.bin", kSize);
  FileList list;
  list.Scan(root.Path() + "/", false, ".bin");
  ASSERT_EQ(list.files.size(), 1u);
  EXPECT_EQ(list.files[0].value, static_cast<int64_t>(kSize));
}

// The time in the name decides, not the prefix: "WsCT 20240102 080000" comes before "Rnnr 20240102
// 090000" although R sorts before W. The entries are made by hand, so no such files need to exist.
TEST(FileList, SortLogFilesByTimeOrdersByOpeningTime) {
  FileList list;
  for (const char* name : {"View 20240103 120000.log", "WsCT 20240101 120000.log", "Rnnr 20240102 090000.log",
                           "WsCT 20240102 080000.log"})
    list.files.push_back({std::string("Viewer/Logs/") + name, 1});
  SortLogFilesByTime(list);
  std::vector<std::string> order;
  // "Viewer/Logs/" is 12 characters long, so this leaves the bare file name.
  for (const FileListEntry& e : list.files) order.push_back(e.path.substr(12));
  EXPECT_EQ(order, (std::vector<std::string>{"WsCT 20240101 120000.log", "WsCT 20240102 080000.log",
                                              "Rnnr 20240102 090000.log", "View 20240103 120000.log"}));

  // A lone entry whose name holds no time at all must come through unchanged.
  FileList one;
  one.files.push_back({"x", 3});
  SortLogFilesByTime(one);
  EXPECT_EQ(one.files[0].path, "x");
}

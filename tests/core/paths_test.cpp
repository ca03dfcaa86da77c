/*
 * Fixes the exact results of the path and time helpers, mostly through tables of input and
 * expected text. The helpers that take paths apart or join them work on the text alone and need no
 * file; those that look at or create files run inside temporary folders. The expected times are in
 * UTC.
 */
#include "core/Paths.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>

#include "support/TempFolder.h"

// Without a "/" the directory is the whole text, so "c.txt" gives "c.txt" and not an empty text.
// The last component keeps its leading "/", while the file name drops it. The directory also comes
// back with "//" reduced, as "a//b/c" shows.
TEST(Paths, TakingPathsApart) {
  struct Case {
    std::string path, directory, last, file_name, extension;
  } cases[] = {
      {"a/b/c.txt", "a/b", "/c.txt", "c.txt", ".txt"},
      {"c.txt", "c.txt", "c.txt", "c.txt", ".txt"},
      {"a/b/c.tar.gz", "a/b", "/c.tar.gz", "c.tar.gz", ".gz"},
      {"a.d/c", "a.d", "/c", "c", ".d/c"},  // a dot in a folder name counts too
      {"abc", "abc", "abc", "abc", ""},
      {"a//b/c", "a/b", "/c", "c", ""},
      {"a/", "a", "/", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryOf(c.path), c.directory);
    EXPECT_EQ(LastPathComponent(c.path), c.last);
    EXPECT_EQ(FileNameOf(c.path), c.file_name);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
  }
}

// Three one-pass replacements in order: "//" to "/", "/./" to "/", then "\" to "/". A "\" that
// turns into "/" is therefore not cleaned again.
TEST(Paths, CleanPath) {
  // Each pass continues after what it replaced: in "a///b" the first two slashes become one and
  // the third stays, giving "a//b". A result can therefore change if it is cleaned again.
  struct Case {
    std::string path, cleaned;
  } cases[] = {
      {"a\\b", "a/b"},     {"a//b", "a/b"},         {"a/./b", "a/b"},     {"a\\.\\b", "a/./b"},
      {"a///b", "a//b"},   {"a/././b", "a/./b"},    {"Viewer\\Zodu\\B5.zip", "Viewer/Zodu/B5.zip"},
      {"", ""},            {"/abs/x", "/abs/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPath(c.path), c.cleaned) << c.path;
}

// One "/" between folder and name, whether or not the folder ends with one.
TEST(Paths, JoinPath) {
  // An empty folder adds no "/", or the relative name "c" would turn into the absolute "/c".
  struct Case {
    std::string folder, name, joined;
  } cases[] = {
      {"a/b", "c", "a/b/c"}, {"a/b/", "c", "a/b/c"}, {"", "c", "c"}, {"/", "c", "/c"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(Paths, DestinationPathsOfSentFiles) {
  // For logs, a second argument equal to the file's own last component, "/y.log", adds no folder
  // level. For the other function, what precedes the named folder in the path is dropped; a path
  // without that folder is kept whole, with "\" turned into "/".
  struct Case {
    std::string got, expected;
  } cases[] = {
      {LogDestinationPath("x/y.log", "User", "ignored"), "Viewer/Logs/User/y.log"},
      {LogDestinationPath("x/y.log", "/y.log", "ignored"), "Viewer/Logs/y.log"},
      {LogDestinationPath("y.log", "User", ""), "Viewer/Logs/User/y.log"},
      {ZoduDestinationPath("/home/u/Viewer/Zodu/SaveFiles/case.draw", "ignored", "SaveFiles"),
       "Viewer/Zodu/SaveFiles/case.draw"},
      {ZoduDestinationPath("a\\b.draw", "", "S"), "Viewer/Zodu/S/a/b.draw"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Paths, FileExistsOnlyForReadableFiles) {
  TempFolder folder;
  folder.WriteFile("file.txt", "x");
  folder.MakeFolder("sub");
  EXPECT_TRUE(FileExists(folder / "file.txt"));
  EXPECT_FALSE(FileExists(""));
  // A folder does not count, even though the path exists.
  EXPECT_FALSE(FileExists(folder / "sub"));
  EXPECT_FALSE(FileExists(folder / "missing.txt"));
}

TEST(Paths, CreateDirectoryPathStopsAtTheLastSeparator) {
  TempFolder folder;
  // Whatever follows the last "/" is taken as a file name and not created, so a caller who wants
  // the last folder too must end the path with "/".
  CreateDirectoryPath(folder / "a/b/c/file.txt");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
  EXPECT_FALSE(std::filesystem::exists(folder / "a/b/c/file.txt"));

  CreateDirectoryPath(folder / "x/y/");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y"));
  CreateDirectoryPath(folder / "x/y/");  // existing folders are fine
  EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y"));

  // A file in the way stops the walk without harm.
  folder.WriteFile("f", "data");
  CreateDirectoryPath(folder / "f/g/h.txt");
  EXPECT_FALSE(std::filesystem::exists(folder / "f/g"));
  EXPECT_EQ(ReadWholeFile(folder / "f"), "data");
}

TEST(Paths, TimeTexts) {
  EXPECT_EQ(FormatTime("%Y-%m-%d %H:%M:%S", 0), "1970-01-01 00:00:00");
  EXPECT_EQ(FormatTime("%Y-%m-%d %H:%M:%S", 1700000000), "2023-11-14 22:13:20");
  // 63 characters is the longest text that comes back; one more gives an empty text.
  EXPECT_EQ(FormatTime(std::string(63, 'x'), 0), std::string(63, 'x'));
  EXPECT_EQ(FormatTime(std::string(64, 'x'), 0), "");  // never a cut-off text
  EXPECT_EQ(SystemTimeText({2024, 3, 7, 9, 5, 1}), "20240307 090501");
  // The year is not padded to four digits, unlike the other fields to two, so this text is one
  // character shorter than usual.
  EXPECT_EQ(SystemTimeText({999, 12, 31, 23, 59, 59}), "9991231 235959");
  const int64_t now = Now64();
  EXPECT_GT(now, 1700000000);
}

TEST(Paths, FileTimeText) {
  TempFolder folder;
  folder.WriteFile("stamped.txt", "x");
  // Both the access and the modification time are set to 1700000000, which is 2023-11-14 22:13:20.
  const utimbuf times{1700000000, 1700000000};
  ASSERT_EQ(::utime((folder / "stamped.txt").c_str(), &times), 0);
  EXPECT_EQ(FileTimeText(folder / "stamped.txt"), "20231114 221320");
  // The sentence is joined on as part of the name, giving the path followed by " does not exist.".
  // Failure arrives in the same string as a time would, and a folder is reported the same way.
  EXPECT_EQ(FileTimeText(folder / "missing.txt"), folder / "missing.txt does not exist.");
  EXPECT_EQ(FileTimeText(folder.Path()), folder.Path() + " does not exist.");
}

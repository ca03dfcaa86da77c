// The tools that write many files (atlasgen, vexa-make-samples) onto a disk that fills while they
// write: the earlier files stay byte for byte and the tool says one line with the reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

// Runs the program with the arguments, its standard error into `errors`; its exit status.
int RunTool(const std::vector<std::string>& arguments, const std::string& errors) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file under the folder (but the disk's filler) with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    if (relative != "filler") files[relative] = entry.is_directory() ? "<folder>" : ReadWholeFile(entry.path().string());
  }
  return files;
}

// atlasgen rewrote the atlas in place: on a full disk SliceThicknesses.xml was left empty and
// B5.zip.tiny changed, while its one line named only manifest.json; vexa-make-samples destroyed
// its earlier samples and printed a line without a reason for each of 121 files. Now each writes
// all its files before it puts any in place: a run that fails leaves the earlier run's files.
TEST(ToolOutput, ADiskThatFillsKeepsTheEarlierFilesAndOneLineSaysWhy) {
  const struct {
    const char* tool;
    std::vector<std::string> first, second;  // the arguments after the program, "%" the disk
  } cases[] = {
      {VEXA_ATLASGEN, {"%/atlas", "--slices", "6", "--structures", "40"},
       {"%/atlas", "--slices", "9", "--structures", "60"}},
      {VEXA_MAKE_SAMPLES, {"--ct-slices", "4", "--ct-size", "16", "%/samples", "%/base"},
       {"--ct-slices", "6", "--ct-size", "32", "%/samples", "%/base"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    SmallFileSystem disk(16 * 1024);
    VEXA_SKIP_UNLESS_MOUNTED(disk);
    TempFolder outside;
    const auto run = [&](const std::vector<std::string>& arguments) {
      std::vector<std::string> command{c.tool};
      for (std::string argument : arguments) {
        if (argument[0] == '%') argument = disk.Path() + argument.substr(1);
        command.push_back(argument);
      }
      return RunTool(command, outside / "errors");
    };
    ASSERT_EQ(run(c.first), 0) << ReadWholeFile(outside / "errors");
    const std::map<std::string, std::string> earlier = FilesUnder(disk.Path());
    // Room for a few of the second run's files, not for all.
    disk.Fill();
    const std::string filler = disk / "filler";
    std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - 200 * 1024);

    EXPECT_EQ(run(c.second), 1);
    const std::string said = ReadWholeFile(outside / "errors");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind(std::filesystem::path(c.tool).filename().string() + ": " + disk.Path() + "/", 0), 0u)
        << said;
    EXPECT_NE(said.find(": no space left on device\n"), std::string::npos) << said;
    EXPECT_TRUE(FilesUnder(disk.Path()) == earlier) << "the earlier files changed";
  }
}

}  // namespace

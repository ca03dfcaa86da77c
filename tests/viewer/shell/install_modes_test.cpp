// Who may change what the program makes: under any umask no other account may write it, and an
// install that a group shares is shared by every account of the group in turn.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every path below the base folder, the base folder's own files given by the test left out.
std::vector<std::string> MadeByTheProgram(const TempFolder& base, const std::vector<std::string>& given) {
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(base.Path())) {
    const std::string relative = fs::relative(entry.path(), base.Path()).string();
    bool was_given = false;
    for (const std::string& path : given) was_given = was_given || relative == path || path.rfind(relative + "/", 0) == 0;
    if (!was_given) made.push_back(relative);
  }
  return made;
}

// Under umask 000 the log and config.cfg were 0666: any account could change them. Now nothing
// the program makes is writable by others under any umask; the rest of the umask is the user's.
TEST(InstallModes, NothingTheProgramMakesIsWritableByOthersUnderAnyUmask) {
  struct Case {
    mode_t umask;
    mode_t folder, file;  // the modes a made folder and file take
  };
  for (const Case& c : {Case{000, 0755, 0664}, Case{022, 0755, 0644}, Case{077, 0700, 0600}}) {
    TempFolder base;
    base.WriteFile("Viewer/config.cfg", "1024\n768\n");
    base.MakeFolder("Viewer/Zodu");
    const mode_t before = ::umask(c.umask);
    RunProgramWithoutDisplay(base, {});
    ::umask(before);
    const std::vector<std::string> made = MadeByTheProgram(base, {"vexa", "Viewer/config.cfg", "Viewer/Zodu"});
    for (const std::string& path : {"config.cfg", "Viewer/Logs", "Viewer/Zodu/SaveFiles"})
      EXPECT_NE(std::find(made.begin(), made.end(), path), made.end()) << path << " under umask " << std::oct << c.umask;
    for (const std::string& path : made) {
      const bool folder = fs::is_directory(base / path);
      EXPECT_EQ(ModeOf(base / path), folder ? c.folder : c.file) << path << " under umask " << std::oct << c.umask;
    }
  }
}

// One account of a group, as a forked child that takes its user and group ids and runs the program
// without a display (start-up goes as far as the window: the log, the save folder, config.cfg), or
// makes a file in a folder as a save does. Exit status and standard error.
struct AccountRun {
  int status = -1;
  std::string error;
};

constexpr gid_t kSharingGroup = 47111;
constexpr uid_t kFirstAccount = 47112, kSecondAccount = 47113;

AccountRun RunAsAccount(uid_t account, const TempFolder& base, const std::vector<std::string>& argv) {
  const std::string error_file = base / ("stderr-" + std::to_string(account));
  // Everything the child needs is made before the fork: a test program may run threads, and the
  // child may only make async-signal-safe calls.
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  std::vector<char*> environment;  // this one's, without DISPLAY
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::string(*variable).rfind("DISPLAY=", 0) != 0) environment.push_back(*variable);
  environment.push_back(nullptr);
  const gid_t groups[] = {kSharingGroup};
  const pid_t child = fork();
  if (child == 0) {
    const int error = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (error < 0 || ::dup2(error, 2) < 0 || ::setgroups(1, groups) != 0 ||
        ::setresgid(kSharingGroup, kSharingGroup, kSharingGroup) != 0 || ::setresuid(account, account, account) != 0)
      _exit(120);
    ::umask(022);
    ::execve(words[0], words.data(), environment.data());
    _exit(121);
  }
  AccountRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.error = ReadWholeFile(error_file);
  fs::remove(error_file);
  return run;
}

// A base folder as an IT department shares it with a group: the base, Viewer/ and Viewer/Zodu/
// belong to the group, group-writable with the set-group-ID bit.
void ShareWithTheGroup(const TempFolder& base, mode_t mode) {
  for (const std::string& folder : {base.Path(), base / "Viewer", base / "Viewer/Zodu"}) {
    ASSERT_EQ(::chown(folder.c_str(), 0, kSharingGroup), 0) << folder;
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
  }
}

// The log of the account in the base folder's Viewer/Logs/ ("" when it wrote none).
std::string LogOfAccount(const TempFolder& base, uid_t account) {
  if (!fs::is_directory(base / "Viewer/Logs")) return "";
  std::string log;
  for (const auto& entry : fs::directory_iterator(base / "Viewer/Logs")) {
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) == 0 && status.st_uid == account) log += ReadWholeFile(entry.path());
  }
  return log;
}

// The first account of the group made Viewer/Logs/ and Viewer/Zodu/SaveFiles/ 0755 for itself; the
// second wrote no log and could not save there, and nothing said why. Now the folders the program
// makes in the group's folders are the group's to write, so both accounts log and save; and a log
// folder that cannot be written is said once on standard error, with the folder and the reason.
TEST(InstallModes, TwoAccountsOfAGroupTakeTurnsOnASharedInstall) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two accounts";
  TempFolder base;
  base.WriteFile("Viewer/config.cfg", "1024\n768\n");
  base.MakeFolder("Viewer/Zodu");
  fs::copy_file(VEXA_PROGRAM, base / "vexa");
  ASSERT_NO_FATAL_FAILURE(ShareWithTheGroup(base, 02775));

  for (const uid_t account : {kFirstAccount, kSecondAccount}) {
    const AccountRun run = RunAsAccount(account, base, {base / "vexa"});
    EXPECT_EQ(run.status, 1) << account << ": " << run.error;
    EXPECT_EQ(run.error.find("cannot write its log"), std::string::npos) << account << ": " << run.error;
    const std::string log = LogOfAccount(base, account);
    EXPECT_NE(log.find("Program Start (Width=1024, Height=768)"), std::string::npos) << account << ": " << log;
    EXPECT_NE(log.find("Created User Directory"), std::string::npos) << account << ": " << log;
    // A save: a new file in the save folder (the save writer's file, then its rename, need no more).
    const AccountRun save = RunAsAccount(
        account, base, {"/bin/sh", "-c", "echo saved > \"$0\"", base / ("Viewer/Zodu/SaveFiles/" + std::to_string(account))});
    EXPECT_EQ(save.status, 0) << account << ": " << save.error;
  }
  for (const std::string& folder : {"Viewer/Logs", "Viewer/Zodu/SaveFiles"}) {
    struct stat status {};
    ASSERT_EQ(::stat((base / folder).c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_gid, kSharingGroup) << folder;
    EXPECT_EQ(status.st_mode & 07777, 02775u) << folder << ": the group writes, others do not";
  }

  // Without the group's write permission on Viewer/ the account cannot make Viewer/Logs: said once.
  TempFolder closed;
  closed.WriteFile("Viewer/config.cfg", "1024\n768\n");
  closed.MakeFolder("Viewer/Zodu");
  fs::copy_file(VEXA_PROGRAM, closed / "vexa");
  ASSERT_NO_FATAL_FAILURE(ShareWithTheGroup(closed, 0755));
  const AccountRun run = RunAsAccount(kFirstAccount, closed, {closed / "vexa"});
  EXPECT_EQ(run.status, 1) << run.error;
  const std::string said = "Tarvello Vexa cannot write its log in " + closed / "Viewer/Logs" + ": permission denied\n";
  EXPECT_NE(run.error.find(said), std::string::npos) << run.error;
  EXPECT_EQ(run.error.find("cannot write its log"), run.error.rfind("cannot write its log")) << "once: " << run.error;
}

}  // namespace

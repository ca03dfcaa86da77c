// A second copy of the real program started on the folder of a running one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/SHA2.h"
#include "dicom_samples/SyntheticDicom.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "running_program.h"
#include "window_pixels.h"

namespace {

// Every object stored in the folder (named "<digest>.dcm"; one still arriving has a temporary
// name) with its size and digest.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".dcm") {
        const std::string bytes = ReadWholeFile(entry.path().string());
        files[entry.path().filename().string()] = std::to_string(bytes.size()) + " B " + Sha256Hex(bytes);
      }
  return files;
}

// Waits until the folder holds the count of files (or the patience ends); true when it does.
bool WaitForFiles(const std::string& folder, std::size_t count) {
  const auto deadline = Clock::now() + kPatience;
  while (FilesIn(folder).size() < count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FilesIn(folder).size() == count;
}

// The main threads' logs ("View ...") in the folder.
int MainLogs(const std::string& folder) {
  int logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    logs += entry.path().filename().string().rfind("View ", 0) == 0;
  return logs;
}

// Sends every object under the folder to the program's receiver with DCMTK's storescu.
int Send(const std::string& folder, int port) {
  return platform::RunChild({"storescu", "-aet", "MODALITY1", "-aec", "RODUVAZUVOR", "+sd", "+r", "127.0.0.1",
                             std::to_string(port), folder})
      .exit_status;
}

// A second copy on the same folder deleted objects the first had received and answered Success
// for (10 of 120), listened beside it, and at its end deleted the storage folder while the first
// still ran. Now it says so on its message box and standard error and ends with status 1 before it
// touches the folder: every received object stays and the first copy goes on receiving.
TEST(Program, ASecondCopyOnTheFolderOfARunningOneSaysSoAndLeavesItsObjects) {
  TempFolder objects;
  ASSERT_TRUE(WriteCtLikeSeries(objects / "first", "1.2.826.0.1.3680043.9.7092.1", "1.2.826.0.1.3680043.9.7092.1.1", 6, 16));
  ASSERT_TRUE(WriteCtLikeSeries(objects / "later", "1.2.826.0.1.3680043.9.7092.2", "1.2.826.0.1.3680043.9.7092.2.1", 4, 16));
  RunningProgram first("1024\n768\n", nullptr, {"--dicom-port", "0"});
  const std::string listening = "StoreSCP: Listening on 0.0.0.0:";
  ASSERT_TRUE(first.WaitForLog(listening)) << first.Log();
  const std::string log = first.Log();
  const int port = std::atoi(log.c_str() + log.find(listening) + listening.size());
  ASSERT_GT(port, 0) << log;
  const std::string scratch = first.Base() / "Scratch";
  ASSERT_EQ(Send(objects / "first", port), 0);
  ASSERT_TRUE(WaitForFiles(scratch, 6)) << FilesIn(scratch).size() << " files\n" << first.Log();
  const std::map<std::string, std::string> received = FilesIn(scratch);

  // The second copy, as a user starts it, with the display: its box waits for OK.
  const std::string said = objects / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = first.Base() / "vexa";
  char* argv[] = {program.data(), nullptr};
  pid_t second = 0;
  ASSERT_EQ(posix_spawn(&second, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Until it ends: its box is answered with Return; its own window would mean it went on.
  bool boxed = false, went_on = false;
  int status = 0;
  const auto deadline = Clock::now() + kPatience;
  while (waitpid(second, &status, WNOHANG) == 0) {
    const unsigned long box = FindViewableWindowNamed("Error");
    went_on = platform::RunChild({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(second), "--name",
                                  "^Tarvello Vexa$"})
                  .exit_status == 0;
    // Asked again while the box stands: a key sent before it took the focus is lost.
    if (box != 0) {
      boxed = true;
      const std::string id = std::to_string(box);
      platform::RunChild({"xdotool", "windowfocus", id});
      platform::RunChild({"xdotool", "key", "--window", id, "Return"});
    }
    if (went_on || Clock::now() > deadline) {
      kill(second, SIGKILL);
      waitpid(second, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(boxed) << "its message box";
  EXPECT_FALSE(went_on) << "it opened its own window";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadWholeFile(said).find("Tarvello Vexa is already running from this folder (process " +
                                     std::to_string(first.Pid()) + ")"),
            std::string::npos)
      << ReadWholeFile(said);

  EXPECT_EQ(FilesIn(scratch), received) << "every received object in place";
  EXPECT_EQ(MainLogs(first.Base() / "Viewer/Logs"), 1) << "no log of its own";
  EXPECT_EQ(first.CountInLog("Current Working Directory: "), 1u) << "nothing written into the first one's";
  ASSERT_EQ(Send(objects / "later", port), 0) << "the first copy still receives";
  EXPECT_TRUE(WaitForFiles(scratch, 10)) << FilesIn(scratch).size() << " files\n" << first.Log();
}

}  // namespace

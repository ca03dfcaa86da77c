// The release program under a 2 GB and a 1.3 GB address space, as a hospital's machine with a limit
// per process runs it, and as an ordinary user allowed 150 processes, on eight processors. The sanitizers reserve far more address space than that, so these
// cases run the release build that test.sh's release stage names in VEXA_RELEASE_PROGRAM, and are
// skipped without it. The libraries that count processors for themselves (glibc's heaps, the
// software GL driver's threads) are told eight, whatever the machine has.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_case.h"
#include "running_program.h"

namespace {
constexpr unsigned long long kAddressSpace = 2ull << 30;

// The program's command line starts through env and prlimit: the limit is set in its own process.
std::vector<std::string> UnderTheLimitOnEightProcessors(unsigned long long address_space = kAddressSpace) {
  return {"env", "LP_NUM_THREADS=8", "GLIBC_TUNABLES=glibc.malloc.arena_max=64",
          "prlimit", "--as=" + std::to_string(address_space), "--"};
}

// An account that is not root, whose processes count against a process limit (root's do not); the
// tests run as root on the build machines. Empty when there is none.
struct OrdinaryAccount {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};
OrdinaryAccount FindOrdinaryAccount() {
  if (getuid() != 0) return {"", getuid(), getgid()};  // already one
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return {};
  return {nobody->pw_name, nobody->pw_uid, nobody->pw_gid};
}

// The command line as that account, allowed `processes` processes (threads count as processes):
// prlimit sets the limit, then setpriv takes the account's identity, without root's groups.
std::vector<std::string> AsOrdinaryAccountWithProcesses(const OrdinaryAccount& account, int processes) {
  std::vector<std::string> launcher = {"env", "LP_NUM_THREADS=8", "GLIBC_TUNABLES=glibc.malloc.arena_max=64",
                                       "prlimit", "--nproc=" + std::to_string(processes), "--"};
  if (getuid() == 0)
    launcher.insert(launcher.end(), {"setpriv", "--reuid=" + std::to_string(account.uid),
                                     "--regid=" + std::to_string(account.gid), "--clear-groups", "--"});
  return launcher;
}

// The base folder given to the account, so that the program can write its logs and settings there.
void GiveFolderTo(const TempFolder& base, const OrdinaryAccount& account) {
  ASSERT_EQ(chown(base.Path().c_str(), account.uid, account.gid), 0) << base.Path();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base.Path()))
    ASSERT_EQ(lchown(entry.path().c_str(), account.uid, account.gid), 0) << entry.path();
}

// From Accept on: the scene loads, with the demo's volume or with it refused on the message box
// (its reason said there), the program runs for a quarter of a minute drawing its frames, and ends
// on Shift+Escape as always.
void AcceptAndRunAQuarterMinute(RunningProgram& program) {
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  std::this_thread::sleep_for(std::chrono::seconds(15));
  const WindowPixels shown = WaitForPixels(
      window, [](const WindowPixels& p) { return CountLitPixels(p, 0, 0, kWidth, kHeight) > 10000; });
  EXPECT_GT(CountLitPixels(shown, 0, 0, kWidth, kHeight), 10000) << program.Log();
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  ExpectEndsWithMainLoopAndGoodbye(program.Log());
}

const char* ReleaseProgram() { return std::getenv("VEXA_RELEASE_PROGRAM"); }

// The address space the process holds now, from /proc; 0 when it cannot be read.
unsigned long long AddressSpaceOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
  return 0;
}
}  // namespace

// It ended at start on eight processors: "terminate called after throwing an instance of
// 'std::system_error' what(): SizedThread: Resource temporarily unavailable". It starts, opens the
// demo patient, and ends on Shift+Escape as always.
TEST(ProgramUnderAddressLimit, StartsOnEightProcessorsOpensTheDemoAndEndsCleanly) {
  if (ReleaseProgram() == nullptr) GTEST_SKIP() << "VEXA_RELEASE_PROGRAM names no release build";
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"}, UnderTheLimitOnEightProcessors(),
                         ReleaseProgram());
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  EXPECT_NE(program.Log().find("StoreSCP: Listening on "), std::string::npos) << program.Log();
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  ExpectEndsWithMainLoopAndGoodbye(program.Log());
}

// Said at Accept, the refusal was followed 0.8 s later by an uncaught std::bad_alloc that ended the
// program before the message box was drawn. Here the limit is brought down, before Accept, to
// 125 MB above what the program holds, less than the demo's volume takes: the volume is refused
// with its reason on the message box, the atlas opens without it, and the program runs on.
TEST(ProgramUnderAddressLimit, TheDemoVolumeThatDoesNotFitIsRefusedWithTheMessageAndTheProgramRunsOn) {
  if (ReleaseProgram() == nullptr) GTEST_SKIP() << "VEXA_RELEASE_PROGRAM names no release build";
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"}, UnderTheLimitOnEightProcessors(),
                         ReleaseProgram());
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });
  const unsigned long long held = AddressSpaceOf(program.Pid());
  ASSERT_GT(held, 0u);
  // Room the demo's volume does not fit in (it fits in 140 MB), and enough for the software GL
  // driver to compile the atlas's shaders after the refusal: with 100 MB the driver itself ran out
  // in about one run of eight on a busy machine.
  constexpr unsigned long long kRoom = 125ull << 20;
  const rlimit tighter = {held + kRoom, held + kRoom};
  ASSERT_EQ(prlimit(program.Pid(), RLIMIT_AS, &tighter, nullptr), 0);

  Click(window, AgreementButtons().accept_x, AgreementButtons().y);
  EXPECT_TRUE(program.WaitForLog("MESSAGE = Unable to load selected volume: the volume does not fit in memory"))
      << program.Log();
  ASSERT_TRUE(program.WaitForLog("Scene loaded from ")) << program.Log();
  // Frames go on being drawn with the message box over the atlas.
  const WindowPixels shown = WaitForPixels(
      window, [](const WindowPixels& p) { return CountLitPixels(p, 0, 0, kWidth, kHeight) > 10000; });
  EXPECT_GT(CountLitPixels(shown, 0, 0, kWidth, kHeight), 10000);
  SaveWindowPixels(shown, "ProgramUnderAddressLimit.VolumeRefused.png");
  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  ExpectEndsWithMainLoopAndGoodbye(program.Log());
}

// Under 1.3 GB the speech library ended the program before its window: an assertion when its thread
// could not start ("fifo_init: Assertion '0' failed"), or "Error: Cannot allocate memory" and status
// 1 when its data could not be loaded. The window opens, the demo opens or its volume is refused on
// the message box, and the program runs on.
TEST(ProgramUnderAddressLimit, StartsUnderOnePointThreeGigabytesAndRunsAQuarterMinuteAfterAccept) {
  if (ReleaseProgram() == nullptr) GTEST_SKIP() << "VEXA_RELEASE_PROGRAM names no release build";
  constexpr unsigned long long kSmallAddressSpace = 1300ull << 20;
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"},
                         UnderTheLimitOnEightProcessors(kSmallAddressSpace), ReleaseProgram());
  AcceptAndRunAQuarterMinute(program);
}

// As a user allowed 150 processes the speech library's thread could not start (an assertion, status
// 134, no window), and with more processes a thread pool's refused thread ended the program at
// Accept ("pthread_create has failed"). The program starts, opens the demo and runs on.
TEST(ProgramUnderAddressLimit, RunsAsAUserAllowedOneHundredFiftyProcesses) {
  if (ReleaseProgram() == nullptr) GTEST_SKIP() << "VEXA_RELEASE_PROGRAM names no release build";
  const OrdinaryAccount account = FindOrdinaryAccount();
  if (account.uid == 0) GTEST_SKIP() << "no ordinary account (nobody) to run the program as";
  RunningProgram program(
      "1024\n768\n",
      [&](const TempFolder& base) {
        MakeChestDemoData(base);
        GiveFolderTo(base, account);
      },
      {"--dicom-port", "0"}, AsOrdinaryAccountWithProcesses(account, 150), ReleaseProgram());
  AcceptAndRunAQuarterMinute(program);
}

// The updater against update services of our own on loopback.
#include "network/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "core/ProgramSettingsFile.h"
#include "linkserver/UpdateService.h"
#include "network/UpdateInstaller.h"
#include "network/UpdateManifest.h"
#include "support/TempFolder.h"

namespace runner_test {

using linkserver::UpdateService;
using linkserver::UpdateServiceOptions;

namespace {

uint16_t ClosedPort() {
  uint16_t port = 0;
  platform::SocketHandle listener = platform::ListenLoopback(0, port);
  platform::CloseSocket(listener);
  return port;
}

struct Keys {
  Keys() { EXPECT_TRUE(GenerateUpdateKeyPair(secret, open)); }
  std::string secret, open;
};

// Two hosts, "one.test" and "two.test", each a port on 127.0.0.1.
struct UpdateRun {
  RunnerOptions Options(const std::string& key, std::map<std::string, uint16_t> ports) {
    RunnerOptions options;
    options.baseFolder = base.Path();
    options.publicKeyHex = key;
    options.socketTimeoutMs = 2000;
    options.portOf = [ports](const std::string& host) { return static_cast<int32_t>(ports.at(host)); };
    options.resolver = [](const std::string&, uint32_t& address) {
      return platform::ResolveHostIPv4("127.0.0.1", address);
    };
    return options;
  }
  UpdateRun() { base.WriteFile("Viewer/Viewer.ini", "2\none.test\ntwo.test\n"); }
  TempFolder base;
};

TEST(Runner, InstallsOnlyASignedUpdateAndTellsWhatHappened) {
  const Keys ours, theirs;
  const struct {
    const char* label;
    void (*prepare)(const TempFolder& update, const Keys& ours, const Keys& theirs);
    bool installed;
  } cases[] = {
      {"signed", [](const TempFolder& u, const Keys& k, const Keys&) { ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), k.secret)); }, true},
      {"unsigned", [](const TempFolder&, const Keys&, const Keys&) {}, false},
      {"tampered after signing",
       [](const TempFolder& u, const Keys& k, const Keys&) {
         ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), k.secret));
         u.WriteFile("tool.dat", "TOOL v2");
       },
       false},
      {"signed with another key",
       [](const TempFolder& u, const Keys&, const Keys& other) { ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), other.secret)); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder update;
    update.WriteFile("tool.dat", "tool v2");
    update.WriteFile("Data/table.bin", std::string("\0\1\2", 3));
    c.prepare(update, ours, theirs);
    UpdateService one({0, update.Path(), "", false}), two({0, update.Path(), "", false});
    ASSERT_TRUE(one.Start());
    ASSERT_TRUE(two.Start());
    UpdateRun run;
    run.base.WriteFile("Viewer/tool.dat", "tool v1");
    CThread::StopOnDestroy<Runner> runner(run.Options(ours.open, {{"one.test", one.Port()}, {"two.test", two.Port()}}));
    EXPECT_EQ(runner.RunOnce(), c.installed);
    EXPECT_TRUE(runner.done);
    EXPECT_FALSE(runner.updating);
    EXPECT_EQ(runner.newUpdates, c.installed);
    EXPECT_EQ(runner.allHostsCompleted, c.installed);
    EXPECT_EQ(ReadWholeFile(run.base / "Viewer/tool.dat"), c.installed ? "tool v2" : "tool v1");
    EXPECT_EQ(std::filesystem::exists(run.base / "Viewer/Data/table.bin"), c.installed);
    EXPECT_FALSE(std::filesystem::exists(run.base / "Viewer/update.manifest"));
    EXPECT_EQ(one.Conversations(), 1);
    EXPECT_EQ(two.Conversations(), 1);
  }
}

TEST(Runner, ADownOrStalledHostEndsAloneAndTheTextsSayNotAllCompleted) {
  const Keys keys;
  TempFolder update;
  update.WriteFile("tool.dat", "tool v2");
  ASSERT_TRUE(linkserver::SignUpdateFolder(update.Path(), keys.secret));
  UpdateService good({0, update.Path(), "", false}), stalled({0, update.Path(), "", true});
  ASSERT_TRUE(good.Start());
  ASSERT_TRUE(stalled.Start());
  const struct {
    const char* label;
    uint16_t first, second;
  } cases[] = {
      {"second host down", good.Port(), ClosedPort()},
      {"first host stalls", stalled.Port(), good.Port()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UpdateRun run;
    for (int i = 0; i < 30; ++i)
      run.base.WriteFile("Viewer/Logs/View 20260101 0000" + std::to_string(10 + i) + ".log", "log");
    CThread::StopOnDestroy<Runner> runner(run.Options(keys.open, {{"one.test", c.first}, {"two.test", c.second}}));
    EXPECT_FALSE(runner.RunOnce());
    EXPECT_TRUE(runner.done);
    EXPECT_TRUE(runner.newUpdates) << "the other host's update was installed";
    EXPECT_FALSE(runner.allHostsCompleted);
    EXPECT_EQ(ReadWholeFile(run.base / "Viewer/tool.dat"), "tool v2");
    EXPECT_EQ(RelativePathsUnder(run.base / "Viewer/Logs").size(), 30u) << "not pruned after a failed host";
  }
}

TEST(Runner, PrunesTo25LogsAndUploadsLogsOnlyWhenAskedWithoutCrashReports) {
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload on" : "upload off (the default)");
    TempFolder received;
    UpdateService one({0, "", received.Path(), false}), two({0, "", received.Path(), false});
    ASSERT_TRUE(one.Start());
    ASSERT_TRUE(two.Start());
    UpdateRun run;
    for (int i = 0; i < 30; ++i)
      run.base.WriteFile("Viewer/Logs/View 20260101 0000" + std::to_string(10 + i) + ".log", "log");
    run.base.WriteFile("Viewer/Logs/View 20260101 000010.log.20260101.dmp", "crash");
    RunnerOptions options = run.Options("", {{"one.test", one.Port()}, {"two.test", two.Port()}});
    options.uploadLogs = upload;
    EXPECT_FALSE(Runner::DefaultRunnerOptions().uploadLogs);
    CThread::StopOnDestroy<Runner> runner(options);
    EXPECT_TRUE(runner.RunOnce());
    EXPECT_FALSE(runner.newUpdates) << "nothing was offered";
    const std::set<std::string> logs = RelativePathsUnder(run.base / "Viewer/Logs");
    EXPECT_EQ(logs.size(), 25u);
    EXPECT_EQ(logs.count("View 20260101 000014.log"), 0u) << "the oldest go";
    EXPECT_EQ(logs.count("View 20260101 000039.log"), 1u);
    const std::set<std::string> sent = RelativePathsUnder(received.Path());
    bool anyCrash = false;
    for (const std::string& path : sent) anyCrash = anyCrash || path.find(".dmp") != std::string::npos;
    EXPECT_FALSE(anyCrash);
    EXPECT_EQ(sent.empty(), !upload);
  }
}

TEST(Runner, NoHostFileOrACountOutOfRangeEndsTheRunEarly) {
  for (const char* hosts : {"", "0\nx\n", "26\nx\n", "many\n"}) {
    SCOPED_TRACE(hosts);
    TempFolder base;
    if (*hosts != '\0') base.WriteFile("Viewer/Viewer.ini", hosts);
    RunnerOptions options;
    options.baseFolder = base.Path();
    CThread::StopOnDestroy<Runner> runner(options);
    EXPECT_FALSE(runner.RunOnce());
    EXPECT_FALSE(runner.done);
    EXPECT_FALSE(runner.updating);
    EXPECT_FALSE(runner.newUpdates);
  }
}

}  // namespace

namespace {

// The update key lived only in the program's built-in defaults (empty), so the running program
// could never install an update. Now the key is read from the settings file, and the runner the
// program makes with it installs a signed update and refuses an unsigned, foreign or older one.
TEST(Runner, TheProgramsRunnerTakesTheUpdateKeyFromTheSettingsFile) {
  const Keys ours, theirs;
  // how the update is signed, the installed version -> installed
  const struct {
    const char* label;
    const Keys* signer;  // nullptr: unsigned
    int64_t version;
    const char* installed_version;  // nullptr: none recorded
    bool installed;
  } cases[] = {
      {"signed, first update", &ours, 1, nullptr, true},
      {"signed, newer", &ours, 4, "3", true},
      {"signed, same version again", &ours, 3, "3", false},
      {"signed, older", &ours, 2, "3", false},
      {"unsigned", nullptr, 5, nullptr, false},
      {"signed with another key", &theirs, 5, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder update;
    update.WriteFile("tool.dat", "tool v2");
    if (c.signer != nullptr)
      ASSERT_TRUE(linkserver::SignUpdateFolder(update.Path(), c.signer->secret, c.version));
    UpdateService one({0, update.Path(), "", false}), two({0, update.Path(), "", false});
    ASSERT_TRUE(one.Start());
    ASSERT_TRUE(two.Start());
    UpdateRun run;
    run.base.WriteFile("Viewer/tool.dat", "tool v1");
    if (c.installed_version != nullptr)
      run.base.WriteFile("Viewer/update.version", c.installed_version);
    run.base.WriteFile("Viewer/settings.cfg",
                       "# the update key\nUpdatePublicKey = " + ours.open + "\n");
    LoadProgramSettings(run.base / "Viewer/settings.cfg");
    RunnerOptions options = Runner::DefaultRunnerOptions();
    ResetProgramSettings();
    EXPECT_EQ(options.publicKeyHex, ours.open);
    const RunnerOptions network =
        run.Options("", {{"one.test", one.Port()}, {"two.test", two.Port()}});
    options.baseFolder = network.baseFolder;
    options.portOf = network.portOf;
    options.resolver = network.resolver;
    CThread::StopOnDestroy<Runner> runner(options);
    runner.RunOnce();
    EXPECT_EQ(runner.newUpdates, c.installed);
    EXPECT_EQ(ReadWholeFile(run.base / "Viewer/tool.dat"), c.installed ? "tool v2" : "tool v1");
    if (c.installed) EXPECT_EQ(InstalledUpdateVersion(run.base.Path()), c.version);
    EXPECT_EQ(runner.allHostsCompleted, c.installed || c.installed_version != nullptr)
        << "an update the program already has ends no conversation";
  }
}

}  // namespace

}  // namespace runner_test

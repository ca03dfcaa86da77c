// The updater against update services of our own on loopback.
#include "network/Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <atomic>

#include "core/ProgramSettingsFile.h"
#include "core/SHA2.h"
#include "linkserver/UpdateService.h"
#include "network/ServerConversation.h"
#include "network/UpdateDownload.h"
#include "network/UpdateInstaller.h"
#include "network/UpdateManifest.h"
#include "link_wait.h"
#include "logged_lines.h"
#include "scripted_service.h"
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
    const char* logged;  // by each host's conversation
  } cases[] = {
      {"signed", [](const TempFolder& u, const Keys& k, const Keys&) { ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), k.secret)); }, true,
       "Update: installed 2 files of version 1"},
      {"unsigned", [](const TempFolder&, const Keys&, const Keys&) {}, false, "Update refused: the update has no manifest"},
      {"tampered after signing",
       [](const TempFolder& u, const Keys& k, const Keys&) {
         ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), k.secret));
         u.WriteFile("tool.dat", "TOOL v2");
       },
       false, "Update refused: a listed file is missing or altered: Download/tool.dat"},
      // A refusal for the key said nothing in the updater's log but the refused file.
      {"signed with another key",
       [](const TempFolder& u, const Keys&, const Keys& other) { ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), other.secret)); },
       false, "Update refused: the manifest's signature does not match the update key"},
      {"a file added after signing",
       [](const TempFolder& u, const Keys& k, const Keys&) {
         ASSERT_TRUE(linkserver::SignUpdateFolder(u.Path(), k.secret));
         u.WriteFile("added.dat", "not signed");
       },
       true, "Update: installed 2 files of version 1"},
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
    const LoggedLines log;
    EXPECT_EQ(runner.RunOnce(), c.installed);
    EXPECT_TRUE(log.Has(c.logged)) << log.Text();
    EXPECT_TRUE(runner.done);
    EXPECT_FALSE(runner.updating);
    EXPECT_EQ(runner.newUpdates, c.installed);
    EXPECT_EQ(runner.allHostsCompleted, c.installed);
    EXPECT_EQ(ReadWholeFile(run.base / "Viewer/tool.dat"), c.installed ? "tool v2" : "tool v1");
    EXPECT_EQ(std::filesystem::exists(run.base / "Viewer/Data/table.bin"), c.installed);
    EXPECT_FALSE(std::filesystem::exists(run.base / "Viewer/update.manifest"));
    EXPECT_FALSE(std::filesystem::exists(run.base / "Viewer/added.dat")) << "only what the manifest lists";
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

// What the hostile conversation has put under the base folder, looked at whenever the updater has
// just sent something (it then waits for the service): the most bytes and entries seen at once.
struct DiskUse {
  explicit DiskUse(std::string folder) : folder(std::move(folder)) {}
  void Observe() {
    uint64_t bytes = 0, entries = 0;
    std::error_code error;  // the quarantine may vanish while it is walked
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      ++entries;
      if (it->is_regular_file(error)) bytes += it->file_size(error);
    }
    maxBytes = std::max<uint64_t>(maxBytes, bytes);
    maxEntries = std::max<uint64_t>(maxEntries, entries);
  }
  const std::string folder;
  std::atomic<uint64_t> maxBytes{0}, maxEntries{0};
};

// One side of a hostile update conversation. Every read of the updater's packets is followed by a
// look at the disk.
struct Hostile {
  ScriptedPeer& peer;
  DiskUse& disk;

  std::string Read() {
    const std::string packet = peer.Read();
    disk.Observe();
    return packet;
  }
  bool Asked(const char* request) { return Read() == std::string(request) + '\0'; }
  bool Count(const char* request, const std::string& count) {
    return Asked(request) && peer.Send(conversation::kCountAnswerHead + count);
  }
  // A file exchange with the fold: name, size text, a fold of zeros; after "Yes", a content
  // packet of the announced size carrying `sent` bytes. True when the updater went on.
  bool Offer(const std::string& name, const std::string& size, uint64_t sent) {
    if (!peer.Send(name) || !peer.Send(size) || !peer.Send(std::string(64, '\0'))) return false;
    const std::string answer = Read();
    if (answer != "Yes") return answer == "No";
    return peer.SendAnnounced(static_cast<uint32_t>(std::stoull(size)), sent) &&
           Read().rfind("Got It In ", 0) == 0;
  }
  bool OfferText(const std::string& name, const std::string& content) {
    if (!peer.Send(name) || !peer.Send(std::to_string(content.size())) || !peer.Send(std::string(64, '\0')))
      return false;
    const std::string answer = Read();
    if (answer != "Yes") return answer == "No";
    return peer.Send(content) && Read().rfind("Got It In ", 0) == 0;
  }
  bool Folder(const std::vector<std::string>& folders, const std::string& files) {
    if (!peer.Send(std::to_string(folders.size()))) return false;
    for (const std::string& name : folders)
      if (!peer.Send(name)) return false;
    return peer.Send(files);
  }
};

constexpr uint64_t kModuleBytes = 4u << 20;
const std::string kModuleSize = std::to_string(kModuleBytes);

std::string UnsignedManifest() {
  return "signature " + std::string(128, '0') + "\nversion 9\n" + Sha256Hex("x") + " " + kModuleSize +
         " Download/mod0.bin\n";
}

// An update service that sent four unsigned modules of 300 MB and no manifest had 1.2 GB written into
// the quarantine before its update was refused, every run; folders it named were all made. Now the
// manifest must come first and is checked before anything else is taken: what such a service can
// put on disk is one manifest, and the signed update of the next host is still installed.
TEST(Runner, AServiceWithoutTheKeyPutsNoMoreThanAManifestOnDisk) {
  const Keys ours;
  const std::string signedManifest =
      SignedManifestText(ManifestBody(1, {{Sha256Hex("tool v2"), 7, "Download/tool.dat"}}), ours.secret);
  // how the first host lies -> (the updater refuses it; the second host's update is installed)
  const struct {
    const char* label;
    std::function<void(Hostile&)> lie;
  } cases[] = {
      {"four unsigned modules, no manifest",
       [](Hostile& h) {
         if (!h.Count(conversation::kGetFilesRequest, "0") || !h.Count(conversation::kGetModulesRequest, "4")) return;
         for (int i = 0; i < 4; ++i)
           if (!h.Offer("Download/mod" + std::to_string(i) + ".bin", kModuleSize, kModuleBytes)) return;
       }},
      {"an unsigned manifest, then the modules",
       [](Hostile& h) {
         if (!h.Count(conversation::kGetFilesRequest, "0") || !h.Count(conversation::kGetModulesRequest, "3") ||
             !h.OfferText(kUpdateManifestPath, UnsignedManifest()))
           return;
         for (int i = 0; i < 2; ++i)
           if (!h.Offer("Download/mod" + std::to_string(i) + ".bin", kModuleSize, kModuleBytes)) return;
       }},
      {"a manifest announced at 2 GiB",
       [](Hostile& h) {
         if (h.Count(conversation::kGetFilesRequest, "1") && h.Folder({}, "1"))
           h.Offer(kUpdateManifestPath, "2147483647", kModuleBytes);
       }},
      {"a thousand folders, then a module",
       [](Hostile& h) {
         std::vector<std::string> names;
         for (int i = 0; i < 1000; ++i) names.push_back("Download/f" + std::to_string(i));
         if (h.Count(conversation::kGetFilesRequest, "1") && h.Folder(names, "1"))
           h.Offer("Download/f0/mod.bin", kModuleSize, kModuleBytes);
       }},
      {"folders named with ..",
       [](Hostile& h) {
         if (h.Count(conversation::kGetFilesRequest, "1") && h.Folder({"Download/ok", "../escape", "Download/../../x"}, "1"))
           h.Offer("../escape/mod.bin", kModuleSize, kModuleBytes);
       }},
      {"a signed manifest, an unlisted file, a listed file announced larger",
       [&signedManifest](Hostile& h) {
         if (h.Count(conversation::kGetFilesRequest, "1") && h.Folder({}, "3") &&
             h.OfferText(kUpdateManifestPath, signedManifest) && h.Offer("Download/extra.bin", kModuleSize, kModuleBytes))
           h.Offer("Download/tool.dat", kModuleSize, kModuleBytes);
       }},
      {"a huge file count, then a stall",
       [](Hostile& h) {
         if (h.Count(conversation::kGetFilesRequest, "1")) h.Folder({}, "2147483647");
       }},
  };
  TempFolder update;
  update.WriteFile("tool.dat", "tool v2");
  ASSERT_TRUE(linkserver::SignUpdateFolder(update.Path(), ours.secret));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UpdateRun run;
    run.base.WriteFile("Viewer/tool.dat", "tool v1");
    DiskUse disk(run.base.Path());
    disk.Observe();
    const uint64_t entriesBefore = disk.maxEntries;
    auto hostile = std::make_unique<ScriptedService>([&](ScriptedPeer& peer, int) {
      Hostile h{peer, disk};
      if (h.Read().rfind(conversation::kLogInRequest, 0) == 0 && h.peer.Send(conversation::kWelcomeAnswer)) c.lie(h);
    });
    UpdateService honest({0, update.Path(), "", false});
    ASSERT_TRUE(honest.Start());
    CThread::StopOnDestroy<Runner> runner(run.Options(ours.open, {{"one.test", hostile->Port()}, {"two.test", honest.Port()}}));
    EXPECT_FALSE(runner.RunOnce()) << "the lying host did not complete";
    EXPECT_TRUE(runner.newUpdates);
    EXPECT_EQ(ReadWholeFile(run.base / "Viewer/tool.dat"), "tool v2") << "the signed update is still installed";
    hostile.reset();
    EXPECT_LE(disk.maxBytes, static_cast<uint64_t>(UpdateDownload::kMaxManifestBytes));
    EXPECT_LE(disk.maxEntries, entriesBefore + 3) << "the quarantine, its Download folder and the manifest at most";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.base.Path()).parent_path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(run.base / "Viewer/extra.bin"));
  }
}

// The log upload's replies as a lying service gives them: each ends that host's conversation within
// the socket time-out, holds no more memory than what arrived, and the next host gets the logs.
TEST(Runner, TheLogUploadsRepliesEndOnlyTheirHost) {
  // the reply that lies -> the first host fails, the second receives the logs
  const struct {
    const char* label;
    std::function<void(ScriptedPeer&)> reply;  // after the updater's file offer (name, size, fold)
    bool toSendingLogs;                        // the lie answers "Sending Logs" itself
  } cases[] = {
      {"4 GiB announced for the ready answer", [](ScriptedPeer& p) { p.SendAnnounced(0xFFFFFFFFu, 0); }, true},
      {"2 GiB announced for the fold answer", [](ScriptedPeer& p) { p.SendAnnounced(0x7FFFFFFFu, 1 << 16); }, false},
      {"a receipt cut short, then a stall",
       [](ScriptedPeer& p) {
         if (p.Send("Yes") && !p.Read().empty()) p.SendAnnounced(100, 10);
       },
       false},
      {"the file refused", [](ScriptedPeer& p) {
         if (p.Send("Yes") && !p.Read().empty()) p.Send("SAVE FILE FAILED");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedService hostile([&](ScriptedPeer& peer, int) {
      if (peer.Read().rfind(conversation::kLogInRequest, 0) != 0 || !peer.Send(conversation::kWelcomeAnswer) ||
          peer.Read().rfind(conversation::kSendingLogsRequest, 0) != 0)
        return;
      if (c.toSendingLogs) return c.reply(peer);
      // The log folder's packets: no folders, one file, its name, size and fold.
      if (!peer.Send("Ready")) return;
      for (int i = 0; i < 5; ++i)
        if (peer.Read().empty()) return;
      c.reply(peer);
    });
    TempFolder received;
    UpdateService honest({0, "", received.Path(), false});
    ASSERT_TRUE(honest.Start());
    UpdateRun run;
    run.base.WriteFile("Viewer/Logs/View 20260101 000010.log", "the log");
    RunnerOptions options = run.Options("", {{"one.test", hostile.Port()}, {"two.test", honest.Port()}});
    options.uploadLogs = true;
    CThread::StopOnDestroy<Runner> runner(options);
    EXPECT_FALSE(runner.RunOnce());
    EXPECT_TRUE(runner.done);
    EXPECT_EQ(RelativePathsUnder(received.Path()).size(), 4u) << "Viewer, Logs, the address, the log";
  }
}

// Without an update key nothing could be installed, yet every folder and module was downloaded
// into the quarantine. Now nothing is asked for; the log upload and the good-bye still happen.
TEST(Runner, WithoutAnUpdateKeyNothingIsAskedFor) {
  for (const char* key : {"", "not a key"}) {
    SCOPED_TRACE(key);
    std::vector<std::string> requests;
    std::mutex lock;
    // Answers every request; four modules are on offer to whoever asks.
    ScriptedService service([&](ScriptedPeer& peer, int) {
      for (std::string request; !(request = peer.Read()).empty();) {
        request.pop_back();  // the terminating zero
        {
          std::lock_guard<std::mutex> guard(lock);
          requests.push_back(request);
        }
        if (request == conversation::kUpdaterGoodbye) return;
        peer.Send(request.rfind(conversation::kLogInRequest, 0) == 0
                      ? std::string(conversation::kWelcomeAnswer)
                      : conversation::kCountAnswerHead + std::string("4"));
      }
    });
    UpdateRun run;
    run.base.WriteFile("Viewer/Viewer.ini", "1\none.test\n");
    CThread::StopOnDestroy<Runner> runner(run.Options(key, {{"one.test", service.Port()}}));
    EXPECT_TRUE(runner.RunOnce());
    // The good-bye is the last request, and nothing answers it.
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(lock);
      return !requests.empty() && requests.back() == conversation::kUpdaterGoodbye;
    }));
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind(conversation::kLogInRequest, 0), 0u);
    EXPECT_EQ(requests[1], conversation::kUpdaterGoodbye);
    EXPECT_EQ(RelativePathsUnder(run.base.Path()), (std::set<std::string>{"Viewer", "Viewer/Viewer.ini"}));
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

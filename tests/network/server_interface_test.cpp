// The server link facade: the host list table, the status and request-list texts, fan-out to a
// host that is up, one that is down and one that stalls (connect, keep-alive, text, file,
// draw-file list and update), the reply that arrives last staying, the panel's texts, and 100
// resets that leave the process's thread and open-file counts as they were.
#include "network/ServerInterface.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core/Log.h"
#include "core/Paths.h"
#include "held_relay.h"
#include "link_wait.h"
#include "linkserver/LinkServer.h"
#include "linkserver/UpdateService.h"
#include "network/NetworkPanelText.h"
#include "network/ViewerHostList.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace server_interface_test {

using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using Kind = linkserver::Misbehaviour::Kind;

namespace {

int32_t ThreadCount() {
  int32_t count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

std::string LogText(const std::string& path) { return ReadWholeFile(path); }

ServerInterfaceOptions OptionsFor(const std::string& base, std::map<std::string, uint16_t> ports) {
  ServerInterfaceOptions options;
  options.baseFolder = base;
  options.settings = QuickLinkSettings();
  options.seamsFor = [ports](const std::string& host) { return LoopbackSeams(ports.at(host)); };
  options.runnerOptions.baseFolder = base;
  options.runnerOptions.socketTimeoutMs = 1000;
  options.runnerOptions.resolver = LoopbackResolver();
  options.runnerOptions.portOf = [ports](const std::string& host) {
    return static_cast<int32_t>(ports.at(host));
  };
  options.shouldUpdate = [] { return true; };
  return options;
}

TEST(ViewerHostList, TheCountAndEachLineAreCheckedForTheLinkAndTheUpdaterAlike) {
  const std::string long_host(300, 'h');
  const struct {
    const char* label;
    const char* content;  // nullptr: no file
    ViewerHostList::Status status;
    int32_t count;
    std::vector<std::string> hosts;
    const char* facadeLog;  // the facade's line, "" for none
    bool runner;
  } cases[] = {
      {"no file",
       nullptr,
       ViewerHostList::Status::kMissing,
       0,
       {},
       "Viewer.ini does not exist",
       false},
      {"0 hosts", "0\n", ViewerHostList::Status::kBadCount, 0, {}, "Bogus ZorvaneCount (0)", false},
      {"26 hosts",
       "26\n",
       ViewerHostList::Status::kBadCount,
       26,
       {},
       "Bogus ZorvaneCount (26)",
       false},
      {"a word",
       "many\none\n",
       ViewerHostList::Status::kBadCount,
       0,
       {},
       "Bogus ZorvaneCount (0)",
       false},
      {"3 hosts, 2 lines",
       "3 hosts follow\na.test\n b.test \n",
       ViewerHostList::Status::kShort,
       3,
       {"a.test", "b.test"},
       "Couldn't load Zorvane host (2)",
       false},
      {"3 hosts",
       "3\na.test\n\nc.test\nignored\n",
       ViewerHostList::Status::kComplete,
       3,
       {"a.test", "", "c.test"},
       "",
       true},
      {"a 300-character host",
       nullptr,
       ViewerHostList::Status::kComplete,
       2,
       {"b.test"},
       "Zorvane host (0) is longer than 255 characters; skipped",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base;
    if (c.content != nullptr) base.WriteFile("Viewer/Viewer.ini", c.content);
    if (std::string(c.label) == "a 300-character host")
      base.WriteFile("Viewer/Viewer.ini", "2\n" + long_host + "\nb.test\n");
    const ViewerHostList list = ReadViewerHostList(ViewerHostListPath(base.Path()));
    EXPECT_EQ(list.status, c.status);
    EXPECT_EQ(list.count, c.count);
    EXPECT_EQ(list.hosts, c.hosts);

    // The facade makes a client per host read, and the updater only for a whole list.
    OpenThreadLog("Test", "Viewer/");
    std::map<std::string, uint16_t> ports;
    for (const std::string& host : c.hosts) ports[host] = ClosedLoopbackPort();
    const ServerInterface server(OptionsFor(base.Path(), ports));
    EXPECT_EQ(server.ClientCount(), static_cast<int32_t>(c.hosts.size()));
    EXPECT_EQ(server.UpdateRunner() != nullptr, c.runner);
    if (*c.facadeLog != '\0')
      EXPECT_NE(LogText(CurrentLogFilePath()).find(c.facadeLog), std::string::npos);
  }
}

TEST(ServerInterface, WithoutHostsEveryAnswerIsEmptyAndTransfersFailAfterOneTurn) {
  TempFolder base;
  ServerInterface server(OptionsFor(base.Path(), {}));
  EXPECT_FALSE(server.ConnectAll());
  EXPECT_FALSE(server.IsConnected());
  EXPECT_FALSE(server.SendFile("nothing"));
  EXPECT_FALSE(server.GetFile("nothing"));
  EXPECT_EQ(server.GetStatusText(), "");
  EXPECT_EQ(server.GetRequestListText(), "");
  server.PerformUpdate();  // no updater: nothing starts
  EXPECT_EQ(LinkStateText(&server), "Status: NOT CONNECTED");
  EXPECT_EQ(LinkStateText(nullptr), "Status: NOT CONNECTED");
}

TEST(ServerInterface, StatusAndRequestListTexts) {
  TempFolder base;
  base.WriteFile("Viewer/Viewer.ini", "1\ndown\n");
  const uint16_t port = ClosedLoopbackPort();
  ServerInterface server(OptionsFor(base.Path(), {{"down", port}}));
  server.ConnectAll();
  ASSERT_TRUE(WaitUntil([&] { return server.Client(0).NextIndex() == 1; }));
  EXPECT_EQ(server.GetStatusText(), "1) down (:" + std::to_string(port) + ") - Not Connected \n");
  // The (empty) position of the queue length, the connect, then four positions below 0.
  EXPECT_EQ(server.GetRequestListText(), "\n\t0) Type: 0 Past: 1 Current: 0 Success: 0\n\n\n\n\n");
}

struct ThreeHosts {
  ThreeHosts() {
    served.WriteFile("Texts/7.txt", "<page of 7>");
    served.WriteFile("Files/plan.zodu", "plan bytes");
    served.WriteFile("DrawFiles/plan.zodu", "drawn");
    LinkServerOptions up_options;
    up_options.folder = served.Path();
    up_options.uploadsFolder = uploads.Path();
    up = std::make_unique<LinkServer>(up_options);
    LinkServerOptions stalled_options;
    stalled_options.misbehaviour.kind = Kind::kStall;
    stalled = std::make_unique<LinkServer>(stalled_options);
    EXPECT_TRUE(up->Start());
    EXPECT_TRUE(stalled->Start());
    base.WriteFile("Viewer/Viewer.ini", "3\nup\ndown\nstalled\n");
    ports = {{"up", up->Port()}, {"down", ClosedLoopbackPort()}, {"stalled", stalled->Port()}};
  }
  TempFolder served, uploads, base;
  std::unique_ptr<LinkServer> up, stalled;
  std::map<std::string, uint16_t> ports;
};

TEST(ServerInterface, RequestsFanOutToEveryHostAndOneSuccessIsEnough) {
  ThreeHosts hosts;
  ScopedBaseFolder in_base(hosts.base.Path());
  ServerInterface server(OptionsFor(hosts.base.Path(), hosts.ports));
  ASSERT_EQ(server.ClientCount(), 3);
  server.ConnectAll();
  ASSERT_TRUE(WaitUntil([&] { return server.IsConnected(); }));
  EXPECT_EQ(LinkStateText(&server), "Status: CONNECTED");
  EXPECT_EQ(server.GetStatusText().substr(0, server.GetStatusText().find('\n')),
            "1) up (Vexa demo link server:" + std::to_string(hosts.ports["up"]) +
                ") - Connected and Encrypted");

  server.KeepAliveAll();
  ASSERT_TRUE(WaitUntil([&] { return server.AnyRequestSucceeded(); }));

  std::string page;
  server.GetText(7, &page);
  ASSERT_TRUE(WaitUntil([&] { return server.AnyRequestSucceeded(); }));
  {
    ScopedLock guard(ReplyLock());
    EXPECT_EQ(page, "<page of 7>");
  }

  // The transfers wait only for the connected host: the one down and the one stalling (its link
  // never came up) do not hold them.
  EXPECT_TRUE(server.GetFile("plan.zodu"));
  EXPECT_EQ(ReadWholeFile(hosts.base / "plan.zodu"), "plan bytes");
  hosts.base.WriteFile("mine.zodu", "my drawing");
  EXPECT_TRUE(server.SendFile(hosts.base / "mine.zodu"));
  EXPECT_EQ(ReadWholeFile(hosts.uploads / "mine.zodu"), "my drawing");
  EXPECT_FALSE(server.GetFile("unknown.zodu"));

  std::string list;
  server.GetDrawFileList(&list);
  ASSERT_TRUE(WaitUntil([&] { return server.AnyRequestSucceeded(); }));
  ScopedLock guard(ReplyLock());
  EXPECT_EQ(list, "1\\plan\\");
}

// host whose answer comes last -> the text left in the destination
TEST(ServerInterface, OfSeveralHostsTheReplyThatArrivesLastStays) {
  // The first reply of a fan-out claimed the destination and a later host's reply was dropped;
  // now every reply is stored as it arrives. The relay before the second host holds its answer
  // until the first host's is in.
  TempFolder first_pages, second_pages, base;
  first_pages.WriteFile("Texts/7.txt", "first host");
  second_pages.WriteFile("Texts/7.txt", "second host");
  LinkServerOptions first_options, second_options;
  first_options.folder = first_pages.Path();
  second_options.folder = second_pages.Path();
  LinkServer first(first_options), second(second_options);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  HeldRelay before_second(second.Port());
  base.WriteFile("Viewer/Viewer.ini", "2\nfirst\nsecond\n");
  ScopedBaseFolder in_base(base.Path());
  ServerInterfaceOptions options =
      OptionsFor(base.Path(), {{"first", first.Port()}, {"second", before_second.Port()}});
  options.settings.socketTimeoutMs = 20000;  // the held answer is not given up while it waits
  ServerInterface server(options);
  ASSERT_EQ(server.ClientCount(), 2);
  server.ConnectAll();
  ASSERT_TRUE(WaitUntil(
      [&] { return server.Client(0).Status().connected && server.Client(1).Status().connected; }));

  std::string page;
  const auto page_now = [&] {
    ScopedLock guard(ReplyLock());
    return page;
  };
  before_second.Hold();
  server.GetText(7, &page);
  ASSERT_TRUE(WaitUntil([&] { return page_now() == "first host"; }));
  EXPECT_FALSE(server.AllRequestsDone()) << "the second host's answer is held";
  before_second.Open();
  ASSERT_TRUE(WaitUntil([&] { return server.AllRequestsDone(); }));
  EXPECT_EQ(page_now(), "second host");
}

TEST(ServerInterface, AnUpdateRunsOnceAtATimeAndThePanelTellsItsEnd) {
  ThreeHosts hosts;
  TempFolder update, logs;
  linkserver::UpdateServiceOptions service_options;
  service_options.updateFolder = update.Path();
  service_options.logsFolder = logs.Path();
  linkserver::UpdateService service(service_options);
  ASSERT_TRUE(service.Start());
  hosts.ports["up"] = service.Port();  // the updater talks to the update service there
  ServerInterface server(OptionsFor(hosts.base.Path(), hosts.ports));
  ASSERT_NE(server.UpdateRunner(), nullptr);
  EXPECT_EQ(UpdaterStateText(server.UpdateRunner(), "before"), "before");
  server.PerformUpdate();
  server.PerformUpdate();  // still running (or just ended): no second run at once
  ASSERT_TRUE(WaitUntil([&] { return server.UpdateRunner()->done.load(); }));
  EXPECT_EQ(service.Conversations(), 1);
  // The host that is down and the one stalling did not complete: not "Update Completed".
  EXPECT_EQ(UpdaterStateText(server.UpdateRunner(), "before"), "Update Incomplete");
}

TEST(ServerInterface, ThePanelDetailListsAtlasDatesInOrderThenTheLinkAndTheCounts) {
  TempFolder base, atlas;
  atlas.WriteFile("B7.zip.tiny", "7");
  atlas.WriteFile("B5.zip.tiny", "5");
  ServerInterface server(OptionsFor(base.Path(), {}));
  const std::string expected =
      "5 Last Update: " + FileTimeText(atlas / "B5.zip.tiny") + "\n" +
      "7 Last Update: " + FileTimeText(atlas / "B7.zip.tiny") + "\n" +
      "Local Address:  ()\nDICOM Receiver: port 11112\nServers: 0\n\n\nSemaphores: " +
      std::to_string(LiveSemaphoreCount()) +
      "\nCritical Sections: " + std::to_string(LiveLockCount()) + "\n";
  EXPECT_EQ(NetworkDetailText(server, atlas.Path(), 11112), expected);
  const std::string silent = NetworkDetailText(server, atlas.Path(), -1);
  EXPECT_NE(silent.find("\nDICOM Receiver: not listening\n"), std::string::npos) << silent;
}

// Every quit logged "WSAECONNRESET" and "WSAENOTCONN" failures: the stop shut the link's socket
// down before its goodbye, and a host never connected was shut down too. Now the idle link closes
// with its goodbye, the one whose keep-alive the stop cuts short is logged as closed at quit, and
// the quit logs no failure.
TEST(ServerInterface, AQuitClosesEachLinkWithoutAFailureLine) {
  ThreeHosts hosts;
  ScopedBaseFolder in_base(hosts.base.Path());
  auto* server = new ServerInterface(OptionsFor(hosts.base.Path(), hosts.ports));
  server->ConnectAll();
  ASSERT_TRUE(WaitUntil([&] { return server->IsConnected(); }));
  ASSERT_TRUE(WaitUntil([&] { return server->Client(0).NextIndex() == 1; })) << "up is idle";
  ASSERT_TRUE(WaitUntil([&] { return server->Client(1).NextIndex() == 1; })) << "down has failed";
  ASSERT_TRUE(hosts.stalled->WaitForRequests(1, std::chrono::seconds(20)))
      << "the keep-alive in flight";
  std::thread quitting([&] {
    OpenThreadLog("Quit", "Viewer/");
    delete server;
  });
  quitting.join();

  std::string quit_lines;
  for (const auto& file : std::filesystem::directory_iterator(hosts.base / "Viewer/Logs"))
    quit_lines += LogText(file.path().string());
  EXPECT_NE(quit_lines.find("up|1|1|  Successfully Disconnected."), std::string::npos)
      << quit_lines;
  // (Its prefix was made before the connect succeeded. The packet layer below still logs the read
  // that the stop cut short, "READ ERROR 0".)
  EXPECT_NE(quit_lines.find("stalled|0|0|  Link closed at quit."), std::string::npos) << quit_lines;
  for (const char* failure : {"WSAENOTCONN", "WSAECONNRESET", "WSAENOTSOCK", "WSAEINTR",
                              "Shutdown Failed", "WRITE ERROR", "Failed reading for KeepAlive"})
    EXPECT_EQ(quit_lines.find(failure), std::string::npos) << failure << " in\n" << quit_lines;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<std::string> received = hosts.up->Received();
    return !received.empty() && received.back() == "Goodbye.";
  })) << "the up host hears the goodbye";
}

TEST(ServerInterface, AHundredResetsLeaveThreadsAndOpenFilesAsTheyWere) {
  TempFolder no_hosts;
  ScopedBaseFolder in_base(no_hosts.Path());  // the client threads' logs land there
  const int32_t threads_before = ThreadCount();
  const int32_t files_before = platform::OpenFileCount();
  {
    ThreeHosts hosts;
    ServerInterface* server = nullptr;
    for (int cycle = 0; cycle < 100; ++cycle) {
      ResetServerLink(server, OptionsFor(hosts.base.Path(), hosts.ports));
      ASSERT_EQ(server->ClientCount(), 3);
      if (cycle % 10 == 0) ASSERT_TRUE(WaitUntil([&] { return server->IsConnected(); }));
    }
    ResetServerLink(server, OptionsFor(no_hosts.Path(), {}));
    server->DisconnectAll();
    delete server;
  }  // the servers stop and join their connections here
  EXPECT_EQ(ThreadCount(), threads_before);
  EXPECT_EQ(platform::OpenFileCount(), files_before);
}

}  // namespace

namespace {

// A client thread inside a host name look-up, which nothing can wake, held the facade's deletion
// (and so Reset and the program's exit) until the look-up returned. Now deletion returns within
// the stop time-out, the thread is logged and left behind, and a stopping client starts no look-up.
TEST(ServerInterface, DeletionDoesNotWaitForALookUpAndAStoppingClientStartsNone) {
  TempFolder base;
  base.WriteFile("Viewer/Viewer.ini", "2\nstuck.test\nfree.test\n");
  ScopedBaseFolder in_base(base.Path());
  std::mutex mutex;
  std::condition_variable changed;
  bool in_lookup = false, released = false;
  ServerInterfaceOptions options = OptionsFor(
      base.Path(), {{"stuck.test", ClosedLoopbackPort()}, {"free.test", ClosedLoopbackPort()}});
  options.stopTimeoutMs = 300;
  options.seamsFor = [&](const std::string& host) {
    WinsockClient::Seams seams = LoopbackSeams(ClosedLoopbackPort());
    if (host == "stuck.test")
      seams.resolver = [&](const std::string&, uint32_t& address) {
        std::unique_lock<std::mutex> hold(mutex);
        in_lookup = true;
        changed.notify_all();
        changed.wait(hold, [&] { return released; });
        return platform::ResolveHostIPv4("127.0.0.1", address);
      };
    return seams;
  };
  auto* server = new ServerInterface(options);
  server->ConnectAll();
  {
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(20), [&] { return in_lookup; }));
  }
  std::promise<void> deleted;
  std::string deleting_log;
  std::thread deleting([&] {
    OpenThreadLog("Dele", "Viewer/");
    deleting_log = CurrentLogFilePath();
    delete server;
    deleted.set_value();
  });
  const bool returned =
      deleted.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
  }
  changed.notify_all();
  deleting.join();
  EXPECT_TRUE(returned) << "the deletion waited for the look-up";
  EXPECT_NE(LogText(deleting_log)
                .find("The client thread of stuck.test did not stop in time and is left behind"),
            std::string::npos);

  // Interrupted before its connect: the look-up is never made.
  int lookups = 0;
  WinsockClient::Seams seams = LoopbackSeams(ClosedLoopbackPort());
  seams.resolver = [&lookups](const std::string&, uint32_t& address) {
    ++lookups;
    return platform::ResolveHostIPv4("127.0.0.1", address);
  };
  WinsockClient client("stopping.test", QuickLinkSettings(), seams);
  client.Interrupt();
  EXPECT_FALSE(client.Connect(false, true));
  EXPECT_EQ(lookups, 0);
}

}  // namespace

}  // namespace server_interface_test

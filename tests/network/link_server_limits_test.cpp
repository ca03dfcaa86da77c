// The demo link server stays up and small whatever its clients do: descriptors that run out, idle
// and slow connections, lengths announced and never sent, floods of requests and of uploads.
// The descriptor and memory cases run its program as a child process under limits of its own.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link_server_process.h"
#include "link_wait.h"
#include "linkserver/LinkServer.h"
#include "network/ServerConversation.h"
#include "raw_link_client.h"
#include "support/TempFolder.h"

namespace link_server_limits_test {

using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using RawClient = raw_link::Client;
using raw_link::Framed;

namespace {

const std::string kKeepAlive = "Fall in: 10.0.0.1";
const std::string kKeepAliveAnswer =
    std::string(conversation::kKeepAliveAnswerPrefix) + "Vexa demo link server";

// Starts an upload of `content` as `name` on an unscrambled connection: "Sending File: ", then
// the name, size and content once the server said "Send Away". The server's receipt follows.
void StartUpload(RawClient& client, const std::string& name, const std::string& content) {
  client.SendPacket(conversation::kSendFileRequest + name);
  ASSERT_EQ(client.ReceivePacket(), conversation::kSendAwayAnswer);
  client.SendBytes(Framed(name) + Framed(std::to_string(content.size())) + Framed(content));
}

std::string Upload(uint16_t port, const std::string& name, const std::string& content) {
  RawClient client(port);
  StartUpload(client, name, content);
  return client.ReceivePacket();
}

bool Kept(const std::string& receipt) { return receipt.rfind("Got It In ", 0) == 0; }

int CountOf(const std::string& text, const std::string& words) {
  int count = 0;
  for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++count;
  return count;
}

// The lines a server in the test's process says about its refusals.
struct SaidLines {
  linkserver::RefusalReport::Sink Sink() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> guard(mutex);
      lines.push_back(line);
    };
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Held connections once used up the server's descriptors: its accept failed, it never accepted
// again, and the connections that ended were never closed. Now it holds no more connections than
// its limit leaves room for, the others wait, and it answers them once connections end.
TEST(LinkServerProgram, GoesOnAcceptingWhenItsDescriptorsRunShortAndAreFreed) {
  constexpr int kLimit = 64;
  LinkServerProcess server({}, kLimit);
  ASSERT_NE(server.Port(), 0) << "the program did not start";
  const int idle_descriptors = server.OpenDescriptors();

  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < kLimit; ++i) held.push_back(std::make_unique<RawClient>(server.Port()));
  const int most_held = idle_descriptors + kLimit - LinkServer::kSpareDescriptors;
  ASSERT_TRUE(WaitUntil([&] { return server.OpenDescriptors() == most_held; }))
      << server.OpenDescriptors() << " descriptors open, expected " << most_held;
  RawClient waiting(server.Port());  // lands in the listener's backlog
  ASSERT_TRUE(waiting.Connected());
  waiting.SendPacket(kKeepAlive);

  held.clear();
  EXPECT_EQ(waiting.ReceivePacket(), kKeepAliveAnswer) << "a client that waited is answered";
  RawClient after(server.Port());
  after.SendPacket(kKeepAlive);
  EXPECT_EQ(after.ReceivePacket(), kKeepAliveAnswer) << "a client that comes later is answered";
  after.SendPacket(conversation::kGoodbye);
  waiting.SendPacket(conversation::kGoodbye);
  EXPECT_TRUE(WaitUntil([&] { return server.OpenDescriptors() == idle_descriptors; }))
      << "the connections that ended are closed: " << server.OpenDescriptors() << " open, "
      << idle_descriptors << " when idle";
}

// Connections that sent a byte of a request now and then, each within the idle time-out, kept the
// connection cap for ever: under 64 descriptors, 40 of them left honest requests unanswered for
// 309 s, and the server said nothing. Now a request must arrive whole within the request deadline:
// the trickling connections are closed, each said on the server's output (at most 20 lines a
// minute), and the honest client waiting behind them is answered.
TEST(LinkServerProgram, TricklingConnectionsCannotKeepAnHonestClientWaiting) {
  constexpr int kLimit = 64;
  constexpr int kTricklers = 40;
  LinkServerProcess server({"--request-timeout", "1"}, kLimit);
  ASSERT_NE(server.Port(), 0) << "the program did not start";
  const int idle_descriptors = server.OpenDescriptors();

  // A request of 4 KiB, sent a byte at a time, 5 bytes a second: each byte well within the idle
  // time-out, the whole request minutes away.
  const std::string request = Framed(std::string(4096, 't'));
  std::vector<std::unique_ptr<RawClient>> tricklers;
  for (int i = 0; i < kTricklers; ++i) {
    tricklers.push_back(std::make_unique<RawClient>(server.Port()));
    tricklers.back()->TrySend(request.substr(0, 1));
  }
  ASSERT_TRUE(WaitUntil([&] {
    return server.OpenDescriptors() == idle_descriptors + kLimit - LinkServer::kSpareDescriptors;
  })) << "the tricklers fill the server";
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    for (std::size_t next = 1; trickling && next < request.size(); ++next) {
      for (auto& trickler : tricklers) trickler->TrySend(request.substr(next, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  RawClient honest(server.Port());  // waits in the backlog behind them
  honest.SendPacket(kKeepAlive);
  EXPECT_EQ(honest.ReceivePacket(), kKeepAliveAnswer) << "the honest client is answered";
  EXPECT_TRUE(WaitUntil([&] { return server.OpenDescriptors() == idle_descriptors + 1; }))
      << "every trickler is closed: " << server.OpenDescriptors() << " descriptors open";
  trickling = false;
  trickle.join();

  const std::string output = server.Output();
  EXPECT_EQ(CountOf(output, "closed a connection from 127.0.0.1: its request did not arrive whole within 1 s\n"),
            linkserver::RefusalReport::kLinesPerMinute)
      << "one line a refusal, no more than the lines of a minute:\n" << output;
}

// A bare length announcing 16 MiB made the server take the 16 MiB at once, before a byte of them
// came: 40 such connections held 640 MiB. Now a request's buffer grows with what arrives.
TEST(LinkServerProgram, LengthsAnnouncedAndNeverSentCostNoMemory) {
  constexpr int kConnections = 40;
  constexpr int64_t kAnnounced = 16 << 20;  // the length field 00 00 00 01
  constexpr int64_t kGenerousRise = kConnections * kAnnounced / 4;
  LinkServerProcess server({}, 1024);
  ASSERT_NE(server.Port(), 0) << "the program did not start";
  const int idle_descriptors = server.OpenDescriptors();
  const int64_t idle_bytes = server.ResidentBytes();

  std::vector<std::unique_ptr<RawClient>> announcers;
  for (int i = 0; i < kConnections; ++i) {
    announcers.push_back(std::make_unique<RawClient>(server.Port()));
    announcers.back()->SendBytes(std::string("\0\0\0\x01", 4) + "abc");  // 16 MiB, 3 bytes sent
  }
  ASSERT_TRUE(
      WaitUntil([&] { return server.OpenDescriptors() >= idle_descriptors + kConnections; }));
  // The rise, were it to come, comes as each connection's thread reads its length.
  int64_t highest = 0;
  const auto watched_until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < watched_until && highest - idle_bytes < kGenerousRise) {
    highest = std::max(highest, server.ResidentBytes());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LT(highest - idle_bytes, kGenerousRise)
      << "resident " << (highest >> 20) << " MiB, idle " << (idle_bytes >> 20) << " MiB";

  RawClient honest(server.Port());
  honest.SendPacket(kKeepAlive);
  EXPECT_EQ(honest.ReceivePacket(), kKeepAliveAnswer);
}

// A connection that says nothing is closed after the idle time-out; one that sends a byte now and
// then, each within the time-out, is served while its request arrives within the request deadline.
TEST(LinkServer, EndsIdleConnectionsAndServesSlowOnes) {
  LinkServerOptions options;
  options.idleTimeout = std::chrono::milliseconds(2000);
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  RawClient silent(server.Port());
  RawClient slow(server.Port());

  const std::string request = Framed(kKeepAlive);
  constexpr int kPieces = 6;
  const std::size_t piece = request.size() / kPieces + 1;
  for (std::size_t sent = 0; sent < request.size(); sent += piece) {
    slow.SendBytes(request.substr(sent, piece));
    std::this_thread::sleep_for(options.idleTimeout / 5);
  }
  EXPECT_EQ(slow.ReceivePacket(), kKeepAliveAnswer);
  EXPECT_TRUE(silent.ClosedByServer());
}

// The server kept every request it received, whole: 20 of 16 MiB kept 336 MB. Now it records the
// latest requests, each cut short; the count of requests received still counts them all.
TEST(LinkServer, KeepsABoundedRecordOfTheRequests) {
  LinkServer server(LinkServerOptions{});
  ASSERT_TRUE(server.Start());
  RawClient client(server.Port());
  const std::size_t count = LinkServer::kRecordedRequests + 10;
  std::string flood;
  for (std::size_t i = 0; i < count - 1; ++i) flood += Framed("request " + std::to_string(i));
  flood += Framed(std::string(1 << 20, 'L'));
  client.SendBytes(flood);
  ASSERT_TRUE(server.WaitForRequests(count, std::chrono::seconds(20)));

  const std::vector<std::string> received = server.Received();
  ASSERT_EQ(received.size(), LinkServer::kRecordedRequests);
  EXPECT_EQ(received.front(), "request 10");
  EXPECT_EQ(received.back(), std::string(LinkServer::kRecordedBytes, 'L'));
}

// Uploads had no bound but the disk: 40 of 8 MiB at once were all kept. Now one file, the number
// of files and their bytes together are bounded, counting what the folder holds, and an upload
// past a bound is answered with the reason.
TEST(LinkServer, RefusesUploadsPastItsLimitsWithAnAnswer) {
  const struct {
    const char* label;
    std::vector<std::string> present;  // files of 100 bytes the folder holds before
    std::string name;
    std::size_t bytes;
    std::string receipt;  // "" for kept
  } cases[] = {
      {"up to every limit", {"a"}, "b.draw", 900, ""},
      {"one byte too large", {}, "b.draw", 1001,
       "SAVE FILE FAILED: the file is larger than 1000 bytes"},
      {"one file too many", {"a", "b", "c"}, "d.draw", 10,
       "SAVE FILE FAILED: the uploads folder holds 3 files"},
      {"a file replaced, not added", {"a", "b", "d.draw"}, "d.draw", 10, ""},
      {"one byte too many in all", {"a", "b"}, "c.draw", 801,
       "SAVE FILE FAILED: the uploads would take more than 1000 bytes"},
      {"the bytes of a file replaced are freed", {"a", "b"}, "b", 900, ""},
      {"an empty file", {"a", "b"}, "c.draw", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder uploads;
    for (const std::string& name : c.present) uploads.WriteFile(name, std::string(100, 'p'));
    LinkServerOptions options;
    options.uploadsFolder = uploads.Path();
    options.uploadLimits = {1000, 3, 1000};
    SaidLines said;
    options.report = said.Sink();
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    const std::string content(c.bytes, 'u');
    const std::string receipt = Upload(server.Port(), c.name, content);
    if (c.receipt.empty()) {
      EXPECT_TRUE(Kept(receipt)) << receipt;
      EXPECT_EQ(ReadWholeFile(uploads / c.name), content);
      EXPECT_TRUE(said.Lines().empty());
    } else {
      EXPECT_EQ(receipt, c.receipt);
      EXPECT_FALSE(std::filesystem::exists(uploads / c.name));
      EXPECT_EQ(said.Lines(), std::vector<std::string>{"refused an upload of " + c.name + " (" +
                                                       std::to_string(c.bytes) + " bytes) from 127.0.0.1: " +
                                                       c.receipt.substr(std::string("SAVE FILE FAILED: ").size())})
          << "each refusal said on the server's output";
    }
    // The connection goes on after a refusal.
    RawClient after(server.Port());
    after.SendPacket(kKeepAlive);
    EXPECT_EQ(after.ReceivePacket(), kKeepAliveAnswer);
  }
}

// Many uploads at once cannot pass the bounds together: each holds its room while it is written.
TEST(LinkServer, KeepsTheUploadBoundsWhenManyUploadsComeAtOnce) {
  constexpr int kUploads = 40;
  constexpr std::size_t kFileBytes = 8 << 10;
  TempFolder uploads;
  LinkServerOptions options;
  options.uploadsFolder = uploads.Path();
  options.uploadLimits = {static_cast<uint32_t>(kFileBytes), 100, 8 * kFileBytes};
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < kUploads; ++i) {
    clients.push_back(std::make_unique<RawClient>(server.Port()));
    StartUpload(*clients.back(), "f" + std::to_string(i), std::string(kFileBytes, 'u'));
  }
  int kept = 0;
  for (auto& client : clients) {
    const std::string receipt = client->ReceivePacket();
    if (Kept(receipt))
      ++kept;
    else
      EXPECT_EQ(receipt, "SAVE FILE FAILED: the uploads would take more than 65536 bytes");
  }
  EXPECT_EQ(kept, 8);
  EXPECT_EQ(FilesIn(uploads.Path()).size(), 8u);

  // Files cleared away by hand make room again.
  std::filesystem::remove(uploads / FilesIn(uploads.Path()).front());
  EXPECT_TRUE(Kept(Upload(server.Port(), "again", std::string(kFileBytes, 'a'))));
}

// One client address could take every connection the server had. Now it holds no more than its
// share: one past it is closed at once and said; the others are served, and room comes back.
TEST(LinkServer, ClosesAConnectionPastItsAddresssShareAndSaysSo) {
  SaidLines said;
  LinkServerOptions options;
  options.connectionsPerAddress = 2;
  options.report = said.Sink();
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  RawClient first(server.Port()), second(server.Port());
  for (RawClient* client : {&first, &second}) {
    client->SendPacket(kKeepAlive);
    ASSERT_EQ(client->ReceivePacket(), kKeepAliveAnswer);
  }
  RawClient third(server.Port());
  EXPECT_TRUE(third.ClosedByServer());
  EXPECT_EQ(said.Lines(),
            std::vector<std::string>{"refused a connection from 127.0.0.1: it holds 2 connections already"});

  first.SendPacket(conversation::kGoodbye);
  EXPECT_TRUE(WaitUntil([&] {
    RawClient later(server.Port());
    later.SendPacket(kKeepAlive);
    return later.ReceivePacket() == kKeepAliveAnswer;
  })) << "a connection that ended makes room";
}

// One client could fill the 64 MiB of uploads for every later client. Now each client address has
// a share of the files and bytes; past it that address is refused and the others are not.
TEST(UploadQuota, GivesEachClientAddressAShareOfTheUploads) {
  // uploads in turn (address, file, bytes) -> the refusal of the last ("" kept)
  struct Upload {
    const char* address;
    const char* file;
    uint64_t bytes;
  };
  const struct {
    const char* label;
    std::vector<Upload> before;
    Upload last;
    std::string refusal;
  } cases[] = {
      {"up to its share of bytes", {{"10.0.0.1", "a", 600}}, {"10.0.0.1", "b", 400}, ""},
      {"one byte past its share", {{"10.0.0.1", "a", 600}}, {"10.0.0.1", "b", 401},
       "the uploads of 10.0.0.1 would take more than 1000 bytes"},
      {"another address beside a full one", {{"10.0.0.1", "a", 1000}}, {"10.0.0.2", "b", 1000}, ""},
      {"one file past its share", {{"10.0.0.1", "a", 1}, {"10.0.0.1", "b", 1}, {"10.0.0.1", "c", 1}},
       {"10.0.0.1", "d", 1}, "the uploads of 10.0.0.1 hold 3 files"},
      {"its own file replaced", {{"10.0.0.1", "a", 900}}, {"10.0.0.1", "a", 1000}, ""},
      {"another's file taken over", {{"10.0.0.2", "a", 900}}, {"10.0.0.1", "a", 1000}, ""},
      {"the total still binds", {{"10.0.0.1", "a", 1000}, {"10.0.0.2", "b", 1000}, {"10.0.0.3", "c", 1000}},
       {"10.0.0.4", "d", 1}, "the uploads would take more than 3000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder uploads;
    linkserver::UploadQuota quota(uploads.Path(), {2000, 10, 3000, 3, 1000});
    for (const Upload& upload : c.before) {
      ASSERT_EQ(quota.Hold(upload.file, upload.bytes, upload.address), "");
      uploads.WriteFile(upload.file, std::string(upload.bytes, 'u'));
      quota.Release(upload.file);
    }
    EXPECT_EQ(quota.Hold(c.last.file, c.last.bytes, c.last.address), c.refusal);
  }

  // Files cleared away by hand are no one's share any more.
  TempFolder uploads;
  linkserver::UploadQuota quota(uploads.Path(), {2000, 10, 3000, 3, 1000});
  ASSERT_EQ(quota.Hold("a", 1000, "10.0.0.1"), "");
  uploads.WriteFile("a", std::string(1000, 'u'));
  quota.Release("a");
  EXPECT_NE(quota.Hold("b", 1, "10.0.0.1"), "");
  std::filesystem::remove(uploads / "a");
  EXPECT_EQ(quota.Hold("b", 1000, "10.0.0.1"), "");
}

// The refusals are said one line each, whatever a client put in them, and no more lines than the
// bound in a minute: the rest are counted and the count said once the minute is over.
TEST(RefusalReport, SaysAtMostItsLinesAMinuteAndCountsTheRest) {
  std::vector<std::string> lines;
  auto now = std::chrono::steady_clock::time_point{};
  linkserver::RefusalReport report([&lines](const std::string& line) { lines.push_back(line); }, 3,
                                   [&now] { return now; });
  for (int i = 0; i < 10; ++i) report.Say("refusal " + std::to_string(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"refusal 0", "refusal 1", "refusal 2"}));
  now += std::chrono::seconds(59);
  report.Say("still the same minute");
  EXPECT_EQ(lines.size(), 3u);
  now += std::chrono::seconds(1);
  report.Say("a new minute\nwith \x1b[2Ja second line" + std::string(400, 'x'));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "8 more refusals in that minute were not shown, past 3 lines a minute");
  EXPECT_EQ(lines[4], "a new minute\\x0Awith \\x1B[2Ja second line" + std::string(265, 'x') + "...");
  report.Flush();
  EXPECT_EQ(lines.size(), 5u) << "nothing left to count";
}

// The count of the refusals not shown came only with the next refusal (15 minutes late once, never
// when none came). Now it is said when their minute is over, and the next refusal starts a minute
// of its own.
TEST(RefusalReport, SaysTheCountWhenTheMinuteIsOverWithoutAnotherRefusal) {
  std::mutex mutex;
  std::condition_variable said;
  std::vector<std::string> lines;
  linkserver::RefusalReport report(
      [&](const std::string& line) {
        std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(line);
        said.notify_all();
      },
      2, std::chrono::steady_clock::now, std::chrono::seconds(1));
  for (int i = 0; i < 5; ++i) report.Say("refusal " + std::to_string(i));
  std::unique_lock<std::mutex> guard(mutex);
  ASSERT_TRUE(said.wait_for(guard, std::chrono::seconds(30), [&] { return lines.size() >= 3; }))
      << "the count never came";
  EXPECT_EQ(lines, (std::vector<std::string>{"refusal 0", "refusal 1",
                                             "3 more refusals in that minute were not shown, past 2 lines a minute"}));
  guard.unlock();
  report.Say("the next minute");
  report.Flush();
  guard.lock();
  EXPECT_EQ(lines.back(), "the next minute") << "shown, and nothing left to count";
}

// Bytes 0x80-0xFF passed into the lines as they came, 0x9B (a terminal's one-byte control
// introducer) among them. Now every byte that is no printable UTF-8 is written as \xNN.
TEST(RefusalReport, EscapesWhatIsNoPrintableUtf8) {
  const struct {
    std::string said, shown;
  } cases[] = {
      {"upload of caf\xC3\xA9.txt", "upload of caf\xC3\xA9.txt"},
      {"upload of \x9B" "2J.txt", "upload of \\x9B2J.txt"},
      {"upload of \xC2\x9B" "2J.txt", "upload of \\xC2\\x9B2J.txt"},
      {"upload of \xFF\xFE\xE9.txt", "upload of \\xFF\\xFE\\xE9.txt"},
      {"two\r\nlines", "two\\x0D\\x0Alines"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    linkserver::RefusalReport report([&lines](const std::string& line) { lines.push_back(line); });
    report.Say(c.said);
    EXPECT_EQ(lines, std::vector<std::string>{c.shown}) << c.shown;
  }
}

}  // namespace link_server_limits_test

// The demo link server stays up and small whatever its clients do: descriptors that run out, idle
// and slow connections, lengths announced and never sent, floods of requests and of uploads.
// The descriptor and memory cases run its program as a child process under limits of its own.
#include <algorithm>
#include <filesystem>
#include <memory>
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
// then, each within the time-out, is served however long its request takes in all.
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
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    const std::string content(c.bytes, 'u');
    const std::string receipt = Upload(server.Port(), c.name, content);
    if (c.receipt.empty()) {
      EXPECT_TRUE(Kept(receipt)) << receipt;
      EXPECT_EQ(ReadWholeFile(uploads / c.name), content);
    } else {
      EXPECT_EQ(receipt, c.receipt);
      EXPECT_FALSE(std::filesystem::exists(uploads / c.name));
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

}  // namespace link_server_limits_test

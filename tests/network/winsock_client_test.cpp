// The client against the demo server on 127.0.0.1: connecting, the keep-alive, the seed exchange,
// scrambled messages in step on both sides, the log lines of each failure, and each misbehaviour
// of the server survived with a bounded wait.
#include "network/WinsockClient.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/ProgramSettings.h"
#include "core/log_capture.h"
#include "linkserver/LinkServer.h"
#include "network/ServerConversation.h"
#include "support/TempFolder.h"

namespace winsock_client_test {

using linkserver::AnswerKind;
using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using Kind = linkserver::Misbehaviour::Kind;

namespace {

// The longest a test waits for the server to have recorded the requests it expects.
constexpr auto kPatience = std::chrono::seconds(20);

// Only the socket time-out differs from the defaults. The misbehaviour table passes 1000, so that
// a read the server never answers costs about a second, not 20.
NetworkSettings TestSettings(int64_t timeoutMs = 20000) {
  NetworkSettings settings = DefaultNetworkSettings();
  settings.socketTimeoutMs = timeoutMs;
  return settings;
}

// Looks up every name as 127.0.0.1 except those under ".invalid", which are unknown; never leaves
// the machine.
int32_t LoopbackResolver(const std::string& host, uint32_t& address) {
  // The length test comes first because `host.size() - 8` would wrap round for a shorter name.
  // "server.invalid" has 14 characters, so the comparison starts at index 6 and matches. The 11001
  // returned here is the code the client's log line later names as WSAHOST_NOT_FOUND.
  if (host.size() >= 8 && host.compare(host.size() - 8, 8, ".invalid") == 0) return 11001;
  return platform::ResolveHostIPv4("127.0.0.1", address);  // a numeric address: no look-up
}

// The port is captured by value, so the callback stays valid after this function has returned.
WinsockClient::Seams SeamsFor(uint16_t port) {
  WinsockClient::Seams seams;
  seams.resolver = LoopbackResolver;
  seams.connectionPort = [port] { return static_cast<int32_t>(port); };
  return seams;
}

// Counts lines, not occurrences: a line that holds the text twice still adds one. The match may
// start anywhere in the line, so callers can leave out the changing start or end.
int Count(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// Puts the whole captured log into a failure message, one entry to a line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// A port nobody listens on: one the system just handed out and took back.
uint16_t ClosedPort() {
  uint16_t port = 0;
  // Port 0 lets the system choose, and the choice comes back through `port`. The listener has to
  // be closed before returning, otherwise a connection would be accepted instead of refused.
  platform::SocketHandle listener = platform::ListenLoopback(0, port);
  platform::CloseSocket(listener);
  return port;
}

// Reads the process's peak resident memory from its "VmHWM:" line, or gives -1 if no such line can
// be read. `substr(6)` skips the label, and `stoll` passes over the blanks and stops before the
// unit. Being a peak, it still shows memory that was used and released between two readings.
int64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

}  // namespace

TEST(WinsockClient, ConnectsKeepsAliveAndAgreesASeed) {
  TempFolder folder;
  // This is the text the server returns for "Sending UID: 7" further down.
  folder.WriteFile("Texts/7.txt", "<p>Structure seven</p>");
  LinkServerOptions options;
  options.folder = folder.Path();
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  LogCapture log;
  {
    WinsockClient client("127.0.0.1", TestSettings(), SeamsFor(server.Port()));
    ASSERT_TRUE(client.Connect(false, true));
    EXPECT_TRUE(client.IsEncrypted());
    EXPECT_EQ(client.Port(), server.Port());
    EXPECT_EQ(client.ServerText(), "Vexa demo link server");
    EXPECT_EQ(client.PeerAddress(), "127.0.0.1");
    // The prefix is the peer address, then the connected flag, then the encrypted flag. Both flags
    // are back to 0 after Disconnect.
    EXPECT_EQ(client.LogPrefix(), "127.0.0.1|1|1| ");

    // A 10-byte message leaves the shared keystream at shift 1 for the next byte: the server
    // unscrambles it and the next exchange still reads right on both sides.
    ASSERT_TRUE(client.SendText("0123456789"));
    EXPECT_EQ(client.Scrambler().Phase(), 1u);
    // The message before this one gets no answer, so the next text to be read belongs to this
    // request.
    ASSERT_TRUE(client.SendText("Sending UID: 7"));
    std::string page;
    ASSERT_TRUE(client.ReceiveText(page));
    EXPECT_EQ(page, "<p>Structure seven</p>");
    client.KeepAlive();
    EXPECT_TRUE(client.IsConnected());

    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsEncrypted());
    EXPECT_EQ(client.LogPrefix(), "127.0.0.1|0|0| ");
  }
  // The six requests are the keep-alive and seed request made inside Connect, the two texts, the
  // explicit keep-alive and the goodbye. The goodbye is sent without this test reading an answer,
  // so the wait is needed before looking at what the server received.
  ASSERT_TRUE(server.WaitForRequests(6, kPatience));
  const std::vector<std::string> received = server.Received();
  // Must be an ASSERT, since the lines below index up to element 5.
  ASSERT_GE(received.size(), 6u);
  EXPECT_EQ(received[0].rfind("Fall in: ", 0), 0u);
  EXPECT_EQ(received[1].rfind("Do it better, faster, stronger: ", 0), 0u);
  EXPECT_EQ(received[2], "0123456789");
  EXPECT_EQ(received[3], "Sending UID: 7");
  EXPECT_EQ(received[4].rfind("Fall in: ", 0), 0u);
  EXPECT_EQ(received[5], "Goodbye.");

  const std::vector<std::string> lines = log.Messages();
  // The flags in each expected line show when it is written: "Successfully Connected." comes
  // before the connected flag is set, the seed request between the two flags, and "Successfully
  // Disconnected." before either is cleared. The double blank is the one ending the prefix plus
  // one starting the message.
  EXPECT_EQ(Count(lines, "127.0.0.1|0|0|  Connecting to: 127.0.0.1"), 1) << Joined(lines);
  EXPECT_EQ(Count(lines, "127.0.0.1|0|0|  Successfully Connected."), 1);
  EXPECT_EQ(Count(lines, "127.0.0.1|1|0|  Do it better, faster, stronger: "), 1);
  EXPECT_EQ(Count(lines, "127.0.0.1|1|1|  New Seed: "), 1);
  EXPECT_EQ(Count(lines, "424242"), 0);  // the seed is never logged
  EXPECT_EQ(Count(lines, "127.0.0.1|1|1|  Successfully Disconnected."), 1);
}

TEST(WinsockClient, NamesConnectFailuresOncePerRequest) {
  const uint16_t closed = ClosedPort();
  LogCapture log;
  WinsockClient refused("127.0.0.1", TestSettings(), SeamsFor(closed));
  // Two requests of two attempts each make four refusals but only two log lines: a repeat of the
  // same error stays silent until ResetLastError is called.
  for (int request = 0; request < 2; ++request) {
    refused.ResetLastError();  // each connect request starts afresh
    EXPECT_FALSE(refused.Connect(false, true));
    EXPECT_FALSE(refused.Connect(false, true));  // a nested retry with the same error
  }
  EXPECT_EQ(
      Count(log.Messages(), "|WinsockClient::Connect Connect Failed with: 10061 WSAECONNREFUSED"),
      2)
      << Joined(log.Messages());

  // The look-up itself fails here, so the error is 11001 and not the refusal that the closed port
  // would give.
  WinsockClient unknown("server.invalid", TestSettings(), SeamsFor(closed));
  EXPECT_FALSE(unknown.Connect(false, true));
  EXPECT_FALSE(unknown.IsConnected());
  EXPECT_EQ(
      Count(log.Messages(), "|WinsockClient::Connect Connect Failed with: 11001 WSAHOST_NOT_FOUND"),
      1);
}

TEST(WinsockClient, DisconnectAndErrorCodeFollowTheirRules) {
  LogCapture log;
  {
    WinsockClient never("127.0.0.1", TestSettings(), SeamsFor(ClosedPort()));
    never.Disconnect();  // its first socket was never connected
    EXPECT_EQ(
        Count(log.Messages(), "|WinsockClient::Disconnect Shutdown Failed with: 10057 WSAENOTCONN"),
        1)
        << Joined(log.Messages());
    EXPECT_EQ(never.ErrorCode(10061), "WSAECONNREFUSED");
  }

  LinkServer server(LinkServerOptions{});
  ASSERT_TRUE(server.Start());
  WinsockClient client("127.0.0.1", TestSettings(), SeamsFor(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  EXPECT_EQ(client.ErrorCode(10054), "WSAECONNRESET");
  EXPECT_FALSE(client.IsConnected());
  EXPECT_TRUE(client.IsEncrypted());  // left as it was
  const std::vector<std::string> lines = log.Messages();
  // Guards the call to `back()`, which is undefined on an empty vector.
  ASSERT_FALSE(lines.empty());
  const std::string& last = lines.back();
  // Everything before the first bar is cut off and the rest must match exactly, so nothing may
  // follow the method name and its blank.
  EXPECT_EQ(last.substr(last.find('|')), "|WinsockClient::ErrorCode ") << last;
}

// misbehaviour (on which answers, how often) -> the line logged and whether the link ends connected
// and scrambled. Every wait is bounded by the socket time-out.
TEST(WinsockClient, SurvivesEachMisbehaviourOfTheServer) {
  // This string and `oversize` must outlive the table, which keeps only the pointers from
  // `c_str()`.
  const std::string improper =
      "Improper KeepAlive response: Vexa server is down Vexa demo link server";
  // 4294967295 is the largest value a 32-bit length can hold. The limit is taken from the
  // setting's default, so the expected text follows if that default changes.
  const std::string oversize = "READ ERROR length 4294967295 above the limit of " +
                               std::to_string(settings::kMaxTextPacketBytes.defaultInteger);
  // The misbehaviour's last two numbers are a size, used by kinds such as the drop after 6 bytes,
  // and how often it happens, with -1 for every time. The row announcing half the limit passes the
  // length check and so must end by time-out, not by refusal.
  const struct {
    const char* label;
    linkserver::Misbehaviour misbehaviour;
    // Null means that no log line may contain "* ".
    const char* logged;
    // Both flags are the state after Connect and one further KeepAlive. A seed answer that never
    // arrives leaves the link connected but unscrambled, while one that is always too short ends
    // with no connection once the nested reconnects run out.
    bool connected;
    bool encrypted;
  } cases[] = {
      {"wrong prefix once",
       {Kind::kWrongPrefix, AnswerKind::kKeepAlive, 0, 1},
       improper.c_str(),
       true,
       true},
      {"wrong prefix always",
       {Kind::kWrongPrefix, AnswerKind::kKeepAlive, 0, -1},
       improper.c_str(),
       true,
       true},
      {"drop after 6 bytes",
       {Kind::kDropAfterBytes, AnswerKind::kKeepAlive, 6, 1},
       "Failed reading for KeepAlive",
       true,
       true},
      {"short packet",
       {Kind::kShortPacket, AnswerKind::kKeepAlive, 5, 1},
       "Failed reading for KeepAlive",
       true,
       true},
      {"oversize length",
       {Kind::kOversizeLength, AnswerKind::kKeepAlive, 0, 1},
       oversize.c_str(),
       true,
       true},
      {"split length", {Kind::kSplitLength, AnswerKind::kAny, 0, -1}, nullptr, true, true},
      {"a byte at a time", {Kind::kDrip, AnswerKind::kAny, 0, -1}, nullptr, true, true},
      {"stalled keep-alive",
       {Kind::kStall, AnswerKind::kKeepAlive, 0, 1},
       "READ ERROR WSAETIMEDOUT",
       true,
       true},
      {"stalled seed answer",
       {Kind::kStall, AnswerKind::kSeed, 0, 1},
       "READ ERROR WSAETIMEDOUT",
       true,
       false},
      {"short seed answer once",
       {Kind::kSeedTooShort, AnswerKind::kSeed, 0, 1},
       "Major Issue A: Work it harder, make it better",
       true,
       true},
      {"seed answer without number",
       {Kind::kSeedNoNumber, AnswerKind::kSeed, 0, 1},
       "Major Issue B: none",
       true,
       true},
      {"seed answer announced at 4 GiB",
       {Kind::kOversizeLength, AnswerKind::kSeed, 0, 1},
       oversize.c_str(),
       true,
       true},
      {"seed answer announced within the limit, never sent",
       {Kind::kHugeAnnounce, AnswerKind::kSeed,
        static_cast<uint32_t>(settings::kMaxTextPacketBytes.defaultInteger / 2), 1},
       "READ ERROR WSAETIMEDOUT",
       true,
       false},
      {"seed answer cut short",
       {Kind::kShortPacket, AnswerKind::kSeed, 5, 1},
       "READ ERROR",
       true,
       true},
      {"seed answer a byte at a time", {Kind::kDrip, AnswerKind::kSeed, 0, -1}, nullptr, true, true},
      {"short seed answer always",
       {Kind::kSeedTooShort, AnswerKind::kSeed, 0, -1},
       "|WinsockClient::Reconnect Gave up after 3 nested reconnects",
       false,
       false},
  };
  // Each row gets its own server, log and client, so a misbehaviour limited to one answer starts
  // afresh and no line from an earlier row is counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LinkServerOptions options;
    options.misbehaviour = c.misbehaviour;
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    LogCapture log;
    WinsockClient client("127.0.0.1", TestSettings(1000), SeamsFor(server.Port()));
    // The result is not checked because the last row is meant to fail; the flags below decide.
    // Connect sends a keep-alive of its own, so a misbehaviour on one keep-alive answer strikes
    // here and the explicit KeepAlive that follows gets a proper one.
    client.Connect(false, true);
    client.KeepAlive();
    EXPECT_EQ(client.IsConnected(), c.connected);
    EXPECT_EQ(client.IsEncrypted(), c.encrypted);
    const std::vector<std::string> lines = log.Messages();
    if (c.logged != nullptr) {
      // At least one, since a repair may meet the same trouble and log it again.
      EXPECT_GE(Count(lines, c.logged), 1) << Joined(lines);
    } else {
      EXPECT_EQ(Count(lines, "* "), 0) << Joined(lines);
    }
    if (c.connected) {
      // In step after the repair: a text request is answered and read right.
      ASSERT_TRUE(client.SendText("Sending UID: 3"));
      std::string page;
      ASSERT_TRUE(client.ReceiveText(page));
      // The server was given no folder, so it sends its fallback text. Bytes left over from an
      // earlier answer, or scramblers out of step, would spoil this exact match.
      EXPECT_EQ(page, "No text on record\n<HR>\nThis demo server holds no text for structure 3:\n<{3}>\n");
    }
  }
}

TEST(WinsockClient, RefusesAnAnnouncedFourGigabytesWithoutGrowing) {
  LinkServerOptions options;
  // Limited to text answers, so the keep-alive and seed exchange in Connect go through normally.
  options.misbehaviour = {Kind::kOversizeLength, AnswerKind::kText, 0, 1};
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  WinsockClient client("127.0.0.1", TestSettings(), SeamsFor(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  // Taken after Connect, so the memory used for setting up the link is not counted.
  const int64_t before = PeakResidentKiB();
  ASSERT_TRUE(client.SendText("Sending UID: 1"));
  // Starts non-empty to show that a failed ReceiveText clears the string rather than leaving the
  // old content.
  std::string page = "unchanged";
  EXPECT_FALSE(client.ReceiveText(page));
  EXPECT_EQ(page, "");
  // The bound is 1 MiB, against the 4 GiB announced.
  EXPECT_LT(PeakResidentKiB() - before, 1024);
}

TEST(WinsockClient, ConnectAndDisconnectLeaveNoDescriptorOpen) {
  // Read before the server exists, so its descriptors must be gone again at the end as well as the
  // client's.
  const int32_t before = platform::OpenFileCount();
  ASSERT_GT(before, 0);
  {
    LinkServer server(LinkServerOptions{});
    ASSERT_TRUE(server.Start());
    WinsockClient client("127.0.0.1", TestSettings(), SeamsFor(server.Port()));
    for (int cycle = 0; cycle < 1000; ++cycle) {
      client.ResetLastError();
      ASSERT_TRUE(client.Connect(false, true)) << cycle;
      client.Disconnect();
      ASSERT_FALSE(client.IsConnected()) << cycle;
    }
    // Exactly one connection per cycle, so a hidden reconnect would show up here.
    EXPECT_EQ(server.Connections(), 1000);
  }
  // Compared only after the block has destroyed both client and server. One descriptor lost per
  // cycle would leave the count 1000 too high.
  EXPECT_EQ(platform::OpenFileCount(), before);
}

}  // namespace winsock_client_test

// The demo server's own conformance: a raw client written here with plain sockets speaks to it
// and checks the bytes it answers with, including each misbehaviour on the wire.
#include "linkserver/LinkServer.h"

#include <gtest/gtest.h>

#include "core/StringHelpers.h"
#include "core/DataKeys.h"
#include "network/ServerConversation.h"
#include "network/StreamScrambler.h"
#include "raw_link_client.h"
#include "support/TempFolder.h"

namespace link_server_test {

using linkserver::AnswerKind;
using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using Kind = linkserver::Misbehaviour::Kind;
using RawClient = raw_link::Client;
using raw_link::Framed;

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

}  // namespace

// The worked vectors of the program's scrambler, reached through the server's own keystream: after
// the seed exchange, a request whose bytes are the keystream is recorded as zero bytes.
TEST(LinkServer, UnscramblesWithItsOwnKeystreamMatchingTheWorkedVectors) {
  const struct {
    const char* label;
    linkserver::DemoScramblerKeys keys;
    int32_t seed;
    const char* sentHex;
    std::string recorded;
  } cases[] = {
      {"small constants", {3, 7, 5, 0}, -4, "FD0101050300", std::string(6, '\0')},
      {"defaults, abc", {}, 20061, "B3338B", "abc"},
      {"defaults, zeros", {}, 20061, "D251E8598FFFCC0ACA1B5C24", std::string(12, '\0')},
      {"negative value", {}, -7, "3ECFBBB5A52E", std::string(6, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LinkServerOptions options;
    options.keys = c.keys;
    options.seed = c.seed;
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    RawClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.SendPacket(std::string(conversation::kSeedRequest) + "1");
    EXPECT_EQ(client.ReceivePacket(),
              std::string(conversation::kSeedAnswerHead) + std::to_string(c.seed));
    const std::vector<uint8_t> sent = HexToBytes(c.sentHex);
    client.SendPacket(std::string(sent.begin(), sent.end()));
    ASSERT_TRUE(server.WaitForRequests(2, kPatience));
    EXPECT_EQ(server.Received()[1], c.recorded);
  }
}

TEST(LinkServer, SpeaksTheConversationAndRecordsEachRequest) {
  TempFolder folder;
  folder.WriteFile("Texts/7.txt", "<p>Structure seven</p>");
  folder.WriteFile("DrawFiles/b.draw", "x");
  folder.WriteFile("DrawFiles/a.draw", "x");
  LinkServerOptions options;
  options.folder = folder.Path();
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  RawClient client(server.Port());
  ASSERT_TRUE(client.Connected());

  client.SendPacket("Fall in: 10.0.0.1");
  EXPECT_EQ(client.ReceivePacket(), "Vexa server is up - Vexa demo link server");
  client.SendPacket("Do it better, faster, stronger: -77");
  EXPECT_EQ(client.ReceivePacket(), "Work it harder, make it better:424242");

  // From here both directions are scrambled with one state, in the order the bytes pass.
  StreamScrambler scrambler(ScramblerConstantsOf(BuiltInDataKeys()));
  scrambler.Reseed(424242);
  // A name too long for the file system ended the server on an uncaught exception; now it is a
  // page or file the server does not hold.
  const std::string long_uid(300, '9');
  const std::string no_long_page = "No text on record\n<HR>\nThis demo server holds no text for structure " +
                                   long_uid + ":\n<{" + long_uid + "}>\n";
  const struct {
    std::string request;
    const char* answer;  // nullptr: none
  } exchanges[] = {
      {"0123456789", nullptr},
      {"Sending UID: 7", "<p>Structure seven</p>"},
      // A page in the served pages' form (read as text, not as markup it does not know).
      {"Sending UID: 8", "No text on record\n<HR>\nThis demo server holds no text for structure 8:\n<{8}>\n"},
      {"Sending UID: ../7", "No text on record\n<HR>\nThis demo server holds no text for that request.\n"},
      {"Get Draw File List: someone", "2\\a\\b\\"},
      {"Getting File: x.draw", "No File On Record."},
      {"Sending UID: " + long_uid, no_long_page.c_str()},
      {"Getting File: " + std::string(300, 'f') + ".draw", "No File On Record."},
      {"Fall in: 10.0.0.1", "Vexa server is up - Vexa demo link server"},
  };
  for (const auto& e : exchanges) {
    SCOPED_TRACE(e.request);
    client.SendPacket(scrambler.ApplyToString(e.request));
    if (e.answer != nullptr) {
      EXPECT_EQ(scrambler.ApplyToString(client.ReceivePacket()), e.answer);
    }
  }
  client.SendPacket(scrambler.ApplyToString("Goodbye."));
  EXPECT_EQ(client.ReceiveUntilClosed(), "");
  ASSERT_TRUE(server.WaitForRequests(12, kPatience));
  const std::vector<std::string> received = server.Received();
  EXPECT_EQ(received.front(), "Fall in: 10.0.0.1");
  EXPECT_EQ(received[2], "0123456789");
  EXPECT_EQ(received.back(), "Goodbye.");
}

TEST(LinkServer, KeepsUploadsApartFromThePagesItServes) {
  TempFolder root;
  const std::string pages = root / "pages";
  const struct {
    std::string uploads;
    bool apart;
  } cases[] = {
      {root / "uploads", true},
      {root / "pages-uploads", true},  // a name that only begins like the pages'
      {"", true},                      // none: uploads are refused
      {pages, false},
      {pages + "/", false},
      {pages + "/Uploads", false},
      {pages + "/Texts/../Uploads", false},
      {root / "uploads/../pages/Uploads", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uploads);
    LinkServerOptions options;
    options.folder = pages;
    options.uploadsFolder = c.uploads;
    EXPECT_EQ(KeepsUploadsApartFromPages(options), c.apart);
  }
}

TEST(LinkServer, MisbehavesOnTheWireAsItIsTold) {
  const std::string answer = "Vexa server is up - Vexa demo link server";
  const struct {
    const char* label;
    Kind kind;
    uint32_t bytes;
    std::string expected;  // every byte up to the close, after a keep-alive and a goodbye
  } cases[] = {
      {"drop after 6 bytes", Kind::kDropAfterBytes, 6, Framed(answer).substr(0, 6)},
      {"short packet", Kind::kShortPacket, 10, Framed(answer).substr(0, 4 + answer.size() - 10)},
      {"oversize length", Kind::kOversizeLength, 0, std::string(4, '\xFF') + answer},
      {"split length", Kind::kSplitLength, 0, Framed(answer)},
      {"a byte at a time", Kind::kDrip, 0, Framed(answer)},
      {"no answer", Kind::kStall, 0, ""},
      {"wrong prefix", Kind::kWrongPrefix, 0, Framed("Vexa server is down Vexa demo link server")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LinkServerOptions options;
    options.misbehaviour = {c.kind, AnswerKind::kKeepAlive, c.bytes, -1};
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    RawClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.SendPacket("Fall in: 10.0.0.1");
    if (c.kind != Kind::kDropAfterBytes && c.kind != Kind::kShortPacket)
      client.SendPacket("Goodbye.");
    EXPECT_EQ(client.ReceiveUntilClosed(), c.expected);
  }
}

TEST(LinkServer, GivesBadSeedAnswersAndWrongNamesWhenTold) {
  const struct {
    const char* label;
    Kind kind;
    AnswerKind on;
    std::string request;
    std::string answer;
  } cases[] = {
      {"seed too short", Kind::kSeedTooShort, AnswerKind::kSeed,
       "Do it better, faster, stronger: 1",
       std::string(conversation::kSeedAnswerHead).substr(0, 30)},
      {"seed without number", Kind::kSeedNoNumber, AnswerKind::kSeed,
       "Do it better, faster, stronger: 1", std::string(conversation::kSeedAnswerHead) + "none"},
      {"file in other case", Kind::kWrongName, AnswerKind::kFile, "Getting File: a.draw",
       "Sending: A.DRAW"},
      {"send away with a blank", Kind::kWrongName, AnswerKind::kFile, "Sending File: a.draw",
       "Send Away "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LinkServerOptions options;
    options.misbehaviour = {c.kind, c.on, 0, 1};
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    RawClient client(server.Port());
    client.SendPacket(c.request);
    EXPECT_EQ(client.ReceivePacket(), c.answer);
    // Told to misbehave once: the second answer is proper.
    if (c.on == AnswerKind::kSeed) {
      client.SendPacket(c.request);
      EXPECT_EQ(client.ReceivePacket(), std::string(conversation::kSeedAnswerHead) + "424242");
    }
  }
}

}  // namespace link_server_test

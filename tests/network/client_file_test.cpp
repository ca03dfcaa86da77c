// File requests of the client against the demo server: fetches and uploads on a scrambled link,
// and the answers that end a request, with or without rebuilding the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/ProgramSettings.h"
#include "core/log_capture.h"
#include "link_wait.h"
#include "linkserver/LinkServer.h"
#include "network/WinsockClient.h"
#include "scripted_service.h"
#include "support/TempFolder.h"

namespace client_file_test {

using linkserver::AnswerKind;
using linkserver::LinkServer;
using linkserver::LinkServerOptions;
using Kind = linkserver::Misbehaviour::Kind;

namespace {

NetworkSettings TestSettings() {
  NetworkSettings settings = DefaultNetworkSettings();
  settings.socketTimeoutMs = 20000;
  return settings;
}

std::string UploadName(const std::string& path, const std::string&, const std::string& third) {
  return third + "\\" + std::filesystem::path(path).filename().string();
}

TEST(ClientFiles, FetchesAndUploadsKeepTheBytesAndTheKeystreamInStep) {
  TempFolder served, uploads, base, local;
  const std::string content("binary\0\xff content", 17);
  served.WriteFile("Files/plan.zodu", content);
  LinkServerOptions options;
  options.folder = served.Path();
  options.uploadsFolder = uploads.Path();
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  WinsockClient client("127.0.0.1", TestSettings(), LoopbackSeams(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  ASSERT_TRUE(client.IsEncrypted());

  EXPECT_TRUE(client.GetFile("plan.zodu", base.Path()));
  EXPECT_EQ(ReadWholeFile(base / "plan.zodu"), content);

  local.WriteFile("mine.zodu", "uploaded bytes");
  EXPECT_TRUE(client.SendFile(local / "mine.zodu", UploadName, "", "Saves"));
  // Uploads once landed among the pages served; they go to the uploads folder alone.
  EXPECT_EQ(ReadWholeFile(uploads / "mine.zodu"), "uploaded bytes");
  EXPECT_FALSE(std::filesystem::exists(served / "Uploads"));

  // Scrambled texts still read right on both sides after the transfers.
  client.KeepAlive();
  EXPECT_TRUE(client.IsConnected());
  EXPECT_EQ(server.Connections(), 1);
}

TEST(ClientFiles, AnswersThatEndARequest) {
  const struct {
    const char* label;
    Kind misbehaviour;
    const char* asked;
    bool reconnects;
  } cases[] = {
      {"no file on record keeps the link", Kind::kNone, "unknown.zodu", false},
      {"a name that climbs out is not on record", Kind::kNone, "../plan.zodu", false},
      {"an answer naming another case", Kind::kWrongName, "plan.zodu", true},
      {"a file sent under another name", Kind::kOtherFileName, "plan.zodu", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder served, base;
    served.WriteFile("Files/plan.zodu", "content");
    LinkServerOptions options;
    options.folder = served.Path();
    options.misbehaviour.kind = c.misbehaviour;
    options.misbehaviour.on = AnswerKind::kFile;
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    WinsockClient client("127.0.0.1", TestSettings(), LoopbackSeams(server.Port()));
    ASSERT_TRUE(client.Connect(false, true));
    EXPECT_FALSE(client.GetFile(c.asked, base.Path()));
    EXPECT_TRUE(RelativePathsUnder(base.Path()).empty()) << "nothing written";
    EXPECT_EQ(server.Connections(), c.reconnects ? 2 : 1);
    EXPECT_TRUE(client.IsConnected());
  }
}

// A server that never answered a file request was read 100 times, each read waiting out the
// socket time-out (50 minutes at the default). Now one time-out ends the wait, the connection is
// dropped and made again, and the next request to that host goes through at once.
TEST(ClientFiles, ASilentServerCostsOneTimeOutAndTheLinkIsMadeAgain) {
  TempFolder served, base, local;
  served.WriteFile("Files/plan.zodu", "content");
  local.WriteFile("mine.zodu", "bytes");
  for (const bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "fetch");
    LinkServerOptions options;
    options.folder = served.Path();
    options.misbehaviour.kind = Kind::kStall;
    options.misbehaviour.on = AnswerKind::kFile;
    options.misbehaviour.times = 1;
    LinkServer server(options);
    ASSERT_TRUE(server.Start());
    NetworkSettings settings = TestSettings();
    settings.socketTimeoutMs = 300;
    WinsockClient client("127.0.0.1", settings, LoopbackSeams(server.Port()));
    ASSERT_TRUE(client.Connect(false, true));
    LogCapture log;
    EXPECT_FALSE(upload ? client.SendFile(local / "mine.zodu", UploadName, "", "Saves")
                        : client.GetFile("plan.zodu", base.Path()));
    int reads = 0;
    std::string lines;
    for (const std::string& line : log.Messages()) {
      reads += line.find("READ ERROR") != std::string::npos;
      lines += line + "\n";
    }
    EXPECT_EQ(reads, 1) << "one receive, one time-out:\n" << lines;
    EXPECT_EQ(server.Connections(), 2) << "dropped and made again";
    ASSERT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.GetFile("plan.zodu", base.Path())) << "the next request is answered";
    EXPECT_EQ(ReadWholeFile(base / "plan.zodu"), "content");
  }
}

// A text announced at 200 MiB and never sent made the client allocate all of it and then wait.
// Now the read fails at the time-out having kept no more than what arrived.
TEST(ClientFiles, AHugeAnnouncedTextThatNeverComesFailsAtTheTimeOut) {
  TempFolder served;
  LinkServerOptions options;
  options.folder = served.Path();
  options.misbehaviour.kind = Kind::kHugeAnnounce;
  options.misbehaviour.on = AnswerKind::kText;
  options.misbehaviour.bytes = 200u << 20;
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  NetworkSettings settings = TestSettings();
  settings.socketTimeoutMs = 300;
  settings.maxTextPacketBytes = ::settings::kMaxTextPacketBytes.high;  // the length is allowed
  WinsockClient client("127.0.0.1", settings, LoopbackSeams(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  LogCapture log;
  ASSERT_TRUE(client.SendText("Sending UID: 7"));
  std::string text = "before";
  EXPECT_FALSE(client.ReceiveText(text));
  EXPECT_EQ(text, "");
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("READ ERROR"), std::string::npos) << lines[0];
}

TEST(ClientFiles, AnUploadNotAnsweredSendAwayIsNotSent) {
  TempFolder served, uploads, local;
  local.WriteFile("mine.zodu", "bytes");
  LinkServerOptions options;
  options.folder = served.Path();
  options.uploadsFolder = uploads.Path();
  options.misbehaviour.kind = Kind::kWrongName;  // "Send Away " with a blank
  options.misbehaviour.on = AnswerKind::kFile;
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  WinsockClient client("127.0.0.1", TestSettings(), LoopbackSeams(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  EXPECT_FALSE(client.SendFile(local / "mine.zodu", UploadName, "", "Saves"));
  EXPECT_FALSE(std::filesystem::exists(uploads / "mine.zodu"));
  EXPECT_FALSE(std::filesystem::exists(served / "Uploads"));
  EXPECT_EQ(server.Connections(), 2);
}

// A server given no uploads folder keeps nothing, not even among the pages it serves.
TEST(ClientFiles, AServerWithoutAnUploadsFolderRefusesUploads) {
  TempFolder served, local;
  local.WriteFile("mine.zodu", "bytes");
  LinkServerOptions options;
  options.folder = served.Path();
  LinkServer server(options);
  ASSERT_TRUE(server.Start());
  WinsockClient client("127.0.0.1", TestSettings(), LoopbackSeams(server.Port()));
  ASSERT_TRUE(client.Connect(false, true));
  EXPECT_FALSE(client.SendFile(local / "mine.zodu", UploadName, "", "Saves"));
  EXPECT_FALSE(std::filesystem::exists(served / "Uploads"));
}

// A lying server's side of a draw file fetch and upload, after its honest "Sending: " or "Send
// Away": each lie fails the request within the socket time-out, writes nothing (no file, no
// temporary), and the link is made again and answers.
TEST(ClientFiles, LiesInsideTheFileExchangeFailTheRequestAndWriteNothing) {
  const struct {
    const char* label;
    bool upload;
    std::function<void(ScriptedPeer&)> lie;  // after the request was answered
  } cases[] = {
      {"fetch: a size beyond 2 GiB", false, [](ScriptedPeer& p) { p.Send("plan.zodu") && p.Send("99999999999"); }},
      {"fetch: content longer than announced", false,
       [](ScriptedPeer& p) { p.Send("plan.zodu") && p.Send("10") && p.SendAnnounced(0xFFFFFFFFu, 0); }},
      {"fetch: content cut short, then a stall", false,
       [](ScriptedPeer& p) { p.Send("plan.zodu") && p.Send("3000000") && p.SendAnnounced(3000000, 1000); }},
      {"fetch: a gigabyte announced, a megabyte sent", false,
       [](ScriptedPeer& p) {
         if (p.Send("plan.zodu") && p.Send("1000000000") && p.SendAnnounced(1000000000, 1 << 20)) p.HangUp();
       }},
      {"fetch: a name that climbs out", false,
       [](ScriptedPeer& p) { p.Send("..\\plan.zodu") && p.Send("3") && p.Send("abc"); }},
      {"upload: a receipt announced at 4 GiB", true, [](ScriptedPeer& p) { p.SendAnnounced(0xFFFFFFFFu, 0); }},
      {"upload: the file not kept", true, [](ScriptedPeer& p) { p.Send("SAVE FILE FAILED"); }},
      {"upload: a receipt cut short, then a stall", true, [](ScriptedPeer& p) { p.SendAnnounced(100, 10); }},
      {"upload: no receipt", true, [](ScriptedPeer& p) { p.HangUp(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base, local;
    local.WriteFile("mine.zodu", "uploaded bytes");
    ScriptedService server([&](ScriptedPeer& peer, int connection) {
      if (!peer.Open() || connection > 0) return;  // the link made again is only held
      const std::string request = peer.ReadText();
      if (c.upload) {
        if (request.rfind(conversation::kSendFileRequest, 0) != 0 || !peer.SendText(conversation::kSendAwayAnswer))
          return;
        for (int i = 0; i < 3; ++i)  // name, size, content
          if (peer.Read().empty()) return;
      } else if (request != conversation::kGetFileRequest + std::string("plan.zodu") ||
                 !peer.SendText(conversation::kSendingAnswer + std::string("plan.zodu"))) {
        return;
      }
      c.lie(peer);
    });
    NetworkSettings settings = TestSettings();
    settings.socketTimeoutMs = 500;
    WinsockClient client("127.0.0.1", settings, LoopbackSeams(server.Port()));
    ASSERT_TRUE(client.Connect(false, true));
    EXPECT_FALSE(c.upload ? client.SendFile(local / "mine.zodu", UploadName, "", "Saves")
                          : client.GetFile("plan.zodu", base.Path()));
    EXPECT_TRUE(RelativePathsUnder(base.Path()).empty()) << "nothing written";
    EXPECT_EQ(ReadWholeFile(local / "mine.zodu"), "uploaded bytes");
    EXPECT_TRUE(client.IsConnected()) << "made again";
    EXPECT_EQ(server.Connections(), 2);
  }
}

}  // namespace

}  // namespace client_file_test

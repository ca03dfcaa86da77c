/*
 * Sends single files between two WinsockFile objects over a loopback link and checks the results
 * of both sides and what is left on disk. The packets go in a fixed order: name, size, then with
 * the fold a 64-byte digest answered by "Yes" or "No", then the content, and last a receipt from
 * the receiver. Transfer runs both real sides, while RunRawSender and some tests play one side by
 * hand to break that order at a chosen point. The fold and the check of received names are also
 * tested alone, without a link.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "loopback_pair.h"
#include "network/PacketText.h"
#include "network/ReceivedName.h"
#include "network/WinsockFile.h"
#include "support/TempFolder.h"

namespace file_exchange_test {

using testing::MatchesRegex;

namespace {

// Sends only the last part of the path, so "/t/src/data.bin" is stored as "data.bin" directly
// under the receiver's base.
std::string SameName(const std::string& path, const std::string&, const std::string&) {
  return std::filesystem::path(path).filename().string();
}

// The same count and seed give the same bytes, so a test can rebuild the expected content instead
// of keeping it. The unsigned seed wraps without harm, and each byte is bits 16 to 23 of it: seed
// 3 becomes 3310558080, whose first byte is 83.
std::string Bytes(std::size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

bool SendText(platform::SocketHandle socket, const std::string& text) {
  std::vector<uint8_t> scratch;
  return SendPacketText(socket, text, scratch);
}

std::string ReadText(platform::SocketHandle socket) {
  std::vector<uint8_t> packet;
  // The marker tells a failed read from an empty packet, which would give "".
  if (!WinsockFile::Read(socket, packet, 1 << 20)) return "<failed>";
  return std::string(packet.begin(), packet.end());
}

// A file sent by one WinsockFile and received by another, on loopback.
struct Exchange {
  bool sent = false;
  bool received = false;
};

// Both sides must get the same fold flag, since the digest and its answer are packets that exist
// only with it. The link stays open until both sides have returned, so a side that fails must
// itself release the other or the test hangs.
Exchange Transfer(const std::string& path, const std::string& base, bool fold) {
  LoopbackPair link;
  auto sender = std::async(std::launch::async, [&] {
    WinsockFile file;
    return file.Send(link.client, fold, SameName, path, "", "");
  });
  WinsockFile file;
  Exchange result;
  result.received = file.Recv(link.server, fold, base);
  result.sent = sender.get();
  return result;
}

TEST(FileFold, FoldsEveryByteIntoItsPlaceModulo64) {
  std::string bytes(65, '\0');
  bytes[0] = 'Q';
  // Index 64 falls on place 0 again, where the two equal bytes cancel to zero under exclusive or.
  // The 0x0F at index 1 has no partner and stays.
  bytes[64] = 'Q';
  bytes[1] = 0x0F;
  const std::string fold = FoldBytes64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_EQ(fold.size(), 64u);
  EXPECT_EQ(fold[0], '\0');
  EXPECT_EQ(fold[1], 0x0F);
  // A null pointer is allowed when the length is zero.
  EXPECT_EQ(FoldBytes64(nullptr, 0), std::string(64, '\0'));
  const uint8_t three[] = {1, 2, 3};
  EXPECT_EQ(FoldBytes64(three, 3), std::string("\x01\x02\x03") + std::string(61, '\0'));
}

TEST(FileFold, AFoldBuiltPieceByPieceEqualsTheFoldOfTheWhole) {
  const std::string bytes = Bytes(1000, 3);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::string whole = FoldBytes64(data, bytes.size());
  // A plain byte-by-byte fold serves as an independent reference, so an error shared by
  // FoldBytes64 and Fold64 would still show.
  std::string bytewise(64, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytewise[i % 64] = static_cast<char>(bytewise[i % 64] ^ bytes[i]);
  EXPECT_EQ(whole, bytewise);
  // The cuts fall on, just before and past a 64-byte boundary, so the later pieces must continue
  // at the right place: after 130 bytes the next one goes to place 2. With 0 the first piece is
  // empty, and with 999 the second is one byte and the third empty.
  for (std::size_t first : {0, 1, 63, 64, 130, 999}) {
    SCOPED_TRACE(first);
    const std::size_t second = std::min<std::size_t>(7, bytes.size() - first);
    Fold64 fold;
    fold.Add(data, first);
    fold.Add(data + first, second);
    fold.Add(data + first + second, bytes.size() - first - second);
    EXPECT_EQ(fold.Text(), whole);
  }
}

TEST(ReceivedName, AcceptsRelativeNamesAndRefusesEveryEscape) {
  // Both kinds of slash separate parts, and an accepted name comes back with forward slashes.
  // Empty, "." and ".." parts, a colon and a zero byte are refused, even where the path as a whole
  // would stay inside, as in "a/./b". The last two rows fix the length limit: 254 passes and 255
  // does not.
  const struct {
    std::string name;
    std::string relative;  // "": refused
  } cases[] = {
      {"file.txt", "file.txt"},
      {"Viewer\\Logs\\a.log", "Viewer/Logs/a.log"},
      {"a/b\\c", "a/b/c"},
      {"..\\evil", ""},
      {"a/../../evil", ""},
      {"a/./b", ""},
      {"a//b", ""},
      {"a/", ""},
      {"/etc/passwd", ""},
      {"\\\\server\\share", ""},
      {"C:\\evil", ""},
      {"file:stream", ""},
      {std::string("a\0b", 3), ""},
      {"", ""},
      {std::string(254, 'n'), std::string(254, 'n')},
      {std::string(255, 'n'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    const CheckedName checked = CheckReceivedName(c.name);
    EXPECT_EQ(checked.accepted, !c.relative.empty()) << checked.refusal;
    if (!c.relative.empty()) {
      EXPECT_EQ(checked.relative, c.relative);
    }
  }
}

TEST(FileExchange, FilesArriveByteIdenticalWithAndWithoutTheFold) {
  for (bool fold : {false, true}) {
    // 64 bytes fill each place of the fold once, and 65 wrap the last byte onto place 0.
    for (std::size_t size : {std::size_t{1}, std::size_t{64}, std::size_t{65}, std::size_t{300000}}) {
      SCOPED_TRACE(std::to_string(size) + (fold ? " fold" : " plain"));
      TempFolder source, base;
      source.WriteFile("data.bin", Bytes(size, static_cast<uint32_t>(size)));
      const Exchange done = Transfer(source / "data.bin", base.Path(), fold);
      EXPECT_TRUE(done.sent);
      EXPECT_TRUE(done.received);
      EXPECT_EQ(ReadWholeFile(base / "data.bin"), ReadWholeFile(source / "data.bin"));
      EXPECT_EQ(RelativePathsUnder(base.Path()), std::set<std::string>{"data.bin"}) << "no temporary left";
    }
  }
}

TEST(FileExchange, AHeldFileIsNotSentAndKeepsItsTime) {
  TempFolder source, base;
  const std::string content = Bytes(1000, 7);
  source.WriteFile("held.bin", content);
  base.WriteFile("held.bin", content);
  // A time far in the past makes any rewrite visible, because a new file would carry the present
  // time.
  utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(utime((base / "held.bin").c_str(), &old), 0);
  const Exchange held = Transfer(source / "held.bin", base.Path(), true);
  // A file the receiver already holds counts as sent, although its content stayed behind.
  EXPECT_TRUE(held.sent);
  EXPECT_TRUE(held.received);
  struct stat info {};
  ASSERT_EQ(stat((base / "held.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1000000000);

  // Same length, other bytes: the fold differs and the file is replaced.
  source.WriteFile("held.bin", Bytes(1000, 8));
  const Exchange changed = Transfer(source / "held.bin", base.Path(), true);
  EXPECT_TRUE(changed.sent && changed.received);
  EXPECT_EQ(ReadWholeFile(base / "held.bin"), Bytes(1000, 8));
}

TEST(FileExchange, AMissingOrEmptyFileFailsBothSides) {
  TempFolder source, base;
  source.WriteFile("empty.bin", "");
  for (const char* name : {"missing.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    const Exchange done = Transfer(source / name, base.Path(), true);
    EXPECT_FALSE(done.sent);
    EXPECT_FALSE(done.received);
    EXPECT_TRUE(RelativePathsUnder(base.Path()).empty());
  }
}

TEST(FileExchange, AFileThatShrankSinceItsSizeWasTakenIsNotLoaded) {
  TempFolder source;
  source.WriteFile("f.bin", "12345");
  WinsockFile file;
  // Asking for 8 bytes of a 5-byte file must fail rather than fill up the buffer.
  EXPECT_FALSE(file.LoadFrom(source / "f.bin", 8)) << "three bytes would be zeros";
  EXPECT_TRUE(file.LoadFrom(source / "f.bin", 5));
  EXPECT_EQ(std::string(file.data.begin(), file.data.end()), "12345");
  EXPECT_EQ(file.name, source / "f.bin");
}

// A raw sender speaks for the peer: it sends the packets given, then reads what comes back.
struct RawSend {
  std::vector<std::string> packets;
  bool received = false;
  // With the fold this first holds the "Yes" or "No", which the receipt replaces if read_answer is
  // set. It stays empty if nothing was read.
  std::string answer;  // the receiver's last packet
};

// Runs a real receiver on its own thread against the given packets, sent in order, then closes the
// link. A short list therefore acts as a dropped connection, and a list with bad content shows how
// the receiver answers.
RawSend RunRawSender(std::vector<std::string> packets, const std::string& base, bool fold,
                     bool read_answer) {
  LoopbackPair link;
  RawSend result;
  auto receiver = std::async(std::launch::async, [&] {
    WinsockFile file;
    const bool received = file.Recv(link.server, fold, base);
    // Without this a reader on the client side would wait for an answer that never comes; with it
    // ReadText returns "<failed>".
    platform::CloseSocket(link.server);  // a receiver that gave up hangs up
    link.server = platform::kNoSocket;
    return received;
  });
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // A failed send just ends the script, as the receiver may already have hung up over an earlier
    // packet.
    if (!SendText(link.client, packets[i])) break;
    // Index 2 is the fold, after the name and the size. Its answer must be read here, or the
    // receipt read later would be taken from the wrong packet.
    if (fold && i == 2) result.answer = ReadText(link.client);  // "Yes" or "No" after the fold
  }
  if (read_answer) result.answer = ReadText(link.client);
  // Must come before the get below: a receiver still waiting for packets returns only once the
  // link ends.
  platform::CloseSocket(link.client);  // the drop
  link.client = platform::kNoSocket;
  result.received = receiver.get();
  return result;
}

std::string FoldOf(const std::string& content) {
  return FoldBytes64(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

TEST(FileExchange, RefusedNamesWriteNothingAnywhere) {
  TempFolder outside, base;
  // The link lies inside the base but leads out of it. "escape/evil.txt" looks harmless as text,
  // so it can be refused only by looking at the disk.
  std::filesystem::create_directory_symlink(outside.Path(), base / "escape");
  // The base already holds the link, so later listings are compared with this one and not with an
  // empty set.
  const std::set<std::string> before = RelativePathsUnder(base.Path());
  const std::string names[] = {
      "..\\evil.txt", "sub/../../evil.txt", outside / "evil.txt", std::string("evil\0.txt", 9),
      "escape/evil.txt", "escape\\deeper\\evil.txt", "C:\\evil.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const RawSend done = RunRawSender({name, "4", "evil"}, base.Path(), false, false);
    EXPECT_FALSE(done.received);
    EXPECT_TRUE(RelativePathsUnder(outside.Path()).empty());
    EXPECT_EQ(RelativePathsUnder(base.Path()), before);
  }
}

TEST(FileExchange, ADropAtAnyPacketLeavesNoFile) {
  const std::string content = "content!";
  for (bool fold : {false, true}) {
    std::vector<std::string> all = {"sub\\f.bin", "8"};
    if (fold) all.push_back(FoldOf(content));
    all.push_back(content);
    // Stops one short of the full list, so the last round lacks just the content. With the fold
    // that makes four rounds, with 0 to 3 packets sent.
    for (std::size_t sent = 0; sent < all.size(); ++sent) {
      SCOPED_TRACE(std::to_string(sent) + (fold ? " fold" : " plain"));
      TempFolder base;
      const RawSend done = RunRawSender({all.begin(), all.begin() + static_cast<long>(sent)}, base.Path(), fold, false);
      EXPECT_FALSE(done.received);
      EXPECT_FALSE(std::filesystem::exists(base / "sub/f.bin"));
      // The folder may be made before the content arrives, so it may remain; any other path would
      // be a leftover file or temporary.
      for (const std::string& path : RelativePathsUnder(base.Path())) EXPECT_EQ(path, "sub");
    }
  }
}

// The content streams in pieces, so a drop can come inside it, after part of it was written
// to disk: the temporary must go too.
TEST(FileExchange, ADropInsideTheContentLeavesNoFileNorTemporary) {
  // These 3145728 bytes must be more than one window of WriteStreamed, or the fill would be called
  // once and the content would go out whole.
  constexpr uint32_t kAnnounced = 3u << 20;
  TempFolder base;
  LoopbackPair link;
  auto receiver = std::async(std::launch::async, [&] { return WinsockFile().Recv(link.server, false, base.Path()); });
  ASSERT_TRUE(SendText(link.client, "sub\\f.bin"));
  ASSERT_TRUE(SendText(link.client, std::to_string(kAnnounced)));
  int fills = 0;
  // The fill returns true on its first call only, so the first window is sent and the second call
  // ends the stream.
  const bool finished = WinsockFile::WriteStreamed(
      kAnnounced, [&fills](uint8_t* data, std::size_t length) { std::fill_n(data, length, uint8_t{7}); return ++fills == 1; },
      [&link](const uint8_t* data, std::size_t length) { return platform::SendSome(link.client, data, length); });
  EXPECT_FALSE(finished);
  EXPECT_EQ(fills, 2) << "one window of the content went out before the drop";
  platform::CloseSocket(link.client);
  EXPECT_FALSE(receiver.get());
  for (const std::string& path : RelativePathsUnder(base.Path())) EXPECT_EQ(path, "sub");
}

// The sender reads the file as it sends: one that shrinks after its size and fold went out
// cannot finish its content and must not pad it. The sender fails and hangs up its side, so
// the receiver fails at once instead of waiting for the missing bytes.
TEST(FileExchange, AFileThatShrinksWhileSentFailsBothSidesWithoutPadding) {
  constexpr std::size_t kSize = 3u << 20;
  // With 0 there is nothing left to read. With 1048676 bytes the file ends partway, 2097052 bytes
  // short of the announced size.
  for (std::size_t left : {std::size_t{0}, std::size_t{(1u << 20) + 100}}) {
    SCOPED_TRACE(left);
    TempFolder source;
    source.WriteFile("f.bin", Bytes(kSize, 5));
    LoopbackPair link;
    auto sender = std::async(std::launch::async, [&] {
      return WinsockFile().Send(link.client, true, SameName, source / "f.bin", "", "");
    });
    EXPECT_EQ(ReadText(link.server), "f.bin");
    EXPECT_EQ(ReadText(link.server), std::to_string(kSize));
    EXPECT_EQ(ReadText(link.server), FoldOf(Bytes(kSize, 5)));
    // The three packets read above prove that size and fold were taken from the whole file, and
    // the sender now waits for its answer. Cutting the file before the "Yes" therefore always
    // comes before the content is read.
    std::filesystem::resize_file(source / "f.bin", left);
    ASSERT_TRUE(SendText(link.server, "Yes"));
    std::vector<uint8_t> content;
    EXPECT_FALSE(WinsockFile::Read(link.server, content, kSize));
    EXPECT_FALSE(sender.get());
  }
}

TEST(FileExchange, TheReceiptTellsTheTimeOrTheFailure) {
  // The answer is a pattern that must match the whole receipt. Too little content is answered with
  // a failure text, while too much, or a size that is no valid number, ends the link with no
  // receipt, seen as "<failed>". "5x" is read as 5.
  const struct {
    const char* label;
    std::vector<std::string> packets;
    bool received;
    const char* answer;
  } cases[] = {
      {"stored", {"f.bin", "5", "hello"}, true, "Got It In [0-9]+\\.[0-9]{5} Seconds"},
      {"size with letters after the digits", {"f.bin", "5x", "hello"}, true, "Got It In .*"},
      {"shorter than announced", {"f.bin", "9", "hello"}, false, "SAVE FILE FAILED"},
      {"longer than announced", {"f.bin", "2", "hello"}, false, "<failed>"},
      {"size not a number", {"f.bin", "x5", "hello"}, false, "<failed>"},
      {"negative size", {"f.bin", "-5", "hello"}, false, "<failed>"},
      {"empty content", {"f.bin", "0", ""}, true, "Got It In .*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base;
    const RawSend done = RunRawSender(c.packets, base.Path(), false, true);
    EXPECT_EQ(done.received, c.received);
    EXPECT_THAT(done.answer, MatchesRegex(c.answer));
    // A size of 0 with empty content is received and gets its receipt, yet makes no file, so
    // success alone does not mean that one exists.
    EXPECT_EQ(std::filesystem::exists(base / "f.bin"), c.received && c.packets[2] != "");
  }
}

TEST(FileExchange, AFileThatCannotBeSavedIsAFailureOnBothSides) {
  TempFolder source, base;
  source.WriteFile("f.bin", "data");
  std::filesystem::create_directory(base / "f.bin");  // a folder where the file should go
  const Exchange done = Transfer(source / "f.bin", base.Path(), false);
  // The sender has to learn of the failed save from the other side; having put its bytes on the
  // link is not enough for success.
  EXPECT_FALSE(done.sent);
  EXPECT_FALSE(done.received);
  // The folder is still there and no temporary was left beside it.
  EXPECT_EQ(RelativePathsUnder(base.Path()), std::set<std::string>{"f.bin"});
}

}  // namespace

}  // namespace file_exchange_test

/*
 * Checks that a folder sent through one end of a loopback link is rebuilt under a base folder at
 * the other, and that bad input leaves nothing harmful behind. Whole transfers run the sender on
 * its own thread while the test thread receives, because the two sides wait for each other's
 * packets. The bad-packet test plays the sender by hand instead. Results are judged from both
 * return values and from the listing of the base folder, which is a fresh temporary folder for
 * each test or case.
 */
#include "network/WinsockDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "loopback_pair.h"
#include "network/PacketText.h"
#include "support/TempFolder.h"

namespace {

// The peer's name: the local path without the sent folder's text (given as a).
std::string RelativeToA(const std::string& path, const std::string& a, const std::string&) {
  // The cut goes by length alone, so the path must start with a. The callers pass a with its
  // closing slash: "/t/src/sub/x" less "/t/src/" leaves "sub/x", with no leading slash that would
  // make it absolute.
  return path.substr(a.size());
}

struct Outcome {
  bool sent = false;
  bool received = false;
};

// The link and folder are captured by reference, so they are declared before the future and
// outlive the sender's thread. A sender run on this thread would block waiting for answers that
// nobody had yet given.
Outcome TransferFolder(const TempFolder& source, const std::string& base) {
  LoopbackPair link;
  const std::string folder = source.Path() + "/";
  auto sender = std::async(std::launch::async, [&] {
    return WinsockDirectory::SendDirectory(link.client, folder, true, RelativeToA, folder, "");
  });
  Outcome outcome;
  outcome.received = WinsockDirectory::RecvDirectory(link.server, "Updates", "test", base);
  outcome.sent = sender.get();
  return outcome;
}

// Gives nanoseconds since the epoch, or -1 when the path cannot be read: 2 s and 5 ns become
// 2000000005. Whole seconds would miss a file written again within the same second.
int64_t ModifiedTime(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec
                                        : -1;
}

TEST(DirectoryExchange, ATreeArrivesWholeAndASecondRunSendsNothingAgain) {
  TempFolder source, base;
  source.WriteFile("top.txt", "top level");
  // The explicit length of 4 is needed because the content starts with a zero byte, where a plain
  // C string would end.
  source.WriteFile("sub/inner.bin", std::string("\0\1\2\3", 4));
  // No file path mentions this folder, so it can arrive only if folders are sent in their own
  // right.
  std::filesystem::create_directory(source / "empty");
  const Outcome first = TransferFolder(source, base.Path());
  EXPECT_TRUE(first.sent);
  EXPECT_TRUE(first.received);
  // This compares names only; the contents are checked separately below.
  EXPECT_EQ(RelativePathsUnder(base.Path()), RelativePathsUnder(source.Path()));
  EXPECT_EQ(ReadWholeFile(base / "top.txt"), "top level");
  EXPECT_EQ(ReadWholeFile(base / "sub/inner.bin"), std::string("\0\1\2\3", 4));

  const int64_t before = ModifiedTime(base / "sub/inner.bin");
  const Outcome second = TransferFolder(source, base.Path());
  EXPECT_TRUE(second.sent && second.received);
  EXPECT_EQ(ModifiedTime(base / "sub/inner.bin"), before) << "held files are not written again";
}

TEST(DirectoryExchange, CountsAreReadLikeTheDecimalTheyShouldBe) {
  const struct {
    const char* text;
    bool read;
    int32_t count;
  } cases[] = {
      {"3", true, 3}, {"  12 \r\n", true, 12}, {"7abc", true, 7}, {"-2", true, -2},
      {"abc", false, 0}, {"", false, 0}, {"   ", false, 0}, {"99999999999", false, 0},
  };
  // Blanks in front are skipped and reading stops at the first character that is no digit, so
  // "7abc" gives 7. A number too big for int32_t, such as 99999999999, is refused rather than cut
  // down.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t count = 0;
    EXPECT_EQ(WinsockDirectory::ReadCount(c.text, count), c.read);
    // The value left in count after a failed read is not part of the contract.
    if (c.read) {
      EXPECT_EQ(count, c.count);
    }
  }
}

// Raw packets from the peer's side: the receive fails, creates nothing, and does not wait for
// packets that will never come.
TEST(DirectoryExchange, BadCountsAndEscapingFolderNamesFailTheReceive) {
  const struct {
    const char* label;
    std::vector<std::string> packets;
  } cases[] = {
      {"folder count of letters", {"abc"}},
      {"empty folder count", {""}},
      {"file count of letters", {"0", "abc"}},
      {"folder climbing out", {"1", "../out"}},
      {"absolute folder", {"1", "/tmp/out"}},
      {"drop before the file count", {"1", "fine"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder base;
    LoopbackPair link;
    std::vector<uint8_t> scratch;
    // All packets are sent before anyone reads, which works on one thread because they are small
    // enough to wait in the socket's buffer.
    for (const std::string& packet : c.packets) ASSERT_TRUE(SendPacketText(link.client, packet, scratch));
    // Closing before the receive puts an end of stream behind the last packet, so a receiver that
    // wants more fails instead of hanging the test.
    platform::CloseSocket(link.client);
    link.client = platform::kNoSocket;
    EXPECT_FALSE(WinsockDirectory::RecvDirectory(link.server, "Updates", "test", base.Path()));
    const std::set<std::string> listing = RelativePathsUnder(base.Path());
    // In the last case the folder "fine" is a valid name and may have been made before the drop,
    // so both listings are accepted.
    EXPECT_TRUE(listing.empty() || listing == std::set<std::string>{"fine"});
    // "../out" would land beside the base, where the listing above cannot show it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(base.Path()).parent_path() / "out"));
  }
}

// A receiver that takes only some of what a folder holds: what it declines is answered "No" and
// never sent, what it refuses ends the exchange, and in neither case is anything of it written; no
// folder is made for names alone.
TEST(DirectoryExchange, AJudgeDecidesEachFileBeforeAnythingOfItIsWritten) {
  // judge's answer for "big.bin" -> both sides' results, what lands beside small.txt (which the
  // listing may put after big.bin, and a refusal then leaves out)
  const struct {
    const char* label;
    FileOfferAnswer forBig;
    bool completes;
    std::set<std::string> landed;
  } cases[] = {
      {"taken", FileOfferAnswer::kTake, true, {"sub", "sub/big.bin"}},
      {"declined", FileOfferAnswer::kDecline, true, {}},
      {"refused", FileOfferAnswer::kRefuse, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder source, base;
    source.WriteFile("small.txt", "small");
    source.WriteFile("sub/big.bin", std::string(100000, 'b'));
    std::filesystem::create_directory(source / "empty");
    LoopbackPair link;
    const std::string folder = source.Path() + "/";
    auto sender = std::async(std::launch::async, [&] {
      return WinsockDirectory::SendDirectory(link.client, folder, true, RelativeToA, folder, "");
    });
    // Holds each offer as path and size, for example "small.txt 5", so one lookup checks both.
    std::set<std::string> judged;
    const FileOfferJudge judge = [&](const std::string& relative, int64_t size) {
      judged.insert(relative + " " + std::to_string(size));
      return FileOfferDecision{relative == "sub/big.bin" ? c.forBig : FileOfferAnswer::kTake, "test"};
    };
    EXPECT_EQ(WinsockDirectory::RecvDirectory(link.server, "Updates", "test", base.Path(), judge), c.completes);
    if (!c.completes) platform::WakeSocket(link.server);  // a refusal gives the link up
    // This waits for the sender to return, so it has to follow the wake: after a refusal the
    // sender may still be blocked on the link.
    EXPECT_EQ(sender.get(), c.completes);
    EXPECT_EQ(judged.count("sub/big.bin 100000"), 1u);
    // After a refusal small.txt may never have been offered, so the count of two holds only for a
    // completed exchange.
    if (c.completes) {
      EXPECT_EQ(judged.size(), 2u);
    }
    std::set<std::string> landed = RelativePathsUnder(base.Path());
    // erase returns 1 if small.txt had landed and 0 if not, which must agree with whether it was
    // offered. It also takes the name out, so that the rest can be compared with the case's set.
    EXPECT_EQ(landed.erase("small.txt"), judged.count("small.txt 5"));
    EXPECT_EQ(landed, c.landed);
  }
}

TEST(DirectoryExchange, AnEmptyFolderIsTwoZeroCounts) {
  TempFolder source, base;
  const Outcome done = TransferFolder(source, base.Path());
  EXPECT_TRUE(done.sent && done.received);
  EXPECT_TRUE(RelativePathsUnder(base.Path()).empty());
}

}  // namespace

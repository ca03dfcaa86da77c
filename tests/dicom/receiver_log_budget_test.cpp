// What the receiver's log budget writes, leaves out and says it left out, and which lines about a
// peer pass whatever the budget.
#include <gtest/gtest.h>

#include <string>

#include "dicom/ReceiverLog.h"
#include "dicom/ReceiverLogBudget.h"
#include "gui/log_tail.h"

namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point kStart{};
}  // namespace

// Under a flood the summary said only how many lines were left out, not of which kind. Now it
// counts acceptances, refusals, aborts and the others, and a line that must pass does.
TEST(ReceiverLogBudget, LeavesOutPastTheBudgetAndCountsEachKind) {
  LogTail log;
  LineBudget budget(2, "associations", true, kStart);
  const char* lines[] = {"Association Accepted from peer 10.0.0.1", "Association Rejected: 16 at once",
                         "Association Refused: its request cannot be read", "Association Aborted: too slow",
                         "Association Rejected: again", "Association Accepted from peer 10.0.0.2",
                         "DUL: illegal PDU"};
  int written = 0;
  for (const char* line : lines)
    written += budget.Write(line, LinePass::kWithinBudget, kStart + std::chrono::seconds(1));
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(budget.Write("Association Rejected: Calling AE Title Not Allowed: SCANNER", LinePass::kAlways,
                           kStart + std::chrono::seconds(2)))
      << "a line that must pass is written past the budget";
  budget.Flush(kStart + std::chrono::seconds(59));
  EXPECT_FALSE(log.Contains("left out")) << "no summary before the minute is over";
  budget.Flush(kStart + std::chrono::seconds(61));
  const std::string text = log.Text();
  EXPECT_NE(text.find("StoreSCP: Association Rejected: Calling AE Title Not Allowed: SCANNER"), std::string::npos);
  EXPECT_NE(text.find("StoreSCP: 5 more lines about associations were left out of the log in the last minute: "
                      "1 acceptances, 2 refusals, 1 aborts, 1 other"),
            std::string::npos)
      << text;
  EXPECT_TRUE(budget.Write("Association Aborted: x", LinePass::kWithinBudget, kStart + std::chrono::seconds(62)))
      << "a new minute, a new budget";
}

// Under a flood no line said that an honest sender was refused or cut. Now a line about an address
// that stored an object passes, and so does each address's first refusal of a minute.
TEST(ReceiverLogBudget, NamesStorersAndEachAddressFirstRefusalOfAMinute) {
  NamedPeers named(kStart);
  const auto at = [](int seconds) { return kStart + std::chrono::seconds(seconds); };
  const auto always = [&](const std::string& address, PeerLineKind kind, int seconds, bool stored_object = false) {
    return named.Pass(address, kind, stored_object, at(seconds)) == LinePass::kAlways;
  };
  EXPECT_TRUE(always("10.0.0.1", PeerLineKind::kRefusal, 1));
  EXPECT_FALSE(always("10.0.0.1", PeerLineKind::kRefusal, 2)) << "one a minute";
  EXPECT_TRUE(always("10.0.0.2", PeerLineKind::kRefusal, 2)) << "each address";
  EXPECT_FALSE(always("10.0.0.3", PeerLineKind::kAbort, 2)) << "an abort of a stranger may be left out";
  EXPECT_TRUE(always("10.0.0.1", PeerLineKind::kRefusal, 61)) << "again in the next minute";
  named.NoteStoring("10.0.0.9");
  EXPECT_TRUE(always("10.0.0.9", PeerLineKind::kAbort, 62));
  EXPECT_TRUE(always("10.0.0.9", PeerLineKind::kRefusal, 62));
  EXPECT_TRUE(always("10.0.0.9", PeerLineKind::kRefusal, 63)) << "a storer's refusals";
  EXPECT_FALSE(always("10.0.0.9", PeerLineKind::kAcceptance, 63)) << "an acceptance comes with its first object";
  EXPECT_TRUE(always("10.0.0.8", PeerLineKind::kAbort, 63, true)) << "the abort of an association that stored";
  EXPECT_TRUE(always("10.0.0.8", PeerLineKind::kAbort, 63)) << "whose address is a storer's from then on";
  // Bounded: the oldest storer is forgotten, and past the addresses a minute names the rest wait.
  for (std::size_t i = 0; i < kMostStoringAddresses; ++i) named.NoteStoring("10.1." + std::to_string(i));
  EXPECT_FALSE(always("10.0.0.9", PeerLineKind::kAbort, 64));
  for (std::size_t i = 0; i < kMostAddressesNamedPerMinute; ++i)
    named.Pass("10.2." + std::to_string(i), PeerLineKind::kRefusal, false, at(130));
  EXPECT_FALSE(always("10.3.0.1", PeerLineKind::kRefusal, 131));
}

// A device that stored an object and then retried refused associations without a pause had every
// refusal written: 54,683 lines in a minute. Now an address that stored an object has its own
// bound a minute, and all of them one together; past it their lines are left out, and the summary
// counts them apart.
TEST(ReceiverLogBudget, BoundsTheLinesOfAddressesThatStoredAndCountsTheRest) {
  LogTail log;
  NamedPeers named(kStart);
  // Room for the storer's bound and one line more.
  LineBudget budget(kStorerLinesPerMinute + 1, "associations", true, kStart);
  const auto at = [](int seconds) { return kStart + std::chrono::seconds(seconds); };
  // Writes the line about the address as the receiver does; whether it went into the log.
  const auto log_line = [&](const std::string& address, const std::string& line, int seconds) {
    return budget.Write(line, named.Pass(address, KindOfPeerLine(line), false, at(seconds)), at(seconds));
  };
  named.NoteStoring("10.0.0.9");
  const std::string refusal = "Association Rejected: Calling AE Title Not Allowed: RENAMED (peer 10.0.0.9)";
  int written = 0;
  for (int i = 0; i < 3 * kStorerLinesPerMinute; ++i) written += log_line("10.0.0.9", refusal, 1);
  written += log_line("10.0.0.9", "Association Aborted: too slow (peer 10.0.0.9)", 2);
  EXPECT_EQ(written, kStorerLinesPerMinute) << "its own bound";
  EXPECT_TRUE(log_line("10.0.0.1", "Association Accepted from peer 10.0.0.1", 3))
      << "the lines left out took nothing of the budget";
  EXPECT_TRUE(log_line("10.0.0.9", refusal, 61)) << "a new minute, a new bound";
  const std::string text = log.Text();
  EXPECT_NE(text.find("StoreSCP: " + std::to_string(2 * kStorerLinesPerMinute + 1) +
                      " more lines about associations were left out of the log in the last minute: 0 acceptances, " +
                      std::to_string(2 * kStorerLinesPerMinute) + " refusals, 1 aborts, 0 other; " +
                      std::to_string(2 * kStorerLinesPerMinute + 1) +
                      " of them about addresses that stored an object, past their own bound (" +
                      std::to_string(kStorerLinesPerMinute) + " lines a minute each, " +
                      std::to_string(kAllStorersLinesPerMinute) + " in all)\n"),
            std::string::npos)
      << text;
  // All of them together: past the bound of all, a storer that wrote nothing yet waits too.
  const int storers = kAllStorersLinesPerMinute / kStorerLinesPerMinute;
  for (int i = 0; i < storers + 1; ++i) named.NoteStoring("10.1." + std::to_string(i));
  int passed = 0;
  for (int i = 0; i < storers + 1; ++i)
    for (int line = 0; line < kStorerLinesPerMinute; ++line)
      passed += named.Pass("10.1." + std::to_string(i), PeerLineKind::kAbort, false, at(130)) == LinePass::kAlways;
  EXPECT_EQ(passed, kAllStorersLinesPerMinute);
  EXPECT_EQ(named.Pass("10.1.0", PeerLineKind::kRefusal, false, at(191)), LinePass::kAlways) << "the next minute";
  named.Restart(at(192));  // a new run of the receiver
  EXPECT_EQ(named.Pass("10.1.0", PeerLineKind::kAbort, false, at(193)), LinePass::kWithinBudget)
      << "no address is a storer's any more";
}

// While storing addresses flooded with refused associations, a device that had stored and then
// called a wrong AE title left no line: the bound of all storers' lines was spent before its first
// refusal. Now each address's first refusal of a minute passes whatever the storers spent, and
// past the addresses a minute names, the refusals left out are counted apart.
TEST(ReceiverLogBudget, EachAddressFirstRefusalPassesPastTheStorersBoundsAndThoseUnnamedAreCounted) {
  LogTail log;
  NamedPeers named(kStart);
  // Room for the storers' lines, the device's first refusal and one line more.
  LineBudget budget(kAllStorersLinesPerMinute + 2, "associations", true, kStart);
  const auto at = [](int seconds) { return kStart + std::chrono::seconds(seconds); };
  const auto log_line = [&](const std::string& address, const std::string& line, int seconds) {
    return budget.Write(line, named.Pass(address, KindOfPeerLine(line), false, at(seconds)), at(seconds));
  };
  const int storers = kAllStorersLinesPerMinute / kStorerLinesPerMinute;
  for (int i = 0; i < storers; ++i) {
    const std::string address = "10.1." + std::to_string(i);
    named.NoteStoring(address);
    for (int line = 0; line < kStorerLinesPerMinute; ++line)
      log_line(address, "Association Rejected: Calling AE Title Not Allowed: RENAMED (peer " + address + ")", 1);
  }
  named.NoteStoring("10.0.0.9");
  int written = 0;
  for (int i = 0; i < 6; ++i)
    written += log_line("10.0.0.9", "Association Rejected: Bad Called AE Title: WRONG (peer 10.0.0.9)", 2);
  EXPECT_EQ(written, 1) << "its first refusal of the minute, and no more";
  EXPECT_EQ(named.Pass("10.1.0", PeerLineKind::kAbort, false, at(2)), LinePass::kPastStorerBound)
      << "a storer's first refusal counted toward its own bound";

  // Past the addresses a minute names, a refusal takes the budget.
  for (std::size_t i = 0; i < kMostAddressesNamedPerMinute; ++i)
    named.Pass("10.2." + std::to_string(i), PeerLineKind::kRefusal, false, at(3));
  EXPECT_TRUE(log_line("10.3.0.1", "Association Rejected: Calling AE Title Not Allowed: X (peer 10.3.0.1)", 4));
  EXPECT_FALSE(log_line("10.3.0.2", "Association Rejected: Calling AE Title Not Allowed: X (peer 10.3.0.2)", 4));
  budget.Flush(at(61));
  EXPECT_TRUE(log.Contains("StoreSCP: 6 more lines about associations were left out of the log in the last minute: "
                           "0 acceptances, 6 refusals, 0 aborts, 0 other; 5 of them about addresses that stored an "
                           "object, past their own bound (" +
                           std::to_string(kStorerLinesPerMinute) + " lines a minute each, " +
                           std::to_string(kAllStorersLinesPerMinute) + " in all); 1 of them refusals of addresses "
                           "past the " + std::to_string(kMostAddressesNamedPerMinute) +
                           " whose first refusal in the minute was written\n"))
      << log.Text();
  EXPECT_EQ(named.Pass("10.3.0.2", PeerLineKind::kRefusal, false, at(62)), LinePass::kAlways)
      << "named in the next minute";
}

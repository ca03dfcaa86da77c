// What the receiver's log budget writes, leaves out and says it left out, and which lines about a
// peer pass whatever the budget.
#include <gtest/gtest.h>

#include <string>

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
  for (const char* line : lines) written += budget.Write(line, false, kStart + std::chrono::seconds(1));
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(budget.Write("Association Rejected: Calling AE Title Not Allowed: SCANNER", true,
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
  EXPECT_TRUE(budget.Write("Association Aborted: x", false, kStart + std::chrono::seconds(62)))
      << "a new minute, a new budget";
}

// Under a flood no line said that an honest sender was refused or cut. Now a line about an address
// that stored an object passes, and so does each address's first refusal of a minute.
TEST(ReceiverLogBudget, NamesStorersAndEachAddressFirstRefusalOfAMinute) {
  NamedPeers named(kStart);
  const auto at = [](int seconds) { return kStart + std::chrono::seconds(seconds); };
  EXPECT_TRUE(named.MustWrite("10.0.0.1", PeerLineKind::kRefusal, at(1)));
  EXPECT_FALSE(named.MustWrite("10.0.0.1", PeerLineKind::kRefusal, at(2))) << "one a minute";
  EXPECT_TRUE(named.MustWrite("10.0.0.2", PeerLineKind::kRefusal, at(2))) << "each address";
  EXPECT_FALSE(named.MustWrite("10.0.0.3", PeerLineKind::kAbort, at(2))) << "an abort of a stranger may be left out";
  EXPECT_TRUE(named.MustWrite("10.0.0.1", PeerLineKind::kRefusal, at(61))) << "again in the next minute";
  named.NoteStoring("10.0.0.9");
  EXPECT_TRUE(named.MustWrite("10.0.0.9", PeerLineKind::kAbort, at(62)));
  EXPECT_TRUE(named.MustWrite("10.0.0.9", PeerLineKind::kRefusal, at(62)));
  EXPECT_TRUE(named.MustWrite("10.0.0.9", PeerLineKind::kRefusal, at(63))) << "a storer's every refusal";
  // Bounded: the oldest storer is forgotten, and past the addresses a minute names the rest wait.
  for (std::size_t i = 0; i < kMostStoringAddresses; ++i) named.NoteStoring("10.1." + std::to_string(i));
  EXPECT_FALSE(named.MustWrite("10.0.0.9", PeerLineKind::kAbort, at(64)));
  for (std::size_t i = 0; i < kMostAddressesNamedPerMinute; ++i)
    named.MustWrite("10.2." + std::to_string(i), PeerLineKind::kRefusal, at(130));
  EXPECT_FALSE(named.MustWrite("10.3.0.1", PeerLineKind::kRefusal, at(131)));
}

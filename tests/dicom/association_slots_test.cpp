// Whom the receiver's watchdog cuts on its turn, and with which line: a request past its time-out,
// an association past its deadline, one whose object comes in below the least rate; no one else.
// Each case tracks one end of a loopback connection and runs a turn at a chosen time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ReceiverLogLines.h"
#include "dicom/AssociationSlots.h"
#include "network/loopback_pair.h"
#include "platform/WaitingConnections.h"

namespace {
// Waits until the socket has received this many bytes, unread.
bool ReceivedUnread(int socket, int bytes) {
  if (bytes == 0) return true;
  platform::SetReadThreshold(socket, bytes);
  std::vector<char> buffer(bytes);
  for (int turn = 0; turn < 300; ++turn) {
    if (platform::PeekWaiting(socket, buffer.data(), buffer.size()) >= bytes) return true;
    platform::WaitForActivity({socket}, 100);
  }
  return false;
}
}  // namespace

TEST(AssociationSlots, TheWatchdogCutsWhatIsOverdueOrTooSlowAndNoOneElse) {
  using Clock = AssociationSlots::Clock;
  using std::chrono::seconds;
  SlotRules rules;
  rules.request_timeout = 5;
  rules.association_deadline = 30;
  rules.min_transfer_bytes = 100;
  rules.min_transfer_seconds = 2;
  SlotRules no_rate_check = rules;
  no_rate_check.min_transfer_bytes = 0;
  struct Case {
    const char* what;
    SlotRules rules;
    bool association;  // its request has come
    int request_deadline;  // seconds from the start
    bool object_arriving;
    int sent;  // bytes the peer sends while the object arrives
    bool cut_before;  // the receiver cut it already, and said so
    int turn;  // the watchdog's turn, seconds after the bytes came
    const char* line;  // "": none, and it is kept
  };
  const Case cases[] = {
      {"a request past its time-out", rules, false, 0, false, 0, false, 1,
       "Association Refused: no usable association request within 5 s (peer P)"},
      {"a request within its time-out", rules, false, 5, false, 0, false, 1, ""},
      {"an association past its deadline", rules, true, 5, false, 0, false, 30,
       "Association Aborted: it outlived its deadline of 30 s (peer P)"},
      {"an idle association within its deadline", rules, true, 5, false, 0, false, 29, ""},
      {"an object below the least rate", rules, true, 5, true, 99, false, 2,
       "Association Aborted: 99 bytes of an object came in 2 s, fewer than the least 100 (peer P)"},
      {"an object at the least rate", rules, true, 5, true, 100, false, 2, ""},
      {"an object whose stretch is not over", rules, true, 5, true, 0, false, 1, ""},
      {"an object with the rate check off", no_rate_check, true, 5, true, 0, false, 2, ""},
      {"a cut association past its deadline: no second line", rules, true, 5, false, 0, true, 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiverLogLines log;
    AssociationSlots slots([&] { return c.rules; });
    LoopbackPair pair;
    const int socket = pair.server;
    slots.Track(socket, "peer P", Clock::now() + seconds(c.request_deadline));
    if (c.association) slots.TrackAssociation(socket, "peer P");
    if (c.object_arriving) slots.MarkObjectArriving(socket, true);
    if (c.cut_before) slots.Cut(socket);
    if (c.sent > 0) {
      ASSERT_EQ(platform::SendSome(pair.client, std::string(c.sent, 'x').data(), c.sent), c.sent);
      ASSERT_TRUE(ReceivedUnread(socket, c.sent));
    }
    slots.Watch(Clock::now() + seconds(c.turn));

    const bool cut = *c.line != '\0' || c.cut_before;
    EXPECT_EQ(slots.WasCut(socket), cut);
    EXPECT_EQ(log.Lines(), *c.line != '\0' ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    if (cut) {
      char byte = 0;
      EXPECT_EQ(platform::ReceiveSome(pair.client, &byte, 1), 0) << "the peer sees its connection end";
    }
    slots.Forget(socket);
  }
}

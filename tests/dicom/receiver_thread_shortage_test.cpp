// The DICOM receiver when the system gives it fewer threads than it asks for (its address space
// or its thread limit reached), as a thread start that fails by injection.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcuid.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverUnderTest.h"
#include "TestAssociation.h"
#include "gui/log_tail.h"
#include "platform/SizedThread.h"

namespace {
// Lifts the injected failure whatever the test's end.
struct ThreadStartsAllowed {
  explicit ThreadStartsAllowed(int count) { platform::FailSizedThreadStartsAfter(count); }
  ~ThreadStartsAllowed() { platform::FailSizedThreadStartsAfter(-1); }
};

const std::vector<std::string> kUncompressed = {UID_LittleEndianExplicitTransferSyntax};

// Waits at most 30 s until the program log holds the text; whether it does.
bool WaitForLine(const LogTail& log, const std::string& text) {
  for (int i = 0; i < 300 && !log.Contains(text); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return log.Contains(text);
}
}  // namespace

// A receiving thread that could not be started ended the program at its start ("SizedThread:
// Resource temporarily unavailable"). Its threads now start as associations come: when the 15th is
// refused, with 14 of its 56 threads it serves a quarter of its 16 associations at once, says so,
// and refuses the next one as past its limit once a thread is free to answer it.
TEST(StoreSCPThreads, WithFewerThreadsThanAskedTheReceiverServesFewerAssociationsAtOnce) {
  LogTail log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(16));
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(32));
  ASSERT_TRUE(receiver.Receiver().SetGiveWayBytes(0));
  const ThreadStartsAllowed allowed(14);
  ASSERT_TRUE(receiver.Start());
  AssociationRequest request;
  request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
  std::vector<std::unique_ptr<TestAssociation>> held;
  for (int i = 0; i < 14; ++i) {
    request.calling = "PEER" + std::to_string(i);
    held.push_back(std::make_unique<TestAssociation>(receiver.Port(), request));
    ASSERT_TRUE(held.back()->Accepted()) << i;
  }
  EXPECT_FALSE(log.Contains("receiving threads started")) << log.Text();
  std::thread fifteenth([&] {
    request.calling = "FIFTEENTH";
    TestAssociation refused(receiver.Port(), request);
    EXPECT_FALSE(refused.Accepted());
    EXPECT_EQ(refused.Rejection().result, ASC_RESULT_REJECTEDTRANSIENT);
  });
  EXPECT_TRUE(WaitForLine(log, "StoreSCP: 14 of 56 receiving threads started (SizedThread: Resource temporarily "
                          "unavailable); at most 4 associations at once, not 16"))
      << log.Text();
  held.pop_back();  // its thread answers the fifteenth
  fifteenth.join();
  EXPECT_EQ(held.front()->Echo(), 0) << "those served go on";
  held.clear();
  for (int i = 0; i < 300 && receiver.Receiver().ActiveAssociations() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 4; ++i) {
    request.calling = "AGAIN" + std::to_string(i);
    held.push_back(std::make_unique<TestAssociation>(receiver.Port(), request));
    EXPECT_TRUE(held.back()->Accepted()) << i;
  }
  request.calling = "FIFTH";
  TestAssociation fifth(receiver.Port(), request);
  EXPECT_FALSE(fifth.Accepted());
}

// With no receiving thread at all it does not listen, and says why.
TEST(StoreSCPThreads, WithoutAnyReceivingThreadTheReceiverDoesNotListen) {
  LogTail log;
  ReceiverUnderTest receiver;
  {
    const ThreadStartsAllowed allowed(0);
    EXPECT_FALSE(receiver.Start());
  }
  EXPECT_EQ(receiver.Port(), -1);
  EXPECT_TRUE(log.Contains("no receiving thread can be started (SizedThread: Resource temporarily unavailable); "
                           "not listening"))
      << log.Text();
  EXPECT_TRUE(receiver.Start()) << "it starts again once threads can be had";
}

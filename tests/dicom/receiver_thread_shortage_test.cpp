// The DICOM receiver when the system gives it fewer threads than it asks for (its address space
// or its thread limit reached), as a thread start that fails by injection.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcuid.h>

#include <memory>
#include <string>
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
}  // namespace

// A receiving thread that could not be started ended the program at its start ("SizedThread:
// Resource temporarily unavailable"). With half of its 48 threads it serves half of its 8
// associations at once, says so, and refuses the next one as past its limit.
TEST(StoreSCPThreads, WithFewerThreadsThanAskedTheReceiverServesFewerAssociationsAtOnce) {
  LogTail log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(8));
  ASSERT_TRUE(receiver.Receiver().SetGiveWayBytes(0));
  {
    const ThreadStartsAllowed allowed(24);
    ASSERT_TRUE(receiver.Start());
  }
  EXPECT_TRUE(log.Contains("StoreSCP: 24 of 48 receiving threads started (SizedThread: Resource temporarily "
                           "unavailable); at most 4 associations at once, not 8"))
      << log.Text();
  AssociationRequest request;
  request.proposals = {{UID_VerificationSOPClass, kUncompressed}};
  std::vector<std::unique_ptr<TestAssociation>> served;
  for (int i = 0; i < 4; ++i) {
    request.calling = "PEER" + std::to_string(i);
    served.push_back(std::make_unique<TestAssociation>(receiver.Port(), request));
    ASSERT_TRUE(served.back()->Accepted()) << i;
  }
  request.calling = "FIFTH";
  TestAssociation fifth(receiver.Port(), request);
  EXPECT_FALSE(fifth.Accepted());
  EXPECT_EQ(fifth.Rejection().result, ASC_RESULT_REJECTEDTRANSIENT);
  EXPECT_EQ(served.front()->Echo(), 0) << "those served go on";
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

// The DICOM receiver's receiving threads: started as associations come, ended when idle.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcuid.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverUnderTest.h"
#include "TestAssociation.h"

namespace {
// The process's threads, as the system counts them.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Waits at most 60 s until the process has at most count threads; whether it has.
bool WaitForThreadsAtMost(int count) {
  for (int i = 0; i < 600 && ThreadCount() > count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return ThreadCount() <= count;
}

// The receiver's threads at rest: the request gate's, the watchdog's, the placer's and the
// receiving threads that stay.
constexpr int kMostThreadsAtRest = 6;
}  // namespace

// The receiver started its 240 receiving threads at once, so that under a low process limit the
// rest of the program found none left. Now a few wait at rest, more start as associations come,
// and those idle end again; the receiver goes on receiving.
TEST(StoreSCPThreads, ReceivingThreadsStartAsAssociationsComeAndEndWhenIdle) {
  const int before = ThreadCount();
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(32));
  ASSERT_TRUE(receiver.Start());
  EXPECT_LE(ThreadCount() - before, kMostThreadsAtRest) << "at rest";

  constexpr int kHeld = 30;
  AssociationRequest request;
  request.proposals = {{UID_VerificationSOPClass, {UID_LittleEndianExplicitTransferSyntax}}};
  std::vector<std::unique_ptr<TestAssociation>> held;
  for (int i = 0; i < kHeld; ++i) {
    request.calling = "PEER" + std::to_string(i);
    held.push_back(std::make_unique<TestAssociation>(receiver.Port(), request));
    ASSERT_TRUE(held.back()->Accepted()) << i;
  }
  EXPECT_GE(ThreadCount() - before, kHeld) << "one receiving thread for each association held";
  for (const auto& association : held) EXPECT_EQ(association->Echo(), 0);
  held.clear();

  EXPECT_TRUE(WaitForThreadsAtMost(before + kMostThreadsAtRest)) << ThreadCount() - before << " threads stayed";
  request.calling = "LATER";
  TestAssociation later(receiver.Port(), request);
  ASSERT_TRUE(later.Accepted());
  EXPECT_EQ(later.Echo(), 0);
}

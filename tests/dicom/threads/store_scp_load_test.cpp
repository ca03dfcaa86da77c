// The DICOM receiver under load and under faults, with many associations on many threads at
// once: run also under ThreadSanitizer. The sizes are scaled down for the test run; the
// environment variables VEXA_DICOM_LOAD ("<senders>x<images>", default "4x25") and
// VEXA_DICOM_FAULTS ("<random connections>x<aborted sends>", default "100x10") set them, and
// scripts/dicom-load.sh runs the full "16x200" and "1000x100".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"
#include "ReceiverUnderTest.h"
#include "TestObjects.h"
#include "platform/ChildProcess.h"

namespace {
struct Pair {
  int first;
  int second;
};

Pair SizesFrom(const char* variable, Pair fallback) {
  const char* text = std::getenv(variable);
  Pair sizes = fallback;
  if (text != nullptr && std::sscanf(text, "%dx%d", &sizes.first, &sizes.second) != 2)
    sizes = fallback;
  return sizes;
}

int RunTool(const std::vector<std::string>& argv) {
  const platform::ChildResult result = platform::RunChild(argv);
  return result.started ? result.exit_status : -1;
}

int Echo(int port) {
  return RunTool({"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)});
}

std::string RandomBytes(std::mt19937& random, std::size_t count) {
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// Waits until the process holds no more descriptors than before (the receiver closes a dropped
// connection on its own thread, a moment after the peer sees it go); the count last seen.
int DescriptorsSettledAt(int before) {
  int now = OpenDescriptorCount();
  for (int i = 0; i < 300 && now > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = OpenDescriptorCount();
  }
  return now;
}
}  // namespace

TEST(StoreSCPLoad, ParallelSendersLoseNothingWhileBrokenConnectionsAreOpen) {
  const Pair load = SizesFrom("VEXA_DICOM_LOAD", {4, 25});
  const int senders = load.first;
  const int images = load.second;
  ReceiverUnderTest receiver;
  // The senders, the three broken connections and the echo at once.
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(senders + 4));
  ASSERT_TRUE(receiver.Start());
  const std::string port = std::to_string(receiver.Port());

  std::set<std::string> expected;
  std::vector<std::vector<std::string>> commands(senders);
  uint32_t seed = 1;
  for (int s = 0; s < senders; ++s) {
    commands[s] = {"storescu",  "-aet", "SENDER" + std::to_string(s), "-aec", "RODUVAZUVOR",
                   "127.0.0.1", port};
    for (int i = 0; i < images; ++i) {
      TestObject object = MakeCT(seed++);
      object.rows = object.columns = 32;
      const std::string path =
          receiver.Base() / ("load/" + std::to_string(s) + "-" + std::to_string(i) + ".dcm");
      receiver.Base().MakeFolder("load");
      ASSERT_TRUE(WriteTestObject(object, path));
      commands[s].push_back(path);
      expected.insert(OpenSslSha256Hex(object.study_uid + object.series_uid + object.sop_uid) +
                      ".dcm");
    }
  }

  std::mt19937 random(25);
  LoopbackSocket silent(receiver.Port());
  LoopbackSocket half_pdu(receiver.Port());
  LoopbackSocket noise(receiver.Port());
  ASSERT_TRUE(
      half_pdu.Send(std::string("\x01\x00\x00\x00\x10\x00\x00\x01", 8) + RandomBytes(random, 100)));
  ASSERT_TRUE(noise.Send(RandomBytes(random, 5000)));

  std::vector<int> results(senders, -1);
  std::vector<std::thread> running;
  for (int s = 0; s < senders; ++s)
    running.emplace_back([&, s] { results[s] = RunTool(commands[s]); });
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(Echo(receiver.Port()), 0) << "an echo is answered during the load";
  const double echo_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  for (std::thread& sender : running) sender.join();
  std::printf("echo during the load of %d x %d images answered after %.3f s\n", senders, images,
              echo_seconds);

  for (int s = 0; s < senders; ++s) EXPECT_EQ(results[s], 0) << "sender " << s;
  const std::vector<std::string> signalled = receiver.WaitForFiles(expected.size());
  EXPECT_EQ(signalled.size(), expected.size()) << "every image signalled once";
  std::set<std::string> signalled_names;
  for (const std::string& path : signalled)
    signalled_names.insert(path.substr(receiver.Storage().size()));
  EXPECT_EQ(signalled_names, expected);
  const std::vector<std::string> stored = receiver.StoredNames();
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), expected)
      << "every image stored, nothing else";
}

TEST(StoreSCPLoad, RandomBytesAndAbortedSendsLeaveTheReceiverAnsweringWithNothingLeftOpen) {
  const Pair faults = SizesFrom("VEXA_DICOM_FAULTS", {100, 10});
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  ASSERT_EQ(Echo(port), 0);
  const int before = OpenDescriptorCount();

  std::mt19937 random(114);
  for (int i = 0; i < faults.first; ++i) {
    LoopbackSocket noise(port);
    ASSERT_TRUE(noise.Connected());
    noise.Send(RandomBytes(random, 1 + random() % 2000));
    noise.ReadUntilClosed();
  }
  TestObject object = MakeCT(3);
  const std::string sent = receiver.Base() / "sent.dcm";
  ASSERT_TRUE(WriteTestObject(object, sent));
  for (int i = 0; i < faults.second; ++i)
    RunTool(
        {"storescu", "--abort", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port), sent});

  EXPECT_EQ(Echo(port), 0) << "still answering";
  EXPECT_LE(DescriptorsSettledAt(before), before) << "no connection or file left open";
  EXPECT_EQ(receiver.Receiver().ActiveAssociations(), 0);
}

TEST(StoreSCPLoad, StoppingDuringALoadCutsTheAssociationsAndJoinsEveryThread) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const std::string port = std::to_string(receiver.Port());
  std::vector<std::string> command = {"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", port};
  receiver.Base().MakeFolder("load");
  for (int i = 0; i < 40; ++i) {
    const std::string path = receiver.Base() / ("load/" + std::to_string(i) + ".dcm");
    ASSERT_TRUE(WriteTestObject(MakeCT(i + 1), path));
    command.push_back(path);
  }
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s) senders.emplace_back([&] { RunTool(command); });
  receiver.WaitForFiles(1);
  receiver.Receiver().Stop();
  EXPECT_EQ(receiver.Receiver().BoundPort(), -1);
  EXPECT_EQ(receiver.Receiver().ActiveAssociations(), 0);
  for (std::thread& sender : senders) sender.join();
  for (const std::string& name : receiver.StoredNames())
    EXPECT_EQ(name.substr(name.size() - 4), ".dcm") << "no temporary file left: " << name;
  EXPECT_TRUE(receiver.Start()) << "and it starts again";
  EXPECT_EQ(Echo(receiver.Port()), 0);
}

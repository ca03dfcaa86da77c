// How the DICOM receiver places what it received: bursts of C-STOREs from several storescu
// processes at once, with the files written through to the disk and renamed into place by the
// receiver's placer thread after the senders were answered. Run also under ThreadSanitizer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverLogLines.h"
#include "ReceiverUnderTest.h"
#include "TestObjects.h"
#include "platform/ChildProcess.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace {
// What a burst sent: the stored name of each object -> the bytes its data set must arrive with.
using SentObjects = std::map<std::string, std::string>;

// A burst: one storescu command line per sender, run all at once.
using Burst = std::vector<std::vector<std::string>>;

// Writes `senders` x `images` small CT objects under the folder into storescu command lines for
// the port, and what each must arrive as into sent.
Burst WriteBurst(const TempFolder& base, int port, int senders, int images, SentObjects& sent) {
  base.MakeFolder("burst");
  Burst commands(senders);
  uint32_t seed = 1;
  for (int s = 0; s < senders; ++s) {
    commands[s] = {"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1", std::to_string(port)};
    for (int i = 0; i < images; ++i) {
      TestObject object = MakeCT(seed++);
      object.rows = object.columns = 48;
      const std::string path = base / ("burst/" + std::to_string(seed) + ".dcm");
      EXPECT_TRUE(WriteTestObject(object, path));
      commands[s].push_back(path);
      sent[OpenSslSha256Hex(object.study_uid + object.series_uid + object.sop_uid) + ".dcm"] =
          BytesAfterMetaHeader(path);
    }
  }
  return commands;
}

// True when every sender succeeded.
bool Send(const Burst& commands) {
  std::vector<int> results(commands.size(), -1);
  std::vector<std::thread> running;
  for (std::size_t s = 0; s < commands.size(); ++s)
    running.emplace_back([&, s] {
      const platform::ChildResult result = platform::RunChild(commands[s]);
      results[s] = result.started ? result.exit_status : -1;
    });
  for (std::thread& sender : running) sender.join();
  for (int result : results)
    if (result != 0) return false;
  return true;
}

std::set<std::string> NamesOf(const SentObjects& sent) {
  std::set<std::string> names;
  for (const auto& object : sent) names.insert(object.first);
  return names;
}

// The names in the folder, waiting at most 60 s for them to be exactly the expected ones.
std::set<std::string> PollForNames(const ReceiverUnderTest& receiver, const std::set<std::string>& expected) {
  std::vector<std::string> names = receiver.StoredNames();
  for (int i = 0; i < 600 && std::set<std::string>(names.begin(), names.end()) != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    names = receiver.StoredNames();
  }
  return {names.begin(), names.end()};
}

// Each stored file against the bytes its object was sent with.
void ExpectSentBytes(const ReceiverUnderTest& receiver, const SentObjects& sent) {
  for (const auto& object : sent)
    EXPECT_TRUE(BytesAfterMetaHeader(receiver.Storage() + object.first) == object.second)
        << object.first << " holds the data set as it was sent";
}

std::set<std::string> SignalledNames(ReceiverUnderTest& receiver) {
  std::set<std::string> names;
  for (const std::string& path : receiver.Signalled())
    names.insert(path.substr(receiver.Storage().size()));
  return names;
}

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

// Waits (at most 60 s) until the process has no more threads than before (a thread just joined
// may still be listed for a moment); the count last seen.
int ThreadsSettledAt(int before) {
  int now = ThreadCount();
  for (int i = 0; i < 600 && now > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = ThreadCount();
  }
  return now;
}
}  // namespace

// A received file was announced before it had its name, so whatever read the announced path could
// find nothing or half a file. Now a file is announced only once it is whole under its name.
TEST(StoreSCPPlacing, ABurstIsPlacedWithTheSentBytesAndEachFileAnnouncedOnlyOnceInPlace) {
  ReceiverUnderTest receiver;
  SentObjects sent;
  std::mutex mutex;
  std::vector<std::string> announced_early;
  // Reads each announced file at once, as the program's received list does.
  receiver.Receiver().FileReceived.connect([&](std::shared_ptr<StoreSCP>, std::string path) {
    const std::string name = path.substr(receiver.Storage().size());
    std::lock_guard<std::mutex> hold(mutex);
    if (BytesAfterMetaHeader(path) != sent.at(name)) announced_early.push_back(name);
  });
  ASSERT_TRUE(receiver.Start());
  Burst burst;
  {
    // The slot reads what was sent under the lock: the sockets between are no ordering the
    // thread checker knows.
    std::lock_guard<std::mutex> hold(mutex);
    burst = WriteBurst(receiver.Base(), receiver.Port(), 3, 12, sent);
  }
  ASSERT_TRUE(Send(burst));

  const std::set<std::string> expected = NamesOf(sent);
  EXPECT_EQ(PollForNames(receiver, expected), expected) << "every object placed, no temporary file";
  ExpectSentBytes(receiver, sent);
  EXPECT_EQ(receiver.WaitForFiles(sent.size()).size(), sent.size()) << "each announced once";
  EXPECT_EQ(SignalledNames(receiver), expected);
  std::lock_guard<std::mutex> hold(mutex);
  EXPECT_TRUE(announced_early.empty()) << announced_early.size() << " announced before in place, e.g. "
                                       << (announced_early.empty() ? "" : announced_early[0]);
}

// Files still waiting to be placed when the receiver stops must not be lost or left half-named:
// Stop places every answered object and leaves no temporary file.
TEST(StoreSCPPlacing, StoppingRightAfterABurstPlacesEveryAnsweredObject) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  SentObjects sent;
  ASSERT_TRUE(Send(WriteBurst(receiver.Base(), receiver.Port(), 4, 15, sent)));
  receiver.Receiver().Stop();

  const std::vector<std::string> stored = receiver.StoredNames();
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), NamesOf(sent))
      << "all placed at once by Stop, nothing else left";
  ExpectSentBytes(receiver, sent);
  EXPECT_EQ(receiver.Signalled().size(), sent.size());
  EXPECT_EQ(SignalledNames(receiver), NamesOf(sent));
}

// A receiver dropped right after a burst deletes what waits with its storage folder, and none of
// its threads, the placer's included, outlives it.
TEST(StoreSCPPlacing, DroppingTheReceiverRightAfterABurstLeavesNoFileAndNoThread) {
  const ReceiverLogLines log;  // keeps the receiver's lines off the console
  const TempFolder base;
  const ScopedBaseFolder in_base(base.Path());
  const int threads_before = ThreadCount();
  auto receiver = std::make_shared<StoreSCP>();
  receiver->SetStorageDirectory(base / "Scratch/");
  receiver->SetPort(0);
  ASSERT_TRUE(receiver->Start());
  SentObjects sent;
  ASSERT_TRUE(Send(WriteBurst(base, receiver->BoundPort(), 3, 15, sent)));
  receiver.reset();
  EXPECT_FALSE(std::filesystem::exists(base / "Scratch")) << "nothing left, temporary or placed";
  EXPECT_EQ(ThreadsSettledAt(threads_before), threads_before);
}

// The owner dropped its receiver while the placer was announcing a file: the announcement's
// reference was the last, the receiver's destructor ran on the placer's thread, which then tried
// to join itself and ended the program. Now the receiver goes there whole and the thread ends after.
TEST(StoreSCPPlacing, TheLastReferenceMayGoWhileAFileIsBeingAnnounced) {
  const ReceiverLogLines log;
  const TempFolder base;
  const ScopedBaseFolder in_base(base.Path());
  const int threads_before = ThreadCount();
  auto receiver = std::make_shared<StoreSCP>();
  receiver->SetStorageDirectory(base / "Scratch/");
  receiver->SetPort(0);
  std::mutex mutex;
  std::condition_variable changed;
  bool announcing = false, dropped = false;
  // The slot holds the announcement until the owner has let go.
  receiver->FileReceived.connect([&](std::shared_ptr<StoreSCP>, std::string) {
    std::unique_lock<std::mutex> hold(mutex);
    announcing = true;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::seconds(60), [&] { return dropped; });
  });
  ASSERT_TRUE(receiver->Start());
  SentObjects sent;
  const Burst burst = WriteBurst(base, receiver->BoundPort(), 1, 1, sent);
  std::thread sender([&] { Send(burst); });
  {
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(60), [&] { return announcing; }));
  }
  sender.join();
  const std::weak_ptr<StoreSCP> watched = receiver;
  receiver.reset();
  {
    std::lock_guard<std::mutex> hold(mutex);
    dropped = true;
  }
  changed.notify_all();
  EXPECT_EQ(ThreadsSettledAt(threads_before), threads_before) << "every thread ended";
  EXPECT_TRUE(watched.expired()) << "destroyed on the placer's thread";
  EXPECT_FALSE(std::filesystem::exists(base / "Scratch"));
}

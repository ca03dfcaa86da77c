// The DICOM receiver under load, under faults and under hostile peers, with many associations on
// many threads at once: run also under ThreadSanitizer. The sizes are scaled down for the test
// run; environment variables set them, and scripts/dicom-load.sh runs the full ones:
//   VEXA_DICOM_LOAD "<senders>x<images>"                       default 4x25, full 16x200
//   VEXA_DICOM_FAULTS "<random connections>x<aborted sends>"   default 100x10, full 1000x100
//   VEXA_DICOM_HOSTILE "<silent connections>x<dripping ones>"  default 20x4, full 60x16
//   VEXA_DICOM_HOSTILE_LOAD "<senders>x<images>" beside them   default 2x10, full 4x200
//   VEXA_DICOM_STREAM "<peers>x<MiB each>" of endless objects  default 2x32, full 4x1536
//   VEXA_DICOM_SILENT_FLOOD "<silent connections>x<senders>"   default 200x2, full 400x6
//   VEXA_DICOM_SLOW "<peers>x<seconds between drips>"          default 4x1, full 16x20
//   VEXA_DICOM_CONNECT_CLOSE "<connections>x<at once>"         default 1000x4, full 20000x8
//   VEXA_DICOM_PARTIAL "<renewing peers>x<senders>"            default 24x2, full 64x3
//   VEXA_DICOM_TRICKLE "<peers holding every slot>x<senders>"  default 4x2, full 16x3
//   VEXA_DICOM_LOG_FLOOD "<refused associations>x<senders>"    default 650x4, full 2000x120
//   VEXA_DICOM_GIVE_WAY "<slots held by idle peers>x<sends>"  default 4x5, full 16x20 (the full
//                       one at the default settings: give-way stretch 10 s, pauses of 15 s)
//   VEXA_DICOM_RENEWING "<renewing peers>x<senders>"           default 64x2, full 64x3 and 400x3
//   VEXA_DICOM_ADMISSION "<slots>x<give-way seconds>"          default 4x2, full 16x10
//   VEXA_DICOM_STEADY "<peers keeping up a trickle>x<sends>"   default 4x2, full 16x8
//   VEXA_DICOM_MANY_ADDRESSES "<idle peers>x<sends>"           default 64x2, full 120x23
//   VEXA_DICOM_MANY_STORERS "<storers>x<sends>"                default 32x2, full 40x18 (the full
//                       one at the default give-way stretch, an object every 3 s, pauses of 13 s)
//   VEXA_DICOM_FULL_LINE "<peers reopening at once>x<sends>"   default 12x2, full 12x8
//   VEXA_DICOM_PARALLEL "<idle peers' addresses>x<pairs>"      default 20x3, full 42x20
//   VEXA_DICOM_STORER_FLOOD "<refused associations>x<at once>" default 200x2, full 20000x4
//   VEXA_DICOM_STORERS_FLOOD "<storing addresses>x<refused associations each>"
//                       default 105x10 (just past the storing addresses' common bound), full 120x60
// The hostile cases print their figures (resident memory, seconds, log bytes); none is asserted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>

#include "LoopbackSocket.h"
#include "RawPdus.h"
#include "ReceiverUnderTest.h"
#include "StandardErrorCapture.h"
#include "TestAssociation.h"
#include "TestObjects.h"
#include "ThrottlingRelay.h"
#include "dicom/ReceiverLog.h"
#include "dicom/ReceiverLogBudget.h"
#include "gui/log_tail.h"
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

std::string FormatSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, " %.1f", seconds);
  return text;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A sender that gives up as a modality would: after 30 s without a connection or an answer.
std::vector<std::string> PatientSender(int port, const std::string& title, const std::string& file) {
  return {"storescu", "-to", "30", "-ta", "30", "-td", "30", "-aet", title, "-aec", "RODUVAZUVOR",
          "127.0.0.1", std::to_string(port), file};
}

// Waits at most the seconds until the receiver serves that many associations; whether it does.
bool WaitForActive(StoreSCP& receiver, int32_t count, int seconds) {
  for (int i = 0; i < seconds * 10 && receiver.ActiveAssociations() != count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return receiver.ActiveAssociations() == count;
}

std::size_t LinesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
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
// The process's resident memory in MiB (VmRSS).
double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// The peak of ResidentMiB while it runs, sampled every 50 ms.
class ResidentPeak {
 public:
  ResidentPeak()
      : sampler_([this] {
          while (!done_) {
            const double now = ResidentMiB();
            double peak = peak_.load();
            while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~ResidentPeak() { Stop(); }
  double Stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
    return peak_.load();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<double> peak_{0};
  std::thread sampler_;
};

// A C-STORE of a CT object on context 3 whose pixel data declares 0xFFFFFFF0 bytes: the command
// PDU and the first data fragment (the dataset up to the pixel data's length field).
std::string EndlessStoreStart(const std::string& sop_uid) {
  const std::string store = CtStoreCommand(sop_uid);
  const auto element = [](uint16_t group, uint16_t tag, const char* vr, const std::string& value) {
    return LittleEndian16(group) + LittleEndian16(tag) + vr + LittleEndian16(value.size()) + value;
  };
  const std::string dataset = element(0x0008, 0x0016, "UI", Even(UID_CTImageStorage)) +
                              element(0x0008, 0x0018, "UI", Even(sop_uid)) +
                              LittleEndian16(0x7FE0) + LittleEndian16(0x0010) + "OW" +
                              std::string(2, '\0') + LittleEndian32(0xFFFFFFF0u);
  return DataPdu(3, 3, store) + DataPdu(3, 0, dataset);
}
}  // namespace

// Silent connections, reopened as the receiver closes them, and associations that drip a few bytes
// now and then, all from another peer address, used to hold every receiving thread and slot, so
// that senders waited or failed. Now every image of the senders beside them arrives whole.
TEST(StoreSCPLoad, SilentAndDrippingPeersLockOutNoSender) {
  const Pair hostile = SizesFrom("VEXA_DICOM_HOSTILE", {20, 4});
  const Pair load = SizesFrom("VEXA_DICOM_HOSTILE_LOAD", {2, 10});
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(2));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();

  std::atomic<bool> stop{false};
  std::atomic<int> reopened{0}, drip_associations{0};
  std::vector<std::thread> hostiles;
  for (int i = 0; i < hostile.first; ++i)
    hostiles.emplace_back([&] {
      while (!stop) {
        LoopbackSocket silent(port, "127.0.0.2");
        silent.ReadUntilClosed();
        reopened += silent.ClosedByPeer();
      }
    });
  for (int i = 0; i < hostile.second; ++i)
    hostiles.emplace_back([&, i] {
      while (!stop) {
        LoopbackSocket drip(port, "127.0.0.2");
        // An association request, then a command PDU of 16000 bytes (within the receiver's
        // largest), 100 bytes a second.
        bool open = drip.Send(AssociateRequest("DRIPPER" + std::to_string(i))) &&
                    drip.Send(std::string{'\x04', '\0'} + BigEndian32(16000) + BigEndian32(15996) +
                              std::string{'\x01', '\x03'});
        if (open) ++drip_associations;
        while (open && !stop) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          open = drip.Send(std::string(100, '\x11'));
        }
        if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  std::this_thread::sleep_for(
      std::chrono::seconds(1));  // the hostile peers take their places first

  receiver.Base().MakeFolder("hostile");
  std::vector<std::vector<std::string>> commands(load.first);
  std::vector<std::string> sent_files;
  uint32_t seed = 1000;
  for (int s = 0; s < load.first; ++s) {
    commands[s] = {"storescu",  "-aet",      "SENDER" + std::to_string(s), "-aec",
                   "ANY_TITLE", "127.0.0.1", std::to_string(port)};
    for (int i = 0; i < load.second; ++i) {
      TestObject object = MakeCT(seed++);
      object.rows = object.columns = 32;
      const std::string path = receiver.Base() / ("hostile/" + std::to_string(seed) + ".dcm");
      ASSERT_TRUE(WriteTestObject(object, path));
      commands[s].push_back(path);
      sent_files.push_back(path);
    }
  }
  const auto started = std::chrono::steady_clock::now();
  std::vector<int> results(load.first, -1);
  std::vector<std::thread> senders;
  for (int s = 0; s < load.first; ++s)
    senders.emplace_back([&, s] { results[s] = RunTool(commands[s]); });
  for (std::thread& sender : senders) sender.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  stop = true;
  for (std::thread& thread : hostiles) thread.join();

  for (int s = 0; s < load.first; ++s) EXPECT_EQ(results[s], 0) << "sender " << s;
  EXPECT_EQ(receiver.WaitForFiles(sent_files.size()).size(), sent_files.size());
  int equal = 0;
  for (const std::string& path : sent_files) {
    DcmFileFormat sent, stored;
    ASSERT_TRUE(sent.loadFile(path.c_str()).good());
    DcmDataset& dataset = *sent.getDataset();
    OFString study, series, instance;
    dataset.findAndGetOFString(DCM_StudyInstanceUID, study);
    dataset.findAndGetOFString(DCM_SeriesInstanceUID, series);
    dataset.findAndGetOFString(DCM_SOPInstanceUID, instance);
    const std::string name =
        receiver.Storage() +
        OpenSslSha256Hex(std::string(study.c_str()) + series.c_str() + instance.c_str()) + ".dcm";
    ASSERT_TRUE(stored.loadFile(name.c_str()).good()) << name;
    equal += DatasetBytes(*stored.getDataset(), EXS_LittleEndianExplicit) ==
             DatasetBytes(dataset, EXS_LittleEndianExplicit);
  }
  EXPECT_EQ(equal, static_cast<int>(sent_files.size())) << "every dataset arrives byte for byte";
  EXPECT_GE(reopened.load(), hostile.first) << "the receiver closes each silent connection";
  std::printf(
      "hostile peers: %d silent connections (closed by the receiver and reopened %d times), %d "
      "dripping "
      "(%d associations opened); %d senders x %d images beside them: %d of %zu received "
      "byte-equal in %.1f s\n",
      hostile.first, reopened.load(), hostile.second, drip_associations.load(), load.first,
      load.second, equal, sent_files.size(), seconds);
}

// Objects that declare 4 GB of pixel data and stream it for ever used to be held in memory as they
// arrived. Now they are streamed to disk, and each association ends at its time-out or size bound
// with nothing left behind.
TEST(StoreSCPLoad, EndlessObjectsEndAtTheirTimeOutOrSizeBoundWithoutGrowingMemory) {
  const Pair stream = SizesFrom("VEXA_DICOM_STREAM", {2, 32});
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetDimseTimeout(2));
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(stream.first));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const double before = ResidentMiB();
  ResidentPeak peak;
  // 64 data PDUs a send: whole segments, which Nagle's algorithm on the peer never holds back.
  std::string fragments;
  for (int i = 0; i < 64; ++i) fragments += DataPdu(3, 0, std::string(16000, '\x33'));
  const auto started = std::chrono::steady_clock::now();
  std::vector<double> streamed_mib(stream.first, 0);
  std::vector<std::thread> peers;
  for (int p = 0; p < stream.first; ++p)
    peers.emplace_back([&, p] {
      LoopbackSocket peer(port);
      bool open = peer.Send(AssociateRequest("STREAMER" + std::to_string(p))) &&
                  peer.Send(EndlessStoreStart(NewUid()));
      std::size_t sent = 0;
      const std::size_t total = static_cast<std::size_t>(stream.second) << 20;
      while (open && sent < total) {
        open = peer.Send(fragments);
        sent += 64 * 16000;
      }
      streamed_mib[p] = sent / 1048576.0;
      peer.ReadUntilClosed();  // then silent, until the receiver gives up on it
    });
  for (std::thread& thread : peers) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double highest = peak.Stop();
  for (int i = 0; i < 100 && receiver.Receiver().ActiveAssociations() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(receiver.Receiver().ActiveAssociations(), 0) << "every association ended";
  EXPECT_TRUE(receiver.StoredNames().empty()) << "nothing stored, no temporary file left";
  EXPECT_EQ(Echo(port), 0) << "still answering";
  std::string streamed;
  for (double mib : streamed_mib) streamed += " " + std::to_string(static_cast<int>(mib));
  std::printf(
      "endless objects: %d peers streamed (MiB):%s in %.1f s; resident memory %.0f MiB "
      "before, %.0f MiB at the peak (+%.0f MiB)\n",
      stream.first, streamed.c_str(), seconds, before, highest, highest - before);
}

TEST(StoreSCPLoad, ParallelSendersLoseNothingWhileBrokenConnectionsAreOpen) {
  const Pair load = SizesFrom("VEXA_DICOM_LOAD", {4, 25});
  const int senders = load.first;
  const int images = load.second;
  ReceiverUnderTest receiver;
  // The senders, the three broken connections and the echo at once.
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(senders + 4));
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(senders + 4));  // all from 127.0.0.1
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

// Past about 130 connections that never sent a request (the receiving threads plus the listen
// backlog), senders waited for the request time-out or failed. Now silent connections wait without
// a thread each, and every sender beside them is served. The request time-out is long here, so
// that no silent connection is closed while the senders send.
TEST(StoreSCPLoad, AFloodOfSilentConnectionsLocksOutNoSender) {
  const Pair flood = SizesFrom("VEXA_DICOM_SILENT_FLOOD", {200, 2});
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(120));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::vector<std::thread> silent;
  for (int i = 0; i < flood.first; ++i)
    silent.emplace_back([&] {
      LoopbackSocket connection(port, "127.0.0.3");
      opened += connection.Connected();
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
  for (int i = 0; i < 300 && opened < flood.first; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int open_before_senders = opened.load();

  std::vector<int> results(flood.second, -1);
  std::vector<double> seconds(flood.second, 0);
  std::vector<std::thread> senders;
  for (int s = 0; s < flood.second; ++s) {
    const std::string file = receiver.Base() / ("flood" + std::to_string(s) + ".dcm");
    ASSERT_TRUE(WriteTestObject(MakeCT(700 + s), file));
    senders.emplace_back([&, s, file] {
      const auto started = std::chrono::steady_clock::now();
      results[s] = RunTool(PatientSender(port, "SENDER" + std::to_string(s), file));
      seconds[s] = SecondsSince(started);
    });
  }
  for (std::thread& sender : senders) sender.join();
  stop = true;
  for (std::thread& thread : silent) thread.join();

  int served = 0;
  std::string times;
  for (int s = 0; s < flood.second; ++s) {
    EXPECT_EQ(results[s], 0) << "sender " << s;
    served += results[s] == 0;
    times += FormatSeconds(seconds[s]);
  }
  EXPECT_EQ(open_before_senders, flood.first) << "every silent connection is taken at once";
  EXPECT_EQ(receiver.WaitForFiles(served).size(), static_cast<std::size_t>(served));
  std::printf("silent flood: %d connections (%d open when the senders began); %d of %d senders "
              "served, in s:%s\n",
              flood.first, open_before_senders, served, flood.second, times.c_str());
}

// Peers at several addresses, each dripping 100 bytes now and then inside one object, held every
// association slot until the association deadline, and every sender was refused. Now a peer below
// the least transfer rate is aborted and logged, and a sender then gets a slot.
TEST(StoreSCPLoad, SlowPeersFromManyAddressesAreAbortedAndASenderGetsIn) {
  const Pair slow = SizesFrom("VEXA_DICOM_SLOW", {4, 1});
  // The test run checks every 2 s; the full run keeps the defaults (1 KiB in 30 s).
  const bool scaled_down = std::getenv("VEXA_DICOM_SLOW") == nullptr;
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(slow.first));
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(1));
  if (scaled_down) ASSERT_TRUE(receiver.Receiver().SetMinTransferSeconds(2));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const int32_t stretch = receiver.Receiver().GetMinTransferSeconds();

  std::atomic<bool> stop{false};
  std::vector<std::thread> peers;
  std::vector<std::string> addresses;
  for (int p = 0; p < slow.first; ++p) addresses.push_back("127.0.0." + std::to_string(20 + p));
  for (int p = 0; p < slow.first; ++p) {
    peers.emplace_back([&, p] {
      LoopbackSocket peer(port, addresses[p].c_str());
      // The object's command and first fragment, then a fragment of 16000 bytes, 100 at a time.
      bool open = peer.Send(AssociateRequest("SLOW" + std::to_string(p))) &&
                  peer.Send(EndlessStoreStart(NewUid())) &&
                  peer.Send(BigEndian16(0x0400) + BigEndian32(16006) + BigEndian32(16002) + std::string{'\x03', '\0'});
      while (open && !stop) {
        for (int tenth = 0; tenth < slow.second * 10 && !stop; ++tenth)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        open = peer.Send(std::string(100, '\x22'));
      }
    });
  }
  ASSERT_TRUE(WaitForActive(receiver.Receiver(), slow.first, 30)) << "the slow peers hold every slot";
  const auto held = std::chrono::steady_clock::now();
  const bool freed = WaitForActive(receiver.Receiver(), 0, 3 * stretch + 30);
  const double held_seconds = SecondsSince(held);
  EXPECT_TRUE(freed) << "the slow peers are aborted";

  const std::string file = receiver.Base() / "after-slow.dcm";
  ASSERT_TRUE(WriteTestObject(MakeCT(801), file));
  const auto sent = std::chrono::steady_clock::now();
  const int result = RunTool(PatientSender(port, "SENDER", file));
  const double send_seconds = SecondsSince(sent);
  stop = true;
  for (std::thread& peer : peers) peer.join();
  EXPECT_EQ(result, 0) << "a sender gets a slot";
  for (const std::string& address : addresses)
    EXPECT_TRUE(program_log.Contains("fewer than the least 1024 (peer " + address + ", calling AE title SLOW"))
        << address << " is named in the log";
  std::printf("slow peers: %d at %d addresses, 100 bytes every %d s; slots held %.1f s; a sender "
              "after them %s in %.1f s\n",
              slow.first, slow.first, slow.second, held_seconds, result == 0 ? "served" : "refused",
              send_seconds);
}

// A connection that closed before its request was served as an association: it took a slot and
// wrote some 18 lines, 7 MB to standard error for 20,000 of them. Now such a connection takes no
// slot, writes at most one line to the program's log, which takes a bounded number a minute, and
// nothing to standard error.
TEST(StoreSCPLoad, ConnectionsClosedBeforeTheirRequestLeaveBoundedLinesAndNoSlot) {
  const Pair flood = SizesFrom("VEXA_DICOM_CONNECT_CLOSE", {1000, 4});
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const auto started = std::chrono::steady_clock::now();
  std::size_t error_bytes = 0;
  std::atomic<int> connected{0};
  {
    StandardErrorCapture standard_error;
    std::vector<std::thread> closers;
    for (int t = 0; t < flood.second; ++t)
      closers.emplace_back([&, t] {
        for (int i = t; i < flood.first; i += flood.second) {
          LoopbackSocket connection(port, "127.0.0.4");
          connected += connection.Connected();
        }
      });
    for (std::thread& closer : closers) closer.join();
    EXPECT_EQ(Echo(port), 0) << "answered right after the flood";
    error_bytes = standard_error.Text().size();
  }
  const double seconds = SecondsSince(started);
  const std::string written = program_log.Text();
  const std::size_t minutes = 1 + static_cast<std::size_t>(seconds / 60);
  EXPECT_EQ(error_bytes, 0u) << "nothing on standard error";
  std::size_t about_them = 0;
  for (std::size_t at = written.find("127.0.0.4"); at != std::string::npos; at = written.find("127.0.0.4", at + 1))
    ++about_them;
  EXPECT_LE(about_them, minutes * kConnectionLinesPerMinute) << "the lines about them are bounded";
  int received = 0;
  for (const std::string& line : receiver.Log().Lines()) received += line == "Association Received";
  EXPECT_EQ(received, 1) << "only the echo was an association";
  std::size_t receiver_bytes = 0;
  const std::vector<std::string> receiver_lines = receiver.Log().Lines();
  for (const std::string& line : receiver_lines) receiver_bytes += line.size() + 1;
  std::printf("connect-and-close flood: %d connections in %.1f s; %zu bytes on standard error, %zu "
              "bytes (%zu lines) in the program log; the receiver's logger wrote %zu lines (%zu "
              "bytes)\n",
              connected.load(), seconds, error_bytes, written.size(), LinesIn(written),
              receiver_lines.size(), receiver_bytes);
}

namespace {
// Runs the senders one after another, each as a modality would (PatientSender); their exit codes
// and times.
struct SenderRun {
  std::vector<int> results;
  std::vector<double> seconds;
  int Served() const { return static_cast<int>(std::count(results.begin(), results.end(), 0)); }
  std::string Times() const {
    std::string text;
    for (double s : seconds) text += FormatSeconds(s);
    return text;
  }
};

SenderRun RunSenders(ReceiverUnderTest& receiver, int count, uint32_t first_seed) {
  SenderRun run;
  for (int s = 0; s < count; ++s) {
    const std::string file = receiver.Base() / ("sender" + std::to_string(first_seed + s) + ".dcm");
    if (!WriteTestObject(MakeCT(first_seed + s), file)) ADD_FAILURE() << "cannot write " << file;
    const auto started = std::chrono::steady_clock::now();
    run.results.push_back(RunTool(PatientSender(receiver.Port(), "SENDER" + std::to_string(s), file)));
    run.seconds.push_back(SecondsSince(started));
  }
  return run;
}

// Sleeps for the seconds in tenths, ending early once stop is set.
void SleepUnlessStopped(double seconds, const std::atomic<bool>& stop) {
  for (int tenth = 0; tenth < seconds * 10 && !stop; ++tenth)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The first 64 KiB of an A-ASSOCIATE-RQ that declares 200,000 bytes.
std::string StartOfALongRequest() {
  const std::string request = AssociateRequest("PARTIAL");
  std::string bytes = std::string("\x01\x00", 2) + BigEndian32(200000 - 6) + request.substr(6);
  bytes.resize(64 * 1024, '\0');
  return bytes;
}
}  // namespace

// Connections that sent the first 64 KiB of a long association request, or only a header
// announcing 5 MB, and then nothing, each held a receiving thread for 30 to 92 s, well past the
// request time-out; renewed, they locked every sender out. Now such a connection holds no
// receiving thread and is closed at the request time-out at the latest, and every sender beside
// them is served.
TEST(StoreSCPLoad, PartialAssociationRequestsHoldNoThreadAndLockOutNoSender) {
  const Pair sizes = SizesFrom("VEXA_DICOM_PARTIAL", {24, 2});
  // The test run has 20 receiving threads and a request time-out of 2 s; the full run the defaults.
  const bool scaled_down = std::getenv("VEXA_DICOM_PARTIAL") == nullptr;
  const std::vector<std::pair<std::string, std::string>> attacks = {
      {"first 64 KiB of a 200,000-byte request", StartOfALongRequest()},
      {"6-byte header announcing a 5 MB request", std::string("\x01\x00", 2) + BigEndian32(5000000)}};
  for (const auto& [what, bytes] : attacks) {
    ReceiverUnderTest receiver;
    if (scaled_down) {
      ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(4));
      ASSERT_TRUE(receiver.Receiver().SetRequestTimeout(2));
    }
    ASSERT_TRUE(receiver.Start());
    const int port = receiver.Port();
    std::atomic<bool> stop{false};
    std::atomic<int> connections{0}, left_open{0};
    std::mutex held_mutex;
    double longest_held = 0;
    std::vector<std::thread> peers;
    for (int p = 0; p < sizes.first; ++p)
      peers.emplace_back([&, bytes = bytes] {
        while (!stop) {
          LoopbackSocket peer(port, "127.0.0.5");
          const auto opened = std::chrono::steady_clock::now();
          if (peer.Send(bytes)) {
            ++connections;
            peer.ReadUntilClosed();
            left_open += !peer.ClosedByPeer();
            std::lock_guard<std::mutex> hold(held_mutex);
            longest_held = std::max(longest_held, SecondsSince(opened));
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      });
    // The senders come once the peers have taken their places and renewed them at least once.
    std::this_thread::sleep_for(std::chrono::seconds(receiver.Receiver().GetRequestTimeout() + 1));
    const SenderRun senders = RunSenders(receiver, sizes.second, 900);
    stop = true;
    for (std::thread& peer : peers) peer.join();

    EXPECT_EQ(senders.Served(), sizes.second) << what << ": every sender is served";
    EXPECT_EQ(left_open.load(), 0) << what << ": the receiver closes each within 30 s";
    EXPECT_EQ(receiver.WaitForFiles(senders.Served()).size(), static_cast<std::size_t>(senders.Served()));
    std::printf("partial requests (%s): %d peers renewing, %d connections, each held at most %.1f s "
                "(request time-out %d s); %d of %d senders served, in s:%s\n",
                what.c_str(), sizes.first, connections.load(), longest_held,
                receiver.Receiver().GetRequestTimeout(), senders.Served(), sizes.second, senders.Times().c_str());
  }
}

// Stopping (the program's quit) waited for a receiving thread blocked in the rest of a request,
// 57 to 68 s. Now it cuts whatever the peers are halfway through and returns at once.
TEST(StoreSCPLoad, StoppingWaitsForNoPeer) {
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  LoopbackSocket partial(port), header(port), idle(port), mid_object(port);
  ASSERT_TRUE(partial.Send(StartOfALongRequest()));
  ASSERT_TRUE(header.Send(std::string("\x01\x00", 2) + BigEndian32(5000000)));
  ASSERT_TRUE(idle.Send(AssociateRequest("IDLE")));
  ASSERT_TRUE(mid_object.Send(AssociateRequest("MIDOBJECT") + EndlessStoreStart(NewUid())));
  ASSERT_TRUE(WaitForActive(receiver.Receiver(), 2, 30)) << "the idle and the mid-object peer are served";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the partial ones reach where they stop

  std::promise<double> stopped;
  std::thread stopping([&] {
    const auto started = std::chrono::steady_clock::now();
    receiver.Receiver().Stop();
    stopped.set_value(SecondsSince(started));
  });
  std::future<double> seconds = stopped.get_future();
  const bool returned = seconds.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "Stop did not return within 20 s";
  stopping.join();
  EXPECT_EQ(receiver.Receiver().BoundPort(), -1);
  std::printf("stop with a partial request, a 5 MB header, an idle association and one halfway "
              "through an object connected: %.2f s\n", seconds.get());
}

// Peers that bring a little now and then (37 bytes a second into an object, or one C-ECHO every
// 50 s) held every association slot for as long as they liked, also from two addresses and with
// the calling-title allow-list on, and every sender was refused. Now, when every slot is taken,
// one that has brought little over the whole give-way stretch gives way to the new one.
TEST(StoreSCPLoad, PeersThatBringLittleGiveWayToASenderWhenEverySlotIsTaken) {
  const Pair sizes = SizesFrom("VEXA_DICOM_TRICKLE", {4, 2});
  enum class Attack { kDrip, kEcho };
  const std::vector<std::pair<std::string, Attack>> attacks = {
      {"37 bytes a second into an object", Attack::kDrip}, {"one C-ECHO every 50 s", Attack::kEcho}};
  for (const auto& [what, attack] : attacks) {
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(sizes.first));
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer((sizes.first + 1) / 2));
    // None gives way before it has held its slot for the whole stretch: 2 s in the test run.
    if (std::getenv("VEXA_DICOM_TRICKLE") == nullptr)
      ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(2));
    std::string allowed;
    for (int p = 0; p < sizes.first; ++p) allowed += "TRICKLE" + std::to_string(p) + "\\";
    for (int s = 0; s < sizes.second; ++s) allowed += "SENDER" + std::to_string(s) + "\\";
    ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles(allowed));
    ASSERT_TRUE(receiver.Start());
    const int port = receiver.Port();
    std::atomic<bool> stop{false};
    std::vector<std::thread> peers;
    for (int p = 0; p < sizes.first; ++p)
      peers.emplace_back([&, p, attack = attack] {
        LoopbackSocket peer(port, p % 2 == 0 ? "127.0.0.6" : "127.0.0.7");
        bool open = peer.Send(AssociateRequest("TRICKLE" + std::to_string(p)));
        if (attack == Attack::kDrip) {
          open = open && peer.Send(EndlessStoreStart(NewUid())) &&
                 peer.Send(BigEndian16(0x0400) + BigEndian32(16006) + BigEndian32(16002) + std::string{'\x03', '\0'});
          while (open && !stop) {
            SleepUnlessStopped(1, stop);
            open = peer.Send(std::string(37, '\x22'));
          }
        } else {
          for (int id = 1; open && !stop; ++id) {
            open = peer.Send(DataPdu(1, 3, EchoCommand(id)));
            SleepUnlessStopped(50, stop);
          }
        }
      });
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), sizes.first, 30)) << what << ": the peers hold every slot";
    std::this_thread::sleep_for(std::chrono::seconds(receiver.Receiver().GetGiveWaySeconds() + 1));
    const SenderRun senders = RunSenders(receiver, sizes.second, 950);
    stop = true;
    for (std::thread& peer : peers) peer.join();
    EXPECT_EQ(senders.Served(), sizes.second) << what << ": every sender is served";
    EXPECT_EQ(receiver.WaitForFiles(senders.Served()).size(), static_cast<std::size_t>(senders.Served()));
    std::printf("peers that bring little (%s): %d from 2 addresses hold all %d slots; %d of %d "
                "senders served, in s:%s\n",
                what.c_str(), sizes.first, sizes.first, senders.Served(), sizes.second, senders.Times().c_str());
  }
}

// The guard of the case above: a sender that stores an image a second, as a modality does while
// it reconstructs, keeps its slot while idle associations keep crowding into a full receiver.
TEST(StoreSCPLoad, ASenderAtAnOrdinaryPaceKeepsItsSlotWhileIdlePeersCrowdIn) {
  constexpr int kSlots = 4;
  constexpr int kImages = 15;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(kSlots));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<LoopbackSocket>> idle;
  std::mutex idle_mutex;
  const auto add_idle = [&](int n) {
    auto peer = std::make_unique<LoopbackSocket>(port, "127.0.0.8");
    peer->Send(AssociateRequest("IDLE" + std::to_string(n)));
    std::lock_guard<std::mutex> hold(idle_mutex);
    idle.push_back(std::move(peer));
  };
  for (int n = 0; n < kSlots - 1; ++n) add_idle(n);
  ASSERT_TRUE(WaitForActive(receiver.Receiver(), kSlots - 1, 30));

  AssociationRequest request;
  request.calling = "MODALITY";
  request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
  TestAssociation sender(port, request);
  ASSERT_TRUE(sender.Accepted());
  std::thread crowd([&] {
    for (int n = kSlots; !stop; ++n) {
      add_idle(n);
      SleepUnlessStopped(0.5, stop);
    }
  });
  std::vector<int> statuses;
  for (int i = 0; i < kImages; ++i) {
    TestObject object = MakeCT(1000 + i);
    object.rows = object.columns = 256;  // 128 KiB of pixels
    const std::string path = receiver.Base() / ("pace" + std::to_string(i) + ".dcm");
    ASSERT_TRUE(WriteTestObject(object, path));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    statuses.push_back(sender.Store(*file.getDataset(), object.sop_class, object.sop_uid));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  stop = true;
  crowd.join();
  EXPECT_EQ(statuses, std::vector<int>(kImages, 0)) << "every image stored on the one association";
  EXPECT_EQ(receiver.WaitForFiles(kImages).size(), static_cast<std::size_t>(kImages));
  std::printf("ordinary pace: %d images of 128 KiB, one a second, all stored while %zu idle "
              "associations crowded in\n", kImages, idle.size());
}

// During a flood of refused associations the 600 lines a minute were shared, and most real
// senders' acceptances were left out of the program's log. Now every association that stores an
// object is logged with each object it stored, whatever the flood left out.
TEST(StoreSCPLoad, AFloodOfRefusedAssociationsLeavesEverySenderInTheLog) {
  const Pair sizes = SizesFrom("VEXA_DICOM_LOG_FLOOD", {650, 4});
  LogTail program_log;
  ReceiverUnderTest receiver;
  std::string allowed;
  for (int s = 0; s < sizes.second; ++s) allowed += "SENDER" + std::to_string(s) + "\\";
  ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles(allowed));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  for (int i = 0; i < sizes.first; ++i) {
    LoopbackSocket flooder(port, "127.0.0.9");
    flooder.Send(AssociateRequest("FLOODER"));
    flooder.FinishSending();
    flooder.ReadUntilClosed();
  }
  const SenderRun senders = RunSenders(receiver, sizes.second, 1100);
  EXPECT_EQ(senders.Served(), sizes.second);
  const std::vector<std::string> stored = receiver.WaitForFiles(sizes.second);
  int logged_acceptances = 0, logged_stores = 0;
  for (int s = 0; s < sizes.second; ++s)
    logged_acceptances += program_log.Contains("Association Accepted from peer 127.0.0.1 (calling AE title SENDER" +
                                               std::to_string(s) + ",");
  for (const std::string& path : stored)
    logged_stores += program_log.Contains("Stored " + path.substr(receiver.Storage().size()));
  EXPECT_EQ(logged_acceptances, sizes.second) << "every sender's acceptance is in the log";
  EXPECT_EQ(logged_stores, static_cast<int>(stored.size())) << "every stored object is in the log";
  // Past the budget, the refusal of an address that had stored objects, and the first refusal of
  // another address, were left out. Now both are written.
  AssociationRequest misconfigured;
  misconfigured.calling = "MISCONFIGURED";
  misconfigured.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
  EXPECT_FALSE(TestAssociation(port, misconfigured).Accepted());
  LoopbackSocket newcomer(port, "127.0.9.9");  // an address no other case uses
  newcomer.Send(AssociateRequest("NEWCOMER"));
  newcomer.FinishSending();
  newcomer.ReadUntilClosed();
  EXPECT_TRUE(program_log.Contains("Calling AE Title Not Allowed: MISCONFIGURED (peer 127.0.0.1"))
      << "a refusal of an address that stored objects is in the log";
  EXPECT_TRUE(program_log.Contains("Calling AE Title Not Allowed: NEWCOMER (peer 127.0.9.9"))
      << "the first refusal of an address in the minute is in the log";
  std::printf("log during a flood of %d refused associations: %d of %d senders' acceptances and %d of %zu "
              "stored objects in the log\n",
              sizes.first, logged_acceptances, sizes.second, logged_stores, stored.size());
}

namespace {
// Associations from the addresses, so many at each, each opened again as soon as it ends: idle
// ones, which the receiver ends or refuses, so that a crowd from few addresses keeps every slot it
// can and is there the moment one comes free; or released as soon as they are accepted.
class RenewingIdlePeers {
 public:
  RenewingIdlePeers(int port, const std::vector<const char*>& addresses, int per_address,
                    bool release = false) {
    for (const char* address : addresses)
      for (int n = 0; n < per_address; ++n)
        threads_.emplace_back([this, port, address, n, release] {
          while (!stop_) {
            LoopbackSocket peer(port, address);
            if (!peer.Send(AssociateRequest("IDLE" + std::to_string(n)))) {
              SleepUnlessStopped(0.1, stop_);
              continue;
            }
            ++opened_;
            if (release) {
              // The A-RELEASE-RQ goes as soon as the answer (accepted or not) has come; a refused
              // association's is never read.
              if (peer.ReadSome(stop_).empty()) continue;
              peer.Send(Pdu(0x05, std::string(4, '\0')));
              peer.ReadSome(stop_);  // the A-RELEASE-RP (or the close); then it closes
              continue;
            }
            peer.ReadUntilClosedOr(stop_);
          }
        });
  }
  ~RenewingIdlePeers() { Stop(); }
  void Stop() {
    stop_ = true;
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  int Opened() const { return opened_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> opened_{0};
  std::vector<std::thread> threads_;
};

// The sizes of the give-way cases: the full ones are the defaults of the settings.
struct GiveWayCase {
  int slots;
  int give_way_seconds;
  int pause_seconds;  // of the pausing sender, between its images
  int sends;          // of the freed-slot race
};

GiveWayCase GiveWaySizes() {
  const Pair sizes = SizesFrom("VEXA_DICOM_GIVE_WAY", {4, 5});
  const bool scaled_down = std::getenv("VEXA_DICOM_GIVE_WAY") == nullptr;
  return {sizes.first, scaled_down ? 2 : 10, scaled_down ? 3 : 15, sizes.second};
}

// A receiver whose every slot is held by idle associations from two addresses that have held them
// for the whole give-way stretch, each renewed as soon as it ends; 0 when that was not reached.
int StartFullOfIdlePeers(ReceiverUnderTest& receiver, const GiveWayCase& sizes,
                         std::unique_ptr<RenewingIdlePeers>& crowd) {
  if (!receiver.Receiver().SetMaxAssociations(sizes.slots) ||
      !receiver.Receiver().SetMaxAssociationsPerPeer(sizes.slots / 2) ||
      !receiver.Receiver().SetGiveWaySeconds(sizes.give_way_seconds) || !receiver.Start())
    return 0;
  crowd = std::make_unique<RenewingIdlePeers>(
      receiver.Port(), std::vector<const char*>{"127.0.0.10", "127.0.0.11"}, sizes.slots);
  if (!WaitForActive(receiver.Receiver(), sizes.slots, 30)) return 0;
  std::this_thread::sleep_for(std::chrono::seconds(sizes.give_way_seconds + 1));
  return receiver.Port();
}

// The receiver's lines that name the calling title.
std::string LinesAbout(ReceiverUnderTest& receiver, const std::string& calling) {
  std::string text;
  for (const std::string& line : receiver.Log().Lines())
    if (line.find("calling AE title " + calling + ",") != std::string::npos)
      text += "  " + line + "\n";
  return text;
}

// Lines that name no peer.
std::vector<std::string> MisleadingLines(ReceiverUnderTest& receiver) {
  std::vector<std::string> found;
  for (const std::string& line : receiver.Log().Lines())
    if (line.find("()") != std::string::npos) found.push_back(line);
  return found;
}

// Lines that say an idle crowd's peer aborted, which it never does while it is there.
int BlamingLines(ReceiverUnderTest& receiver) {
  int found = 0;
  for (const std::string& line : receiver.Log().Lines())
    found += line.find("Aborted by the peer") != std::string::npos ||
             line.find("Peer aborted") != std::string::npos;
  return found;
}
}  // namespace

// A sender at 10-50 KB/s that connected while idle peers held every slot was cut 1 s after its
// acceptance, mid-object, and one that paused between images was cut in its first pause, when the
// idle peers, cut for it, came back. Now no association gives way before it has held its slot the
// whole give-way stretch, and the address holding most slots gives way first, never so far that
// it holds fewer than the newcomer's: both senders store every image.
TEST(StoreSCPLoad, ASlowOrPausingSenderIsNeverCutForIdlePeersFromFewAddresses) {
  const GiveWayCase sizes = GiveWaySizes();
  constexpr int kImages = 3;
  {
    SCOPED_TRACE("a sender at 20 KB/s");
    const int images = std::getenv("VEXA_DICOM_GIVE_WAY") == nullptr ? 2 : kImages;
    ReceiverUnderTest receiver;
    std::unique_ptr<RenewingIdlePeers> crowd;
    const int port = StartFullOfIdlePeers(receiver, sizes, crowd);
    ASSERT_NE(port, 0) << "the idle peers hold every slot";
    ThrottlingRelay relay(port, 20000);
    std::vector<std::string> argv;
    for (int i = 0; i < images; ++i) {
      TestObject object = MakeCT(1200 + i);
      object.rows = object.columns = 256;  // 128 KiB of pixels, some 6.5 s at 20 KB/s
      const std::string path = receiver.Base() / ("slow" + std::to_string(i) + ".dcm");
      ASSERT_TRUE(WriteTestObject(object, path));
      if (i == 0)
        argv = PatientSender(relay.Port(), "SLOWSENDER", path);
      else
        argv.push_back(path);
    }
    const auto started = std::chrono::steady_clock::now();
    const int result = RunTool(argv);
    const double seconds = SecondsSince(started);
    const std::vector<std::string> misleading = MisleadingLines(receiver);
    const int blaming = BlamingLines(receiver);
    crowd->Stop();
    EXPECT_EQ(result, 0) << "storescu sent every image";
    EXPECT_EQ(receiver.WaitForFiles(images).size(), static_cast<std::size_t>(images));
    EXPECT_EQ(misleading.size(), 0u) << "first: " << (misleading.empty() ? "" : misleading[0]);
    std::printf(
        "sender at 20 KB/s of %d images of 128 KiB beside %d idle peers from 2 addresses renewed "
        "%d "
        "times: %s in %.1f s (%d lines blamed the crowd); its lines:\n%s",
        images, sizes.slots, crowd->Opened(), result == 0 ? "all stored" : "FAILED", seconds,
        blaming, LinesAbout(receiver, "SLOWSENDER").c_str());
  }
  {
    SCOPED_TRACE("a sender pausing between its images");
    ReceiverUnderTest receiver;
    std::unique_ptr<RenewingIdlePeers> crowd;
    const int port = StartFullOfIdlePeers(receiver, sizes, crowd);
    ASSERT_NE(port, 0) << "the idle peers hold every slot";
    AssociationRequest request;
    request.calling = "PAUSINGSENDER";
    request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
    const auto started = std::chrono::steady_clock::now();
    std::vector<int> statuses;
    {
      TestAssociation sender(port, request);
      ASSERT_TRUE(sender.Accepted());
      for (int i = 0; i < kImages; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(sizes.pause_seconds));
        const TestObject object = MakeCT(1300 + i);
        const std::string path = receiver.Base() / ("pausing" + std::to_string(i) + ".dcm");
        ASSERT_TRUE(WriteTestObject(object, path));
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(path.c_str()).good());
        statuses.push_back(sender.Store(*file.getDataset(), object.sop_class, object.sop_uid));
      }
    }
    const double seconds = SecondsSince(started);
    const std::vector<std::string> misleading = MisleadingLines(receiver);
    const int blaming = BlamingLines(receiver);
    crowd->Stop();
    EXPECT_EQ(statuses, std::vector<int>(kImages, 0))
        << "every image stored on the one association";
    EXPECT_EQ(receiver.WaitForFiles(kImages).size(), static_cast<std::size_t>(kImages));
    EXPECT_EQ(misleading.size(), 0u) << "first: " << (misleading.empty() ? "" : misleading[0]);
    std::printf(
        "sender pausing %d s between %d images beside %d idle peers from 2 addresses renewed %d "
        "times: "
        "%zu of %d stored in %.1f s (%d lines blamed the crowd); its lines:\n%s",
        sizes.pause_seconds, kImages, sizes.slots, crowd->Opened(),
        static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), 0)), kImages, seconds,
        blaming, LinesAbout(receiver, "PAUSINGSENDER").c_str());
  }
}

// A peer was cut for a newcomer, and another took the slot it freed, so that the newcomer was
// refused 5 s later. Now the freed slot is kept for the association it was freed for: every one
// of the senders, one a second beside a crowd renewing idle associations from the addresses
// holding every slot, is served.
TEST(StoreSCPLoad, ASlotFreedForASenderGoesToThatSender) {
  const GiveWayCase sizes = GiveWaySizes();
  ReceiverUnderTest receiver;
  std::unique_ptr<RenewingIdlePeers> crowd;
  const int port = StartFullOfIdlePeers(receiver, sizes, crowd);
  ASSERT_NE(port, 0) << "the idle peers hold every slot";
  SenderRun senders;
  for (int s = 0; s < sizes.sends; ++s) {
    const std::string file = receiver.Base() / ("race" + std::to_string(s) + ".dcm");
    ASSERT_TRUE(WriteTestObject(MakeCT(1400 + static_cast<uint32_t>(s)), file));
    const auto started = std::chrono::steady_clock::now();
    senders.results.push_back(RunTool(PatientSender(port, "SENDER" + std::to_string(s), file)));
    senders.seconds.push_back(SecondsSince(started));
    std::this_thread::sleep_until(started + std::chrono::seconds(1));
  }
  const std::vector<std::string> misleading = MisleadingLines(receiver);
  const int blaming = BlamingLines(receiver);
  crowd->Stop();
  EXPECT_EQ(senders.Served(), sizes.sends) << "every sender is served";
  EXPECT_EQ(receiver.WaitForFiles(senders.Served()).size(),
            static_cast<std::size_t>(senders.Served()));
  EXPECT_EQ(misleading.size(), 0u) << "first: " << (misleading.empty() ? "" : misleading[0]);
  int gave_way = 0;
  for (const std::string& line : receiver.Log().Lines())
    gave_way += line.find("gives way to a new association") != std::string::npos;
  std::printf(
      "freed-slot race: %d of %d senders served (one a second) beside %d idle peers from 2 "
      "addresses "
      "renewed %d times, %d gave way (%d lines blamed the crowd); in s:%s\nthe first sender's "
      "lines:\n%s",
      senders.Served(), sizes.sends, sizes.slots, crowd->Opened(), gave_way, blaming,
      senders.Times().c_str(), LinesAbout(receiver, "SENDER0").c_str());
}

// Peers that reopen associations as fast as they can, from eight addresses, kept a receiving
// thread each for up to 5 s while they waited for a slot that nobody would give up, and senders
// queued behind them: a send took 6-13 s beside 64 peers that reopen when refused or cut, and none
// succeeded beside 400. Now a newcomer is judged when it comes: a crowd peer whose address holds
// its share is refused at once, and the senders are served quickly, beside crowds that release
// what they are given as beside crowds that hold it.
TEST(StoreSCPLoad, ACrowdRenewingAssociationsHoldsNoSenderUp) {
  const Pair sizes = SizesFrom("VEXA_DICOM_RENEWING", {64, 2});
  const std::vector<const char*> addresses = {"127.0.0.20", "127.0.0.21", "127.0.0.22",
                                              "127.0.0.23", "127.0.0.24", "127.0.0.25",
                                              "127.0.0.26", "127.0.0.27"};
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "a crowd releasing" : "a crowd holding, reopening when refused or cut");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Start());
    RenewingIdlePeers crowd(receiver.Port(), addresses, std::max(1, sizes.first / 8), release);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const SenderRun senders = RunSenders(receiver, sizes.second, release ? 1500 : 1550);
    const int opened = crowd.Opened();
    const std::vector<std::string> misleading = MisleadingLines(receiver);
    crowd.Stop();
    EXPECT_EQ(senders.Served(), sizes.second) << "every sender is served";
    EXPECT_EQ(receiver.WaitForFiles(senders.Served()).size(), static_cast<std::size_t>(senders.Served()));
    EXPECT_EQ(misleading.size(), 0u) << "first: " << (misleading.empty() ? "" : misleading[0]);
    std::printf(
        "renewing crowd (%s): %d peers from 8 addresses opened %d associations; %d of %d senders served, "
        "in s:%s; %zu lines naming no peer\n",
        release ? "releasing" : "holding", sizes.first, opened, senders.Served(), sizes.second,
        senders.Times().c_str(), misleading.size());
  }
}

// Four cases of who gives way, each failing before: a sender that came 1 s after idle peers
// from two addresses took every slot was refused, because none may give way before the stretch;
// idle peers that each echo once, each alone at its address, held every sender out (an address
// gave way only when it held two slots more than the newcomer's); and pausing storers from one
// address were cut for newcomers while lone idle peers kept their slots; a second sender from an
// address already sending waited behind the crowd and was refused. Now the sender waits and is
// served, the idle peers give way whatever their addresses, the storers keep their slots and the
// second sender is served.
TEST(StoreSCPLoad, WhoGivesWayToANewcomer) {
  const Pair sizes = SizesFrom("VEXA_DICOM_ADMISSION", {4, 2});  // slots x give-way seconds
  const int slots = sizes.first;
  {
    SCOPED_TRACE("a crowd younger than the give-way stretch");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(slots));
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociationsPerPeer(slots / 2));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(sizes.second));
    ASSERT_TRUE(receiver.Start());
    RenewingIdlePeers crowd(receiver.Port(), {"127.0.0.10", "127.0.0.11"}, slots * 3 / 4);
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), slots, 30));
    const SenderRun senders = RunSenders(receiver, 1, 1600);
    crowd.Stop();
    EXPECT_EQ(senders.Served(), 1) << "the sender waits for a slot and is served";
    std::printf("young crowd: %d idle peers from 2 addresses took all %d slots; the sender came at once: "
                "%d of 1 served, in s:%s\n", slots * 3 / 2, slots, senders.Served(), senders.Times().c_str());
  }
  {
    SCOPED_TRACE("idle peers each alone at an address, each having echoed once");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(slots));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(sizes.second));
    ASSERT_TRUE(receiver.Start());
    std::vector<std::unique_ptr<LoopbackSocket>> holders;
    for (int p = 0; p < slots; ++p) {
      const std::string address = "127.0.1." + std::to_string(p + 1);
      holders.push_back(std::make_unique<LoopbackSocket>(receiver.Port(), address.c_str()));
      holders.back()->Send(AssociateRequest("ECHOHOLDER" + std::to_string(p)) + DataPdu(1, 3, EchoCommand(1)));
    }
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), slots, 30));
    std::this_thread::sleep_for(std::chrono::seconds(sizes.second + 1));
    const SenderRun senders = RunSenders(receiver, 2, 1650);
    EXPECT_EQ(senders.Served(), 2) << "each sender is served";
    std::printf("%d echo-holders from %d addresses: %d of 2 senders served, in s:%s\n", slots, slots,
                senders.Served(), senders.Times().c_str());
  }
  {
    SCOPED_TRACE("pausing storers from one address beside lone idle peers");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(5));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(sizes.second));
    ASSERT_TRUE(receiver.Start());
    AssociationRequest request;
    request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
    std::vector<std::unique_ptr<TestAssociation>> storers;
    const auto store = [&](TestAssociation& storer, uint32_t seed) {
      const TestObject object = MakeCT(seed);
      const std::string path = receiver.Base() / ("storer" + std::to_string(seed) + ".dcm");
      DcmFileFormat file;
      if (!WriteTestObject(object, path) || file.loadFile(path.c_str()).bad()) return -1;
      return storer.Store(*file.getDataset(), object.sop_class, object.sop_uid);
    };
    for (int s = 0; s < 3; ++s) {
      request.calling = "STORER" + std::to_string(s);
      storers.push_back(std::make_unique<TestAssociation>(receiver.Port(), request));
      ASSERT_TRUE(storers.back()->Accepted());
      EXPECT_EQ(store(*storers.back(), 1700 + s), 0);
    }
    LoopbackSocket idle_a(receiver.Port(), "127.0.0.40"), idle_b(receiver.Port(), "127.0.0.41");
    idle_a.Send(AssociateRequest("LONEIDLE0"));
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), 4, 30));  // the longer-served of the two
    idle_b.Send(AssociateRequest("LONEIDLE1"));
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), 5, 30));
    std::this_thread::sleep_for(std::chrono::seconds(sizes.second + 1));
    // Newcomers from an address of their own, renewed when refused or cut.
    RenewingIdlePeers newcomers(receiver.Port(), {"127.0.0.42"}, 3);
    std::this_thread::sleep_for(std::chrono::seconds(sizes.second + 1));
    std::vector<int> statuses;
    for (int s = 0; s < 3; ++s) statuses.push_back(store(*storers[s], 1710 + s));
    newcomers.Stop();
    EXPECT_EQ(statuses, std::vector<int>(3, 0))
        << "the storers kept their slots; the first one's lines:\n" << LinesAbout(receiver, "STORER0");
    idle_a.ReadUntilClosed();
    EXPECT_TRUE(idle_a.ClosedByPeer()) << "a lone idle peer gave way";
    std::printf("pausing storers from one address beside 2 lone idle peers: %zu of 3 stored again after "
                "newcomers came\n", static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), 0)));
  }
  {
    SCOPED_TRACE("a second sender from an address already sending, beside a crowd holding every slot");
    ReceiverUnderTest receiver;
    std::unique_ptr<RenewingIdlePeers> crowd;
    const int port = StartFullOfIdlePeers(receiver, {slots * 2, sizes.second, 0, 0}, crowd);
    ASSERT_NE(port, 0) << "the idle peers hold every slot";
    AssociationRequest request;
    request.calling = "FIRSTSENDER";
    request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
    TestAssociation first(port, request);
    ASSERT_TRUE(first.Accepted());
    const SenderRun second = RunSenders(receiver, 1, 1750);
    crowd->Stop();
    EXPECT_EQ(second.Served(), 1) << "the second sender from the address is served";
    std::printf("second sender from an address holding a slot, beside %d idle peers from 2 addresses: %d of 1 "
                "served, in s:%s\n", slots * 2, second.Served(), second.Times().c_str());
  }
}

// Peers that each keep bringing a little more than DicomGiveWayBytes a stretch into objects that
// never end hold every slot at the default settings: they bring too much to give way. Raising
// DicomGiveWayBytes past their rate lets each sender in. Printed for both; the raised one asserted.
TEST(StoreSCPLoad, PeersKeepingUpASteadyTrickleAndTheGiveWaySetting) {
  const Pair sizes = SizesFrom("VEXA_DICOM_STEADY", {4, 2});  // peers x sends
  const bool scaled_down = std::getenv("VEXA_DICOM_STEADY") == nullptr;
  const int stretch = scaled_down ? 2 : 10;
  const int default_bytes = static_cast<int>(settings::kDicomGiveWayBytes.defaultInteger);
  const int rate = default_bytes / stretch * 11 / 10;  // bytes a second, 7.2 KB/s at full size
  for (const int give_way_bytes : {default_bytes, 4 * default_bytes}) {
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(sizes.first));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(stretch));
    ASSERT_TRUE(receiver.Receiver().SetGiveWayBytes(give_way_bytes));
    ASSERT_TRUE(receiver.Start());
    std::atomic<bool> stop{false};
    std::vector<std::thread> peers;
    for (int p = 0; p < sizes.first; ++p)
      peers.emplace_back([&, p] {
        const std::string address = "127.0.2." + std::to_string(p + 1);
        LoopbackSocket peer(receiver.Port(), address.c_str());
        bool open = peer.Send(AssociateRequest("STEADY" + std::to_string(p))) && peer.Send(EndlessStoreStart(NewUid()));
        while (open && !stop) {
          // One P-DATA-TF of 16,000 bytes of pixel data at a time, a tenth of the rate each 100 ms.
          open = peer.Send(BigEndian16(0x0400) + BigEndian32(16006) + BigEndian32(16002) + std::string{'\x03', '\0'});
          for (int sent = 0; open && !stop && sent < 16000; sent += rate / 10) {
            open = peer.Send(std::string(std::min(rate / 10, 16000 - sent), '\x22'));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }
      });
    const bool held = WaitForActive(receiver.Receiver(), sizes.first, 30);
    std::this_thread::sleep_for(std::chrono::seconds(stretch + 1));
    const SenderRun senders = RunSenders(receiver, sizes.second, 1800);
    stop = true;
    for (std::thread& peer : peers) peer.join();
    ASSERT_TRUE(held) << "the peers held every slot";
    if (give_way_bytes > default_bytes) EXPECT_EQ(senders.Served(), sizes.second);
    std::printf("%d peers keeping up %.1f KB/s each, DicomGiveWayBytes %d: %d of %d senders served, in s:%s\n",
                sizes.first, rate / 1000.0, give_way_bytes, senders.Served(), sizes.second, senders.Times().c_str());
  }
}

namespace {
// The loopback addresses 127.0.5.1 and on, count of them.
std::vector<std::string> ManyAddresses(int count) {
  std::vector<std::string> addresses;
  for (int i = 0; i < count; ++i)
    addresses.push_back("127.0." + std::to_string(5 + i / 250) + "." + std::to_string(1 + i % 250));
  return addresses;
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

// Peers that each hold an association from an address of their own and store a small CT object
// on it every period, opening a new one at once when refused or cut.
class PacedStorers {
 public:
  PacedStorers(int port, const std::vector<std::string>& addresses, const std::string& dataset,
               const std::string& sop_uid, std::chrono::milliseconds period) {
    const std::string store = DataPdu(3, 3, CtStoreCommand(sop_uid)) + DataPdus(3, 2, dataset);
    for (std::size_t p = 0; p < addresses.size(); ++p)
      threads_.emplace_back([this, port, store, period, p, address = addresses[p]] {
        while (!stop_) {
          LoopbackSocket peer(port, address.c_str());
          bool open = peer.Send(AssociateRequest("PACED" + std::to_string(p))) && !peer.ReadSome(stop_).empty();
          while (open && !stop_) {
            open = peer.Send(store) && !peer.ReadSome(stop_).empty();  // the C-STORE response, or the cut
            if (open) ++stored_;
            SleepUnlessStopped(std::chrono::duration<double>(period).count(), stop_);
          }
          SleepUnlessStopped(0.05, stop_);
        }
      });
  }
  ~PacedStorers() { Stop(); }
  void Stop() {
    stop_ = true;
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  int Stored() const { return stored_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> stored_{0};
  std::vector<std::thread> threads_;
};

// The bytes of a small CT object's data set, as a peer sends them, and its SOP instance UID.
std::pair<std::string, std::string> SmallCtDataset(const TempFolder& base, uint32_t seed) {
  TestObject object = MakeCT(seed);
  object.rows = object.columns = 16;
  const std::string path = base / ("small" + std::to_string(seed) + ".dcm");
  DcmFileFormat file;
  if (!WriteTestObject(object, path) || file.loadFile(path.c_str()).bad()) return {};
  return {DatasetBytes(*file.getDataset(), EXS_LittleEndianExplicit), object.sop_uid};
}
}  // namespace

// Idle peers from more addresses than the receiver had slots and places in line, each reopening
// at once when refused or cut, kept the line full: every sender was refused at once. Now the
// receiver holds such a crowd and each sender beside it is served.
TEST(StoreSCPLoad, IdlePeersFromManyAddressesShutNoSenderOut) {
  const Pair sizes = SizesFrom("VEXA_DICOM_MANY_ADDRESSES", {64, 2});  // idle peers x sends
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  // One address holds two of them, the others one each.
  const std::vector<std::string> addresses = ManyAddresses(std::max(1, sizes.first - 1));
  const std::vector<const char*> each = Pointers(addresses);
  RenewingIdlePeers crowd(receiver.Port(), each, 1);
  RenewingIdlePeers second(receiver.Port(), {each.front()}, 1);
  for (int i = 0; i < 300 && crowd.Opened() + second.Opened() < sizes.first; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WaitForActive(receiver.Receiver(), sizes.first, 5);
  const int held = receiver.Receiver().ActiveAssociations();
  const SenderRun senders = RunSenders(receiver, sizes.second, 1900);
  crowd.Stop();
  second.Stop();
  EXPECT_EQ(senders.Served(), sizes.second) << "every sender is served";
  EXPECT_EQ(receiver.WaitForFiles(senders.Served()).size(), static_cast<std::size_t>(senders.Served()));
  std::printf("%d idle peers from %zu addresses reopening when refused or cut (%d associations held): %d of %d "
              "senders served, in s:%s\n",
              sizes.first, addresses.size(), held, senders.Served(), sizes.second, senders.Times().c_str());
}

// Peers from many addresses each storing a small object every few seconds outnumbered the slots
// and the line: every sender was refused, and a scanner pausing between its images was cut for
// them after its first. Now the storers, the scanner and each sender are all served.
TEST(StoreSCPLoad, StorersFromManyAddressesShutNoSenderOutAndCutNoPausingScanner) {
  const Pair sizes = SizesFrom("VEXA_DICOM_MANY_STORERS", {32, 2});  // storers x sends
  const bool scaled_down = std::getenv("VEXA_DICOM_MANY_STORERS") == nullptr;
  const int stretch = scaled_down ? 2 : 10;  // the default give-way stretch at full size
  const auto period = std::chrono::milliseconds(scaled_down ? 1000 : 3000);
  const int pause = scaled_down ? 3 : 13;
  constexpr int kImages = 3;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(stretch));
  ASSERT_TRUE(receiver.Start());
  const auto [dataset, sop_uid] = SmallCtDataset(receiver.Base(), 1950);
  ASSERT_FALSE(dataset.empty());
  PacedStorers storers(receiver.Port(), ManyAddresses(sizes.first), dataset, sop_uid, period);
  for (int i = 0; i < 300 && storers.Stored() < sizes.first; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::seconds(stretch));  // the storers' slots are settled
  AssociationRequest request;
  request.calling = "PAUSINGSCANNER";
  request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
  std::vector<int> statuses;
  SenderRun senders;
  {
    TestAssociation scanner(receiver.Port(), request);
    EXPECT_TRUE(scanner.Accepted());
    std::thread sending([&] { senders = RunSenders(receiver, sizes.second, 1960); });
    for (int i = 0; i < kImages && scanner.Accepted(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(pause));
      const TestObject object = MakeCT(1970 + i);
      const std::string path = receiver.Base() / ("scanner" + std::to_string(i) + ".dcm");
      DcmFileFormat file;
      const bool written = WriteTestObject(object, path) && file.loadFile(path.c_str()).good();
      statuses.push_back(written ? scanner.Store(*file.getDataset(), object.sop_class, object.sop_uid) : -2);
    }
    sending.join();
  }
  const int stored = storers.Stored();
  storers.Stop();
  EXPECT_EQ(senders.Served(), sizes.second) << "every sender is served";
  EXPECT_EQ(statuses, std::vector<int>(kImages, 0))
      << "the scanner kept its slot; its lines:\n" << LinesAbout(receiver, "PAUSINGSCANNER");
  std::printf("%d storers from %d addresses, an object every %.0f s (%d stored): %d of %d senders served, in s:%s; "
              "a scanner pausing %d s: %zu of %d images stored\n",
              sizes.first, sizes.first, std::chrono::duration<double>(period).count(), stored, senders.Served(),
              sizes.second, senders.Times().c_str(), pause,
              static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), 0)), kImages);
}

// Peers from a dozen addresses that reopen at once when refused, beside peers that had each echoed
// once and held every slot, kept the line full, so that a sender coming was refused at once. Now
// the receiver holds them all and the sender is served.
TEST(StoreSCPLoad, PeersKeepingTheLineFullShutNoSenderOut) {
  const Pair sizes = SizesFrom("VEXA_DICOM_FULL_LINE", {12, 2});  // retrying peers x sends
  constexpr int kEchoHolders = 16;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  std::vector<std::string> holder_addresses = ManyAddresses(kEchoHolders + sizes.first);
  const std::vector<std::string> retrying_names(holder_addresses.begin() + kEchoHolders, holder_addresses.end());
  holder_addresses.resize(kEchoHolders);
  std::vector<std::unique_ptr<LoopbackSocket>> holders;
  for (int p = 0; p < kEchoHolders; ++p) {
    holders.push_back(std::make_unique<LoopbackSocket>(receiver.Port(), holder_addresses[p].c_str()));
    ASSERT_TRUE(holders.back()->Send(AssociateRequest("ECHOHOLDER" + std::to_string(p)) +
                                     DataPdu(1, 3, EchoCommand(1))));
  }
  ASSERT_TRUE(WaitForActive(receiver.Receiver(), kEchoHolders, 30));
  RenewingIdlePeers retrying(receiver.Port(), Pointers(retrying_names), 1);
  for (int i = 0; i < 300 && retrying.Opened() < sizes.first; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // each is served or waits in line
  const SenderRun senders = RunSenders(receiver, sizes.second, 2000);
  retrying.Stop();
  EXPECT_EQ(senders.Served(), sizes.second) << "every sender is served";
  std::printf("%d peers from %d addresses reopening at once beside %d that each echoed once: %d of %d senders "
              "served, in s:%s\n",
              sizes.first, sizes.first, kEchoHolders, senders.Served(), sizes.second, senders.Times().c_str());
}

// While one association of an address waited for a slot, a second from the same address was
// refused at once. Now it waits like the first, and both are served once slots come free; so are
// pairs of senders sent at once, one pair a second, beside a crowd of idle peers from many
// addresses.
TEST(StoreSCPLoad, ParallelAssociationsOfOneAddressWaitForASlot) {
  {
    SCOPED_TRACE("two associations of one address while every slot is taken");
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Receiver().SetMaxAssociations(2));
    ASSERT_TRUE(receiver.Receiver().SetGiveWaySeconds(60));  // the holders never give way here
    ASSERT_TRUE(receiver.Start());
    auto holder_a = std::make_unique<LoopbackSocket>(receiver.Port(), "127.0.0.50");
    auto holder_b = std::make_unique<LoopbackSocket>(receiver.Port(), "127.0.0.50");
    // Each echoes once: holders that brought something stay for the whole stretch.
    for (LoopbackSocket* holder : {holder_a.get(), holder_b.get()})
      ASSERT_TRUE(holder->Send(AssociateRequest("HOLDER") + DataPdu(1, 3, EchoCommand(1))));
    ASSERT_TRUE(WaitForActive(receiver.Receiver(), 2, 30));
    AssociationRequest request;
    request.proposals = {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}};
    std::vector<std::future<int>> parallel;
    for (int s = 0; s < 2; ++s) {
      request.calling = "PARALLEL" + std::to_string(s);
      parallel.push_back(std::async(std::launch::async, [&receiver, request, s] {
        TestAssociation association(receiver.Port(), request);
        if (!association.Accepted()) return -1;
        const TestObject object = MakeCT(2050 + s);
        const std::string path = receiver.Base() / ("parallel" + std::to_string(s) + ".dcm");
        DcmFileFormat file;
        if (!WriteTestObject(object, path) || file.loadFile(path.c_str()).bad()) return -2;
        return association.Store(*file.getDataset(), object.sop_class, object.sop_uid);
      }));
    }
    // Time for a refusal to come, had there been one; then the slots come free.
    const bool answered_early = parallel[1].wait_for(std::chrono::seconds(2)) == std::future_status::ready ||
                                parallel[0].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    holder_a.reset();
    holder_b.reset();
    EXPECT_FALSE(answered_early) << "both wait while every slot is taken";
    EXPECT_EQ(parallel[0].get(), 0);
    EXPECT_EQ(parallel[1].get(), 0) << "the second waits like the first and is served";
  }
  {
    SCOPED_TRACE("pairs of senders one pair a second beside idle peers from many addresses");
    const Pair sizes = SizesFrom("VEXA_DICOM_PARALLEL", {20, 3});  // crowd addresses x pairs
    ReceiverUnderTest receiver;
    ASSERT_TRUE(receiver.Start());
    const std::vector<std::string> addresses = ManyAddresses(sizes.first);
    RenewingIdlePeers crowd(receiver.Port(), Pointers(addresses), 1);
    for (int i = 0; i < 300 && crowd.Opened() < sizes.first; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::future<SenderRun>> pairs;
    for (int s = 0; s < 2 * sizes.second; ++s) {
      pairs.push_back(std::async(std::launch::async, [&receiver, s] { return RunSenders(receiver, 1, 2100 + s); }));
      if (s % 2 == 1) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    int served = 0;
    std::string times;
    for (std::future<SenderRun>& pair : pairs) {
      const SenderRun run = pair.get();
      served += run.Served();
      times += run.Times();
    }
    crowd.Stop();
    EXPECT_EQ(served, 2 * sizes.second) << "every sender of each pair is served";
    std::printf("pairs of senders at once, one pair a second, beside %d idle peers from %d addresses: %d of %d "
                "served, in s:%s\n",
                sizes.first, sizes.first, served, 2 * sizes.second, times.c_str());
  }
}

namespace {
// The lines of the text that hold every piece.
std::vector<std::string> LinesWith(const std::string& text, const std::vector<std::string>& pieces) {
  std::vector<std::string> found;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    if (std::all_of(pieces.begin(), pieces.end(),
                    [&](const std::string& piece) { return line.find(piece) != std::string::npos; }))
      found.push_back(line);
  }
  return found;
}
}  // namespace

// A device that stored an object and then retried refused associations from its one address
// without a pause (a modality given another title) had every refusal written, whatever the
// budget: 54,683 lines and 9.2 MB in a minute. Now the lines about an address that stored an
// object have a bound of their own a minute, its first refusals still written.
TEST(StoreSCPLoad, AStorerRetryingRefusedAssociationsWritesBoundedLines) {
  const Pair sizes = SizesFrom("VEXA_DICOM_STORER_FLOOD", {200, 2});  // refused associations x at once
  const std::string modality = "127.0.3.3";  // an address no other case uses
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles("MODALITY"));
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const auto [dataset, sop_uid] = SmallCtDataset(receiver.Base(), 2200);
  ASSERT_FALSE(dataset.empty());
  {
    const std::atomic<bool> never{false};
    LoopbackSocket storer(port, modality.c_str());
    ASSERT_TRUE(storer.Send(AssociateRequest("MODALITY")));
    ASSERT_EQ(storer.ReadSome(never).substr(0, 1), "\x02") << "an A-ASSOCIATE-AC";
    ASSERT_TRUE(storer.Send(DataPdu(3, 3, CtStoreCommand(sop_uid)) + DataPdus(3, 2, dataset)));
    storer.ReadSome(never);  // the C-STORE response
    storer.Send(Pdu(0x05, std::string(4, '\0')));
    storer.ReadSome(never);  // the A-RELEASE-RP
  }
  ASSERT_EQ(receiver.WaitForFiles(1).size(), 1u) << "the device stored its object";
  const std::size_t log_before = program_log.Text().size();
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> retrying;
  for (int t = 0; t < sizes.second; ++t)
    retrying.emplace_back([&, t] {
      for (int i = t; i < sizes.first; i += sizes.second) {
        LoopbackSocket again(port, modality.c_str());
        again.Send(AssociateRequest("RENAMED"));
        again.FinishSending();
        again.ReadUntilClosed();
      }
    });
  for (std::thread& thread : retrying) thread.join();
  const double seconds = SecondsSince(started);
  const std::string written = program_log.Text();
  const std::size_t minutes = 1 + static_cast<std::size_t>(seconds / 60);
  const std::size_t about_it = LinesWith(written, {"Association Rejected", "peer " + modality}).size();
  EXPECT_GE(about_it, std::min<std::size_t>(sizes.first, kStorerLinesPerMinute))
      << "its first refusals are in the log";
  EXPECT_LE(about_it, minutes * kStorerLinesPerMinute) << "the lines about it are bounded";
  const std::size_t bytes = written.size() - log_before;
  std::printf("one storing address retrying %d refused associations, %d at once, in %.1f s: %zu lines about it, "
              "%zu bytes of the program log (%.0f bytes a minute)\n",
              sizes.first, sizes.second, seconds, about_it, bytes, bytes * 60 / std::max(seconds, 1.0));
}

namespace {
// Stores the small CT object from the address on an association of its own, as a device does;
// whether the receiver answered it.
bool StoreFrom(int port, const std::string& address, const std::string& calling, const std::string& dataset,
               const std::string& sop_uid) {
  const std::atomic<bool> never{false};
  LoopbackSocket device(port, address.c_str());
  if (!device.Send(AssociateRequest(calling)) || device.ReadSome(never).substr(0, 1) != "\x02") return false;
  if (!device.Send(DataPdu(3, 3, CtStoreCommand(sop_uid)) + DataPdus(3, 2, dataset))) return false;
  const bool answered = !device.ReadSome(never).empty();  // the C-STORE response
  device.Send(Pdu(0x05, std::string(4, '\0')));
  device.ReadSome(never);  // the A-RELEASE-RP
  return answered;
}

// An association from the address calling the title, which the receiver refuses.
void RefusedFrom(int port, const std::string& address, const std::string& calling) {
  LoopbackSocket again(port, address.c_str());
  again.Send(AssociateRequest(calling));
  again.FinishSending();
  again.ReadUntilClosed();
}
}  // namespace

// While 120 addresses that had each stored an object flooded the receiver with refused
// associations, an honest device that had stored before and then called a wrong AE title six
// times left no line: the bound of all storing addresses' lines was spent. Now the first refusal
// of each address in a minute is written whatever the flood, and the flood's lines stay bounded.
TEST(StoreSCPLoad, AnHonestDevicesRefusalIsInTheLogWhileStoringAddressesFloodIt) {
  // Just past the storing addresses' common bound; the full run floods from 120 for a minute.
  const Pair sizes = SizesFrom("VEXA_DICOM_STORERS_FLOOD",
                               {kAllStorersLinesPerMinute / kStorerLinesPerMinute + 5, kStorerLinesPerMinute});
  const std::string honest = "127.0.4.4";  // an address no other case uses
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Receiver().SetAllowedCallingAETitles("MODALITY"));
  ASSERT_TRUE(receiver.Start());
  const auto started = std::chrono::steady_clock::now();  // the log's minute begins
  const int port = receiver.Port();
  const auto [dataset, sop_uid] = SmallCtDataset(receiver.Base(), 2300);
  ASSERT_FALSE(dataset.empty());
  const std::vector<std::string> storers = ManyAddresses(sizes.first);
  for (const std::string& address : storers) ASSERT_TRUE(StoreFrom(port, address, "MODALITY", dataset, sop_uid));
  ASSERT_TRUE(StoreFrom(port, honest, "MODALITY", dataset, sop_uid));
  constexpr int kAtOnce = 4;
  std::vector<std::thread> flood;
  for (int t = 0; t < kAtOnce; ++t)
    flood.emplace_back([&, t] {
      for (std::size_t s = t; s < storers.size(); s += kAtOnce)
        for (int i = 0; i < sizes.second; ++i) RefusedFrom(port, storers[s], "RENAMED");
    });
  for (std::thread& thread : flood) thread.join();
  for (int i = 0; i < 6; ++i) RefusedFrom(port, honest, "WRONGTITLE");
  const double seconds = SecondsSince(started);
  FlushReceiverLog();
  const std::string written = program_log.Text();
  const std::size_t about_honest = LinesWith(written, {"Calling AE Title Not Allowed: WRONGTITLE", "peer " + honest}).size();
  EXPECT_GE(about_honest, 1u) << "the honest device's first refusal is in the log";
  const std::size_t minutes = 1 + static_cast<std::size_t>(seconds / 60);
  const std::size_t flood_lines = LinesWith(written, {"Calling AE Title Not Allowed: RENAMED"}).size();
  EXPECT_LE(flood_lines, minutes * (kAllStorersLinesPerMinute + storers.size()))
      << "the flood's lines are bounded: the storers' bound, and each address's first refusal of a minute";
  std::printf("%d storing addresses, %d refused associations each, in %.1f s: %zu lines about them, %zu about the "
              "honest device's 6 refusals\n",
              sizes.first, sizes.second, seconds, flood_lines, about_honest);
}

// The request gate's refusals all took one small budget: past a flood of them from one address, a
// device whose connection was refused (a request too long, none within the time-out) left no line.
// Now the first refusal of each address in a minute is written there too.
TEST(StoreSCPLoad, AConnectionRefusedBesideAFloodOfRefusedConnectionsIsInTheLog) {
  LogTail program_log;
  ReceiverUnderTest receiver;
  ASSERT_TRUE(receiver.Start());
  const int port = receiver.Port();
  const auto refused_from = [&](const char* address) {
    LoopbackSocket peer(port, address);
    peer.Send(Pdu(0x04, std::string(4, '\0')));  // a P-DATA-TF where the request belongs
    peer.FinishSending();
    peer.ReadUntilClosed();
  };
  for (int i = 0; i < 2 * kConnectionLinesPerMinute; ++i) refused_from("127.0.0.4");
  refused_from("127.0.4.6");  // an address no other case uses
  FlushReceiverLog();
  const std::string written = program_log.Text();
  EXPECT_EQ(LinesWith(written, {"Association Refused: its first PDU (type 0x04)", "peer 127.0.4.6"}).size(), 1u)
      << "the device's refusal is in the log";
  EXPECT_LE(LinesWith(written, {"peer 127.0.0.4"}).size(), static_cast<std::size_t>(kConnectionLinesPerMinute))
      << "the flood's lines stay within their budget";
}

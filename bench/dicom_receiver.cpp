// The DICOM receiver against DCMTK's storescp (started with TCP_NODELAY=1; with --fork for the
// parallel case, as one would run it for several senders), side by side in the same run: images
// per second for 300 CT images of 512 x 512 sent by storescu on one association and on 4 parallel
// ones (target: at least storescp's rate on both), and the peak memory while one 200 MB
// multi-frame object is received. Ratios are printed at the end. Our receiver's time includes
// the placing (sync and rename) of the last file. Beside them, what our receiver costs at its
// default settings: its threads and resident memory once started, and per idle association held
// (opened by raw connections from this process, which add no memory of their own).
#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "core/FileHelpers.h"
#include "dicom/StoreSCP.h"

// Generated CT files go out through storescu child processes to two receivers: StoreSCP running
// inside this process and storescp running as a child. Throughput times whole sends, while two
// further benchmarks read memory and thread counts from /proc. Rates reach the results map through
// RateReporter, and the memory figures are written there directly. The last callback in main
// prints from that map and then deletes the temporary folder, so nothing may need the folder after
// it.
extern char** environ;

namespace {
constexpr int kImages = 300;
constexpr int kParallel = 4;

// The process id in the name keeps two runs at the same time apart. The static makes the folder
// once, with the images subfolder that Images() writes into.
std::string Folder() {
  static const std::string folder = [] {
    const std::string path =
        std::filesystem::temp_directory_path() / ("vexa-bench-dicom-" + std::to_string(getpid()));
    std::filesystem::create_directories(path + "/images");
    return path;
  }();
  return folder;
}

// The returned pointer refers to the local buffer, so the text must become a std::string before
// the function ends. A UID has at most 64 characters, which the buffer holds with its terminator.
std::string NewUid() {
  char uid[100];
  return dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
}

// Each call makes a new instance UID, while the caller chooses study and series, so that many
// files can belong to one series.
void WriteCT(const std::string& path, uint16_t size, uint32_t frames, const std::string& study,
             const std::string& series) {
  DcmFileFormat file;
  DcmDataset& data = *file.getDataset();
  data.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
  data.putAndInsertString(DCM_SOPInstanceUID, NewUid().c_str());
  data.putAndInsertString(DCM_StudyInstanceUID, study.c_str());
  data.putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
  data.putAndInsertString(DCM_Modality, "CT");
  data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
  data.putAndInsertUint16(DCM_Rows, size);
  data.putAndInsertUint16(DCM_Columns, size);
  data.putAndInsertUint16(DCM_BitsAllocated, 16);
  data.putAndInsertUint16(DCM_BitsStored, 12);
  // The high bit is the stored bits less one: 12 - 1 = 11.
  data.putAndInsertUint16(DCM_HighBit, 11);
  data.putAndInsertUint16(DCM_PixelRepresentation, 0);
  if (frames > 1) data.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
  std::vector<Uint16> pixels(std::size_t(size) * size * frames);
  // The mask keeps each value within the 12 stored bits. With size 512, i = 586 gives 4102 + 1 =
  // 4103, which wraps to 7.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Uint16((i * 7 + i / size) & 0x0fff);
  data.putAndInsertUint16Array(DCM_PixelData, pixels.data(),
                               static_cast<unsigned long>(pixels.size()));
  file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
}

// The files are written on the first call. Throughput makes that call before its timed loop, so
// writing them is not part of any rate.
const std::vector<std::string>& Images() {
  static const std::vector<std::string> images = [] {
    std::vector<std::string> paths;
    const std::string study = NewUid(), series = NewUid();
    for (int i = 0; i < kImages; ++i) {
      paths.push_back(Folder() + "/images/" + std::to_string(i) + ".dcm");
      WriteCT(paths.back(), 512, 1, study, series);
    }
    return paths;
  }();
  return images;
}

// 400 frames x 512 x 512 x 2 bytes make 209,715,200 bytes, the 200 MB of the report. The file is
// written only when the benchmark that needs it runs.
const std::string& LargeObject() {
  static const std::string path = [] {
    const std::string file = Folder() + "/large.dcm";
    WriteCT(file, 512, 400, NewUid(), NewUid());  // 400 frames of 512 KB
    return file;
  }();
  return path;
}

// Starts a program found on PATH without waiting for it, and gives its process id, or -1 when it
// could not be started. The caller has to pass the id to WaitFor, or the ended child stays a
// zombie.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& extra_environment = {}) {
  std::vector<char*> arguments;
  for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
  arguments.push_back(nullptr);
  // The extra entries come before the inherited ones, so a lookup that takes the first match finds
  // them even if the variable is already set.
  std::vector<std::string> environment_text = extra_environment;
  for (char** e = environ; *e != nullptr; ++e) environment_text.emplace_back(*e);
  // Pointers are taken only once every string is in place: a growing vector moves its strings, and
  // short ones keep their characters inside themselves.
  std::vector<char*> environment;
  for (std::string& e : environment_text) environment.push_back(e.data());
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output and errors of the tools are discarded, so they do not mix with the benchmark's
  // table.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(),
                   environment.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Gives the exit code, or -1 when there is no child, the wait fails or a signal ended the child; 0
// therefore means a normal, successful end. Ids of zero or below are turned away first because
// waitpid would take them as "any child" or a process group.
int WaitFor(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. storescp needs
// this because it takes its port on the command line, whereas our receiver can be asked through
// BoundPort.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// Sends the files with `senders` storescu processes at once (the files split between them);
// false when one of them failed.
bool Send(int port, const std::vector<std::string>& files, int senders) {
  std::vector<pid_t> running;
  for (int s = 0; s < senders; ++s) {
    std::vector<std::string> argv = {"storescu", "-aec", "RODUVAZUVOR", "127.0.0.1",
                                     std::to_string(port)};
    // Deals the files out in turn: with 300 files and 4 senders, sender 1 takes 1, 5, 9 up to 297,
    // and each sender gets 75.
    for (std::size_t i = s; i < files.size(); i += senders) argv.push_back(files[i]);
    running.push_back(Spawn(argv));
  }
  bool all = true;
  // WaitFor stands left of the && so that every child is waited for, even after one has failed.
  for (pid_t pid : running) all = WaitFor(pid) == 0 && all;
  return all;
}

// The peak resident memory of a process in kB (VmHWM), and its reset.
long PeakKilobytes(const std::string& pid) {
  // The text after the six characters of "VmHWM:" is padding, a number and "kB"; stol skips the
  // first and stops at the last. A process that is gone gives -1.
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
void ResetPeak(const std::string& pid) { std::ofstream("/proc/" + pid + "/clear_refs") << "5"; }

// Both receivers run for as long as this object lives, even when only one is being measured. Each
// gets its own storage folder below Folder().
struct Receivers {
  std::shared_ptr<StoreSCP> ours;
  pid_t storescp = -1;
  int storescp_port = 0;

  Receivers(bool forking) {
    // The base folder has to exist before current_path, which throws when it cannot enter it.
    std::filesystem::create_directories(Folder() + "/base/Scratch");
    std::filesystem::create_directories(Folder() + "/storescp");
    std::filesystem::current_path(Folder() + "/base");
    GetWorkingDirectory();
    ours = std::make_shared<StoreSCP>();
    // Port 0 leaves the choice to the system; the senders ask BoundPort for the result.
    ours->SetPort(0);
    ours->SetStorageDirectory(Folder() + "/base/Scratch/");
    ours->Start();
    storescp_port = FreePort();
    std::vector<std::string> argv = {"storescp", "-aet", "RODUVAZUVOR", "-od",
                                     Folder() + "/storescp"};
    if (forking) argv.push_back("--fork");
    argv.push_back(std::to_string(storescp_port));
    storescp = Spawn(argv, {"TCP_NODELAY=1"});
    // storescp is ready once an echo is answered.
    for (int i = 0; i < 100 && WaitFor(Spawn({"echoscu", "-aec", "RODUVAZUVOR", "127.0.0.1",
                                              std::to_string(storescp_port)})) != 0;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Receivers() {
    ours.reset();
    kill(storescp, SIGTERM);
    // Waiting for the end releases the child's port and memory before the next benchmark starts
    // its own receivers.
    WaitFor(storescp);
  }
};

// Rates are kept under the full benchmark name, memory and thread figures under short keys such as
// peak_ours. A key never set, as when a filter leaves its benchmark out, drops its line from the
// report.
std::map<std::string, double> results;

// Counts the files our receiver has placed, for the wait on the last one.
class PlacedFiles {
 public:
  explicit PlacedFiles(StoreSCP& receiver)
      : connection_(receiver.FileReceived.connect([this](std::shared_ptr<StoreSCP>, std::string) {
          std::lock_guard<std::mutex> hold(mutex_);
          ++placed_;
          changed_.notify_all();
        })) {}
  // False when fewer than count were placed within a minute.
  bool WaitFor(std::size_t count) {
    // The predicate looks at the running total, so files placed before the wait began count too
    // and no wake-up can be missed.
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::minutes(1), [&] { return placed_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t placed_ = 0;
  // Declared last on purpose: the mutex and counter exist before the handler is connected, and the
  // handler is disconnected before they are destroyed.
  boost::signals2::scoped_connection connection_;
};

void Throughput(benchmark::State& state, bool ours, int senders) {
  const std::vector<std::string>& files = Images();
  Receivers receivers(senders > 1);
  // Connected before the first send, so no placed file goes uncounted, and destroyed before the
  // receivers it listens to.
  PlacedFiles placed(*receivers.ours);
  const int port = ours ? receivers.ours->BoundPort() : receivers.storescp_port;
  // Adds up over the iterations because the count of placed files is never reset: three rounds
  // wait for 300, 600 and 900.
  std::size_t sent = 0;
  for (auto _ : state) {
    if (!Send(port, files, senders)) state.SkipWithError("storescu failed");
    sent += files.size();
    // Our receiver answers before it syncs and renames: the time runs until the last file is in
    // place. storescp writes each file before its answer.
    if (ours && !placed.WaitFor(sent)) state.SkipWithError("files not placed");
  }
  receivers.ours->Stop();  // no announcement still runs when the counter goes
  // This is the total number of images, 3 x 300 = 900; kIsRate makes the library divide it by the
  // elapsed time.
  const double rate = static_cast<double>(state.iterations() * files.size());
  state.counters["images_per_second"] = benchmark::Counter(rate, benchmark::Counter::kIsRate);
}

void BM_OneAssociation_Vexa(benchmark::State& state) { Throughput(state, true, 1); }
void BM_OneAssociation_Storescp(benchmark::State& state) { Throughput(state, false, 1); }
void BM_FourAssociations_Vexa(benchmark::State& state) { Throughput(state, true, kParallel); }
void BM_FourAssociations_Storescp(benchmark::State& state) { Throughput(state, false, kParallel); }

void BM_LargeObjectPeakMemory(benchmark::State& state) {
  const std::string& file = LargeObject();
  // Without --fork storescp receives in the process whose id we hold. A forked child's memory
  // would not show under that id.
  Receivers receivers(false);
  for (auto _ : state) {
    // After a reset the peak is the present size: what the receiving adds is the difference.
    const std::string self = std::to_string(getpid());
    // Our receiver lives in this process, so its memory is read from our own status. The large
    // file was made before the loop, which keeps its pixel buffer out of the peak.
    ResetPeak(self);
    const long ours_before = PeakKilobytes(self);
    Send(receivers.ours->BoundPort(), {file}, 1);
    const long ours_peak = PeakKilobytes(self) - ours_before;
    const std::string child = std::to_string(receivers.storescp);
    ResetPeak(child);
    const long storescp_before = PeakKilobytes(child);
    Send(receivers.storescp_port, {file}, 1);
    const long storescp_peak = PeakKilobytes(child) - storescp_before;
    state.counters["vexa_peak_MB"] = ours_peak / 1024.0;
    state.counters["storescp_peak_MB"] = storescp_peak / 1024.0;
    results["peak_ours"] = ours_peak / 1024.0;
    results["peak_storescp"] = storescp_peak / 1024.0;
  }
}

// The process's resident memory in kB (VmRSS) and its threads.
long StatusField(const char* field) {
  // The field is given with its colon, as in "Threads:", so that a longer name with the same
  // beginning cannot match. A missing field gives -1.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// An A-ASSOCIATE-RQ proposing the verification class, as an idle peer sends it.
std::string IdleAssociationRequest() {
  // Numbers in the protocol go high byte first: 300 becomes the bytes 1 and 44.
  const auto be16 = [](std::size_t v) { return std::string{char(v >> 8), char(v & 0xff)}; };
  const auto be32 = [&](std::size_t v) { return be16(v >> 16) + be16(v & 0xffff); };
  // An item is its type, a zero byte, a 16-bit length and the body. Lengths come from finished
  // bodies, so nested items are built from the inside out.
  const auto item = [&](uint8_t type, const std::string& body) {
    return std::string{char(type), '\0'} + be16(body.size()) + body;
  };
  // Titles fill exactly 16 characters: "RODUVAZUVOR" has 11 and gets 5 spaces. A longer text would
  // make the subtraction wrap round.
  const auto title = [](std::string text) { return text.append(16 - text.size(), ' '); };
  // The braces make a string of four bytes, the first being the context id 1, not a count of
  // characters.
  const std::string context = item(0x20, std::string{1, '\0', '\0', '\0'} + item(0x30, UID_VerificationSOPClass) +
                                             item(0x40, UID_LittleEndianImplicitTransferSyntax));
  // The fixed part takes 68 bytes: version 2, reserved 2, two titles of 16 and 32 reserved. The
  // called title comes before the calling one.
  const std::string body = be16(1) + be16(0) + title("RODUVAZUVOR") + title("IDLEPEER") + std::string(32, '\0') +
                           item(0x10, UID_StandardApplicationContext) + context +
                           item(0x50, item(0x51, be32(16384)) + item(0x52, "1.2.3.4"));
  // The length leaves out the six bytes of type, reserved byte and length that precede the body.
  return std::string{'\x01', '\0'} + be32(body.size()) + body;
}

// Opens an association from the address to the port and waits for its A-ASSOCIATE-AC; the
// socket, -1 when it was not accepted.
int HoldIdleAssociation(int port, const char* source) {
  const int peer = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, source, &address.sin_addr);
  // Binds the source address with port 0, so the kernel picks the port. The same structure is then
  // refilled with the destination.
  bind(peer, reinterpret_cast<sockaddr*>(&address), sizeof address);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const std::string request = IdleAssociationRequest();
  char type = 0;
  // The first byte of the answer is enough to tell an acceptance, type 2, from anything else; the
  // rest stays unread. The caller closes the socket it is given.
  if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      send(peer, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()) ||
      recv(peer, &type, 1, MSG_WAITALL) != 1 || type != 0x02) {
    close(peer);
    return -1;
  }
  return peer;
}

void BM_IdleAssociationCost(benchmark::State& state) {
  constexpr int kHeld = 150;
  for (auto _ : state) {
    std::filesystem::create_directories(Folder() + "/idle/Scratch");
    std::filesystem::current_path(Folder() + "/idle");
    GetWorkingDirectory();
    // Taken before the receiver exists, so the later differences hold only what it adds to this
    // process.
    const long resident_before = StatusField("VmRSS:"), threads_before = StatusField("Threads:");
    auto receiver = std::make_shared<StoreSCP>();
    receiver->SetPort(0);
    receiver->SetStorageDirectory(Folder() + "/idle/Scratch/");
    receiver->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every receiving thread is waiting
    const long resident_started = StatusField("VmRSS:"), threads_started = StatusField("Threads:");
    std::vector<int> peers;
    for (int i = 0; i < kHeld; ++i) {
      const std::string source = "127.0.7." + std::to_string(1 + i % 200);
      const int peer = HoldIdleAssociation(receiver->BoundPort(), source.c_str());
      if (peer >= 0) peers.push_back(peer);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long resident_held = StatusField("VmRSS:");
    // The cost per association divides by kHeld, so the figure holds only if every one was
    // accepted.
    if (static_cast<int>(peers.size()) != kHeld) state.SkipWithError("not every idle association was accepted");
    for (const int peer : peers) close(peer);
    receiver->Stop();
    receiver.reset();
    state.counters["receiving_threads"] = static_cast<double>(threads_started - threads_before);
    state.counters["started_MB"] = (resident_started - resident_before) / 1024.0;
    state.counters["per_idle_association_KB"] = static_cast<double>(resident_held - resident_started) / kHeld;
    results["idle_threads"] = static_cast<double>(threads_started - threads_before);
    results["idle_started_MB"] = (resident_started - resident_before) / 1024.0;
    results["idle_per_association_KB"] = static_cast<double>(resident_held - resident_started) / kHeld;
  }
}

// Real time is needed because the work happens in child processes and other threads, which this
// thread's CPU time would miss. Iterations and UseRealTime also add "/iterations:3/real_time" to
// the name, and the keys looked up in main must match it.
BENCHMARK(BM_OneAssociation_Vexa)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneAssociation_Storescp)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourAssociations_Vexa)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourAssociations_Storescp)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Each pass overwrites its counters and results, so more iterations would report only the last.
BENCHMARK(BM_LargeObjectPeakMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAssociationCost)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Copies each finished rate into results on its way to the usual console table. Failed runs and
// aggregates such as means are left out; with repetitions, the last one stays.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto rate = run.counters.find("images_per_second");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end())
        results[run.benchmark_name()] = rate->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Prints nothing when either rate is missing or the anchor's is not positive, which also avoids a
// division by zero. The verdict uses the unrounded ratio: 0.9996 is shown as 1.000 and still
// counts as not met.
void PrintRatio(const char* what, const std::string& ours, const std::string& anchor) {
  const auto a = results.find(ours), b = results.find(anchor);
  if (a == results.end() || b == results.end() || b->second <= 0) return;
  const double ratio = a->second / b->second;
  std::printf("  %-40s %8.1f / %8.1f images/s = %6.3f  (target 1.00: %s)\n", what, a->second,
              b->second, ratio, ratio >= 1.0 ? "met" : "NOT MET");
}
}  // namespace

int main(int argc, char** argv) {
  RateReporter reporter;
  return RunBenchmarks(
      argc, argv, &reporter,
      [] {
        // The receiver's per-association lines would bury the report; both receivers log the same.
        OFLog::getLogger("dcmtk.apps.storescp").setLogLevel(OFLogger::WARN_LOG_LEVEL);
      },
      [&] {
        std::printf("\nRatios against DCMTK's storescp (TCP_NODELAY=1):\n");
        PrintRatio("one association: receiver / storescp",
                   "BM_OneAssociation_Vexa/iterations:3/real_time",
                   "BM_OneAssociation_Storescp/iterations:3/real_time");
        PrintRatio("4 associations: receiver / storescp --fork",
                   "BM_FourAssociations_Vexa/iterations:3/real_time",
                   "BM_FourAssociations_Storescp/iterations:3/real_time");
        // The key is checked first because operator[] would insert a missing one and print it as
        // zero.
        if (results.count("peak_ours") != 0)
          std::printf("  %-40s %8.1f / %8.1f MB\n",
                      "peak memory, 200 MB object: receiver / storescp", results["peak_ours"],
                      results["peak_storescp"]);
        if (results.count("idle_threads") != 0)
          std::printf("  %-40s %8.0f threads, %.1f MB started, %.1f KB per idle association held\n",
                      "receiver at its default settings", results["idle_threads"], results["idle_started_MB"],
                      results["idle_per_association_KB"]);
        // The overload with an error code does not throw on a failed removal, so the run still
        // ends with its report.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
      });
}

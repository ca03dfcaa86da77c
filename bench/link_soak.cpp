// Soak of the server link facade: 25 demo servers on loopback, every one a host of Viewer.ini,
// and the keep-alive timer shortened from 15 s to 10 ms, for 2 minutes (VEXA_SOAK_SECONDS
// shortens it). Printed at the end: the process's threads and open files and the requests the
// queues hold, after the connects and at the end (target: constant), and the longest facade call
// made on the calling (GUI) thread beside the transfers' wait bound of 10 s (target: under it).
#include <dirent.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "core/FileHelpers.h"
#include "linkserver/LinkServer.h"
#include "network/ServerInterface.h"
#include "platform/TcpSocket.h"

namespace {

// Sets the number of demo servers, the count on the first line of Viewer.ini and the number in the
// report's heading, so the three stay in step.
constexpr int kHosts = 25;
constexpr auto kKeepAlivePeriod = std::chrono::milliseconds(10);
// The longest wait is one turn's milliseconds times the most turns allowed. It is a double because
// the report divides by it and prints it with a floating-point format.
constexpr double kWaitBoundMs = ServerInterface::kWaitTurnMs * ServerInterface::kMaxWaitTurns;

struct Census {
  int threads = 0;
  int files = 0;
  int heldRequests = 0;
};

// Soak fills this and main's closing report reads it. A call count still at 0 there means no
// facade call was ever timed.
struct Result {
  Census start, end;
  double longestCallMs = 0;
  long calls = 0;
  long keepAlives = 0;
} g_result;

// Each thread of the process has one entry in /proc/self/task; names starting with a dot are
// passed over. The count is 0 if the folder can't be opened.
int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

// The braces evaluate left to right, so ThreadCount has closed its directory before the open files
// are counted and its descriptor doesn't show up in the census.
Census Count(const ServerInterface& server) {
  Census census{ThreadCount(), platform::OpenFileCount(), 0};
  for (int32_t i = 0; i < server.ClientCount(); ++i)
    census.heldRequests += server.Client(i).HeldRequests();
  return census;
}

// An unset variable, text that is no number (atof gives 0), zero and negative values all end in
// 120 s; "30" gives 30 s.
double SoakSeconds() {
  const char* text = std::getenv("VEXA_SOAK_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 120.0;
  return seconds > 0 ? seconds : 120.0;
}

void Soak(benchmark::State& state) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / "vexa-link-soak";
  std::filesystem::create_directories(base / "Viewer");
  std::vector<std::unique_ptr<linkserver::LinkServer>> servers;
  std::vector<uint16_t> ports;
  // The temporary stream truncates a file left by an earlier run and closes at the end of the
  // statement, so the host names appended below land after the count: 25, host0, up to host24.
  std::ofstream(base / "Viewer" / "Viewer.ini") << kHosts << "\n";
  for (int i = 0; i < kHosts; ++i) {
    servers.push_back(std::make_unique<linkserver::LinkServer>(linkserver::LinkServerOptions{}));
    if (!servers.back()->Start()) return state.SkipWithError("a demo server could not listen");
    // Ports are added in host order, so ports[i] belongs to the server behind "host" plus i; the
    // seams below rely on that.
    ports.push_back(servers.back()->Port());
    std::ofstream(base / "Viewer" / "Viewer.ini", std::ios::app) << "host" << i << "\n";
  }
  ServerInterfaceOptions options;
  options.baseFolder = base.string();
  // The name's digits pick the port: "host7" drops its first four characters and takes ports[7].
  // The vector is captured by copy, and the resolver ignores the name because every host is on
  // loopback.
  options.seamsFor = [ports](const std::string& host) {
    const uint16_t port = ports[static_cast<std::size_t>(std::stoi(host.substr(4)))];
    WinsockClient::Seams seams;
    seams.resolver = [](const std::string&, uint32_t& address) {
      return platform::ResolveHostIPv4("127.0.0.1", address);
    };
    seams.connectionPort = [port] { return static_cast<int32_t>(port); };
    return seams;
  };
  options.shouldUpdate = [] { return false; };
  // The client threads' logs go under the base folder: the soak's own, not the caller's.
  const std::filesystem::path caller_folder = std::filesystem::current_path();
  std::filesystem::current_path(base);
  GetWorkingDirectory();

  for (auto _ : state) {
    auto server = std::make_unique<ServerInterface>(options);
    server->ConnectAll();
    // The wait ends as soon as every client reports connected, or after 20 s, when the run carries
    // on with the links it has.
    const auto connected_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < connected_by) {
      bool all = true;
      for (int32_t i = 0; i < server->ClientCount(); ++i)
        all = all && server->Client(i).Status().connected;
      if (all) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A first round of keep-alives fills each queue's history before the census.
    for (int round = 0; round < 2 * WinsockClientThread::kKeptFinished; ++round) {
      server->KeepAliveAll();
      std::this_thread::sleep_for(kKeepAlivePeriod);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_result.start = Count(*server);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(SoakSeconds());
    // The schedule is absolute, so time spent in the calls doesn't lengthen the period: 120 s at
    // 10 ms is about 12,000 passes. After an overrun the sleep returns at once until the passes
    // have caught up.
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      // What the GUI thread calls: the keep-alive timer, then the panel's refresh.
      for (int call = 0; call < 4; ++call) {
        // Each call is timed on its own, so the maximum is that of a single call and not the sum
        // of a pass.
        const auto start = std::chrono::steady_clock::now();
        switch (call) {
          case 0:
            server->KeepAliveAll();
            ++g_result.keepAlives;
            break;
          case 1: benchmark::DoNotOptimize(server->IsConnected()); break;
          case 2: benchmark::DoNotOptimize(server->GetStatusText()); break;
          case 3: benchmark::DoNotOptimize(server->GetRequestListText()); break;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        g_result.longestCallMs = std::max(g_result.longestCallMs, ms);
        ++g_result.calls;
      }
      next += kKeepAlivePeriod;
      std::this_thread::sleep_until(next);
    }
    // The queues catch up before each census.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Taken before DisconnectAll, so that both censuses look at the facade in the same state, with
    // its links still up.
    g_result.end = Count(*server);
    server->DisconnectAll();
  }
  state.counters["longest_call_ms"] = g_result.longestCallMs;
  // The process leaves the folder before it is deleted. The facade is already gone by now, as it
  // lives inside the loop body.
  std::filesystem::current_path(caller_folder);
  GetWorkingDirectory();
  std::filesystem::remove_all(base);
}
BENCHMARK(Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, nullptr, [] {
    const Result& r = g_result;
    if (r.calls == 0) return;
    // Threads and files must match exactly, while held requests may shrink but not grow: 100 then
    // 98 passes, 100 then 101 doesn't.
    const bool constant = r.start.threads == r.end.threads && r.start.files == r.end.files &&
                          r.end.heldRequests <= r.start.heldRequests;
    std::printf("\nSoak of %d hosts, %ld keep-alive fan-outs every %lld ms:\n", kHosts,
                r.keepAlives, static_cast<long long>(kKeepAlivePeriod.count()));
    std::printf("  threads         %6d -> %6d\n", r.start.threads, r.end.threads);
    std::printf("  open files      %6d -> %6d\n", r.start.files, r.end.files);
    std::printf("  held requests   %6d -> %6d  (at most %d a host plus those waiting)\n",
                r.start.heldRequests, r.end.heldRequests, WinsockClientThread::kKeptFinished);
    std::printf("  (target: constant: %s)\n", constant ? "met" : "NOT MET");
    // Both figures are milliseconds, so a longest call of 25 ms against a bound of 10,000 ms
    // prints 0.00250.
    std::printf(
        "  longest GUI-thread facade call / transfer wait bound  %8.3f / %8.0f ms = %8.5f  "
        "(target: "
        "under "
        "it: %s)\n",
        r.longestCallMs, kWaitBoundMs, r.longestCallMs / kWaitBoundMs,
        r.longestCallMs < kWaitBoundMs ? "met" : "NOT MET");
  });
}

// Speed of the link's file exchanges on loopback against their anchor, printed at the end of the
// run: one 100 MB file sent by WinsockFile (fold off, as the client's uploads and fetches run)
// and stored on the receiving side, beside a plain socket copy of the same bytes from file to
// file; and a folder of 1 000 small files sent by the folder exchange, first into an empty
// folder, then again (every file answered "have it"). Target: the file exchange at least half the
// plain copy's speed; its peak memory is printed beside (both sides stream the file in pieces).
// Both transfers read the same source file, written and flushed to disk once before either runs,
// and each keeps its best of several runs, deleting its output after each: on a shared machine a
// single run mostly measures the disk's write-back of whatever was written just before.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "network/WinsockDirectory.h"
#include "network/WinsockFile.h"
#include "platform/TcpSocket.h"

namespace {

constexpr std::size_t kFileBytes = 100u << 20;
constexpr int kSmallFiles = 1000;

double g_exchangeMBs = 0, g_rawMBs = 0, g_firstFolderMs = 0, g_secondFolderMs = 0;
long g_peakKiB = 0;

struct Pair {
  Pair() {
    uint16_t port = 0;
    platform::SocketHandle listener = platform::ListenLoopback(0, port);
    client = platform::OpenTcpSocket();
    uint32_t address = 0;
    platform::ResolveHostIPv4("127.0.0.1", address);
    platform::ConnectTcp(client, address, port);
    server = platform::AcceptConnection(listener);
    platform::CloseSocket(listener);
  }
  ~Pair() {
    platform::CloseSocket(client);
    platform::CloseSocket(server);
  }
  platform::SocketHandle client = platform::kNoSocket, server = platform::kNoSocket;
};

struct Scratch {
  explicit Scratch(const std::string& tag) {
    path = (std::filesystem::temp_directory_path() / ("vexa-bench-" + std::to_string(getpid()) + "-" + tag)).string();
    std::filesystem::create_directories(path + "/out");
  }
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string path;
};

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string FileName(const std::string& path, const std::string&, const std::string&) {
  return std::filesystem::path(path).filename().string();
}
std::string Relative(const std::string& path, const std::string& folder, const std::string&) {
  return path.substr(folder.size());
}

constexpr int kRuns = 5;

// The 100 MB source of both transfers, written once and flushed to disk.
const std::string& BigFile() {
  static Scratch scratch("source");
  static const std::string path = [] {
    const std::string file = scratch.path + "/big.bin";
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (std::size_t i = 0; i < kFileBytes / block.size(); ++i) std::fwrite(block.data(), 1, block.size(), out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    return file;
  }();
  return path;
}

double MBs(std::chrono::steady_clock::time_point start) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(kFileBytes) / (1 << 20) / seconds;
}

void FileExchange(benchmark::State& state) {
  const std::string& source = BigFile();
  Scratch scratch("exchange");
  for (auto _ : state) {
    Pair pair;
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&] { WinsockFile().Send(pair.client, false, FileName, source, "", ""); });
    const bool ok = WinsockFile().Recv(pair.server, false, scratch.path + "/out");
    sender.join();
    g_exchangeMBs = std::max(g_exchangeMBs, MBs(start));
    std::filesystem::remove(scratch.path + "/out/big.bin");
    if (!ok) state.SkipWithError("the exchange failed");
  }
  g_peakKiB = PeakResidentKiB();
  state.counters["MB_per_s"] = g_exchangeMBs;
  state.counters["peak_KiB"] = static_cast<double>(g_peakKiB);
}
BENCHMARK(FileExchange)->Iterations(kRuns)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes read from the file, sent over a plain socket and written to a file.
void PlainSocketCopy(benchmark::State& state) {
  const std::string& source = BigFile();
  Scratch scratch("copy");
  for (auto _ : state) {
    Pair pair;
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&] {
      std::vector<char> buffer(1 << 20);
      std::FILE* in = std::fopen(source.c_str(), "rb");
      for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        for (std::size_t sent = 0; sent < n;) sent += static_cast<std::size_t>(send(pair.client, buffer.data() + sent, n - sent, MSG_NOSIGNAL));
      std::fclose(in);
      shutdown(pair.client, SHUT_WR);
    });
    std::vector<char> buffer(1 << 20);
    std::FILE* out = std::fopen((scratch.path + "/out/copy.bin").c_str(), "wb");
    for (ssize_t n; (n = recv(pair.server, buffer.data(), buffer.size(), 0)) > 0;) std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out);
    std::fclose(out);
    sender.join();
    g_rawMBs = std::max(g_rawMBs, MBs(start));
    std::filesystem::remove(scratch.path + "/out/copy.bin");
  }
  state.counters["MB_per_s"] = g_rawMBs;
}
BENCHMARK(PlainSocketCopy)->Iterations(kRuns)->Unit(benchmark::kMillisecond);

double FolderRun(const std::string& source, const std::string& target) {
  Pair pair;
  const auto start = std::chrono::steady_clock::now();
  std::thread sender([&] { WinsockDirectory::SendDirectory(pair.client, source + "/", false, Relative, source + "/", ""); });
  WinsockDirectory::RecvDirectory(pair.server, "bench", "bench", target);
  sender.join();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SmallFilesFolder(benchmark::State& state) {
  Scratch scratch("folder");
  const std::string source = scratch.path + "/small";
  std::filesystem::create_directories(source);
  for (int i = 0; i < kSmallFiles; ++i) std::ofstream(source + "/f" + std::to_string(i) + ".txt") << std::string(1000, 'a' + i % 26);
  for (auto _ : state) {
    g_firstFolderMs = FolderRun(source, scratch.path + "/out");
    g_secondFolderMs = FolderRun(source, scratch.path + "/out");
  }
  state.counters["first_ms"] = g_firstFolderMs;
  state.counters["second_ms"] = g_secondFolderMs;
}
BENCHMARK(SmallFilesFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, nullptr, [] {
    if (g_exchangeMBs > 0 && g_rawMBs > 0) {
      std::printf("\nRatios:\n");
      std::printf(
          "  100 MB file exchange / plain socket copy  %8.1f / %8.1f MB/s = %5.2f  (target: at "
          "least 0.5: %s)\n",
          g_exchangeMBs, g_rawMBs, g_exchangeMBs / g_rawMBs,
          g_exchangeMBs / g_rawMBs >= 0.5 ? "met" : "NOT MET");
      std::printf(
          "  peak memory after the exchange            %ld KiB (both sides in one process; the "
          "file is 100 MB)\n",
          g_peakKiB);
    }
    if (g_firstFolderMs > 0)
      std::printf("  1 000 small files, second run / first     %8.1f / %8.1f ms = %5.2f\n",
                  g_secondFolderMs, g_firstFolderMs, g_secondFolderMs / g_firstFolderMs);
  });
}

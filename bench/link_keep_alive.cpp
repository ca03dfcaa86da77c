// Latency of the server link's keep-alive on loopback against its anchor, printed at the end of
// the run: 10 000 keep-alive round trips of a scrambled connection to the demo server, each timed
// on its own (median and 99th percentile), beside the same number of round trips of the same
// packet sizes written with plain blocking sockets and Nagle off. Target: a median under 1 ms,
// i.e. no Nagle stalls.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "linkserver/LinkServer.h"
#include "network/ServerConversation.h"
#include "network/WinsockClient.h"

namespace {

constexpr int kRoundTrips = 10000;

struct Latency {
  double medianUs = 0;
  double p99Us = 0;
};
Latency g_keepAlive, g_raw;

// Times each call of the round trip; median and 99th percentile in microseconds.
template <typename RoundTrip>
Latency Measure(RoundTrip roundTrip) {
  std::vector<double> us(kRoundTrips);
  for (double& sample : us) {
    const auto start = std::chrono::steady_clock::now();
    roundTrip();
    sample =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

void Report(benchmark::State& state, const Latency& latency) {
  state.counters["median_us"] = latency.medianUs;
  state.counters["p99_us"] = latency.p99Us;
}

void KeepAlive(benchmark::State& state) {
  linkserver::LinkServer server(linkserver::LinkServerOptions{});
  server.Start();
  WinsockClientSeams seams;
  seams.connectionPort = [&server] { return static_cast<int32_t>(server.Port()); };
  WinsockClient client("127.0.0.1", TheNetworkSettings(), seams);
  if (!client.Connect(false, true) || !client.IsEncrypted()) {
    state.SkipWithError("no scrambled connection to the demo server");
    return;
  }
  for (auto _ : state) {
    g_keepAlive = Measure([&] { client.KeepAlive(); });
    if (!client.IsConnected()) state.SkipWithError("the link went down");
  }
  Report(state, g_keepAlive);
  client.Disconnect();
}
BENCHMARK(KeepAlive)->Iterations(1)->Unit(benchmark::kMillisecond);

bool WriteAll(int socket, const std::string& bytes) {
  return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}
bool ReadExactly(int socket, std::string& bytes, std::size_t count) {
  bytes.resize(count);
  for (std::size_t got = 0; got < count;) {
    const ssize_t n = recv(socket, bytes.data() + got, count - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The anchor: a request and an answer of the keep-alive's sizes, framed the same, over plain
// sockets.
void RawRoundTrip(benchmark::State& state) {
  const std::string request = std::string(4, 'n') + conversation::kKeepAliveRequest + "127.0.0.1";
  const std::string answer =
      std::string(4, 'n') + conversation::kKeepAliveAnswerPrefix + "Vexa demo link server";
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
  const int on = 1;
  std::thread echo([&] {
    const int peer = accept(listener, nullptr, nullptr);
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string in;
    while (ReadExactly(peer, in, request.size()) && WriteAll(peer, answer)) {
    }
    close(peer);
  });
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  connect(client, reinterpret_cast<sockaddr*>(&local), sizeof local);
  std::string in;
  for (auto _ : state) {
    g_raw = Measure([&] { WriteAll(client, request) && ReadExactly(client, in, answer.size()); });
  }
  Report(state, g_raw);
  close(client);
  echo.join();
  close(listener);
}
BENCHMARK(RawRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, nullptr, [] {
    if (g_keepAlive.medianUs > 0 && g_raw.medianUs > 0) {
      std::printf("\nRatios (%d round trips):\n", kRoundTrips);
      std::printf(
          "  keep-alive / raw socket round trip, median  %8.1f / %8.1f us = %6.2f  (target: median "
          "under 1000 us: %s)\n",
          g_keepAlive.medianUs, g_raw.medianUs, g_keepAlive.medianUs / g_raw.medianUs,
          g_keepAlive.medianUs < 1000 ? "met" : "NOT MET");
      std::printf("  keep-alive / raw socket round trip, p99     %8.1f / %8.1f us = %6.2f\n",
                  g_keepAlive.p99Us, g_raw.p99Us, g_keepAlive.p99Us / g_raw.p99Us);
    }
  });
}

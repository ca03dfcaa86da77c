// Test helpers of the request queue and facade tests: a generous wait on a condition that another
// thread makes true, a loopback port with nothing listening, and client seams that send a named
// host to a loopback port.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "network/WinsockClient.h"
#include "platform/TcpSocket.h"

// Polls until the condition holds; false when 20 s passed first (the test then fails, not hangs).
inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline uint16_t ClosedLoopbackPort() {
  uint16_t port = 0;
  platform::SocketHandle listener = platform::ListenLoopback(0, port);
  platform::CloseSocket(listener);
  return port;
}

inline platform::HostResolver LoopbackResolver() {
  return [](const std::string&, uint32_t& address) {
    return platform::ResolveHostIPv4("127.0.0.1", address);
  };
}

inline WinsockClient::Seams LoopbackSeams(uint16_t port) {
  WinsockClient::Seams seams;
  seams.resolver = LoopbackResolver();
  seams.connectionPort = [port] { return static_cast<int32_t>(port); };
  return seams;
}

// Short time-outs, so that a stalled peer ends a request soon; no nested repairs.
inline NetworkSettings QuickLinkSettings() {
  NetworkSettings settings = DefaultNetworkSettings();
  settings.socketTimeoutMs = 1000;
  settings.maxNestedReconnects = 0;
  return settings;
}

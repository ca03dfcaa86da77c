// Test helper: a relay on 127.0.0.1 in front of a link server, for one client connection. It passes
// the client's bytes on at once and the server's answers only while it is open (it starts open),
// so that a fan-out test decides which host's answer arrives last without timing anything.
// Hold, Open and the destructor belong to the test's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/TcpSocket.h"

class HeldRelay {
 public:
  explicit HeldRelay(uint16_t server_port) : serverPort_(server_port) {
    listener_ = platform::ListenLoopback(0, port_);
    relay_ = std::thread([this] { Run(); });
  }
  ~HeldRelay() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      open_ = true;
      for (platform::SocketHandle socket : {listener_, client_, server_})
        platform::WakeSocket(socket);
    }
    opened_.notify_all();
    relay_.join();
    platform::CloseSocket(listener_);
    platform::CloseSocket(client_);
    platform::CloseSocket(server_);
  }
  HeldRelay(const HeldRelay&) = delete;
  HeldRelay& operator=(const HeldRelay&) = delete;

  uint16_t Port() const { return port_; }
  // The server's bytes wait in the relay until Open.
  void Hold() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  void Run() {
    const platform::SocketHandle client = platform::AcceptConnection(listener_);
    if (!Keep(client_, client)) return;
    platform::SocketHandle server = platform::OpenTcpSocket();
    uint32_t address = 0;
    platform::ResolveHostIPv4("127.0.0.1", address);
    if (platform::ConnectTcp(server, address, serverPort_) != 0) platform::CloseSocket(server);
    if (!Keep(server_, server)) return;
    std::thread upstream([this] { Pump(client_, server_, false); });
    Pump(server_, client_, true);
    upstream.join();
  }
  // Stores the socket for the destructor to wake; false (the socket closed) once it is stopping.
  bool Keep(platform::SocketHandle& slot, platform::SocketHandle socket) {
    std::lock_guard<std::mutex> hold(lock_);
    slot = socket;
    if (stopping_ || socket == platform::kNoSocket) {
      platform::WakeSocket(socket);
      return false;
    }
    return true;
  }
  void Pump(platform::SocketHandle from, platform::SocketHandle to, bool held) {
    char buffer[4096];
    for (long received; (received = platform::ReceiveSome(from, buffer, sizeof buffer)) > 0;) {
      if (held) {
        std::unique_lock<std::mutex> hold(lock_);
        opened_.wait(hold, [this] { return open_; });
      }
      if (!SendAll(to, buffer, received)) break;
    }
    // One side ended: so does the relay, in both directions.
    platform::WakeSocket(from);
    platform::WakeSocket(to);
  }
  static bool SendAll(platform::SocketHandle to, const char* data, long length) {
    for (long sent = 0, n = 0; sent < length; sent += n)
      if ((n = platform::SendSome(to, data + sent, static_cast<std::size_t>(length - sent))) <= 0)
        return false;
    return true;
  }

  const uint16_t serverPort_;
  uint16_t port_ = 0;
  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::SocketHandle client_ = platform::kNoSocket;
  platform::SocketHandle server_ = platform::kNoSocket;
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = true;
  bool stopping_ = false;
  std::thread relay_;
};

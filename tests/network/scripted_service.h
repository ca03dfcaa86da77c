// Test helper: a hostile service on 127.0.0.1 port 0. Every connection it accepts is played by the
// test's script on the service's thread, one connection after another: the script reads the
// client's packets and sends what it likes, honest packets, lying lengths, a stall (it simply
// returns without closing: the service holds the connection until the next one or the end). The
// link's own opening (keep-alive and seed) is played honestly on request, after which text
// messages are scrambled as the client expects. The destructor wakes a script blocked on its
// socket and joins; the test's thread owns the object.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/PacketText.h"
#include "network/ServerConversation.h"
#include "network/StreamScrambler.h"
#include "network/WinsockFile.h"
#include "platform/TcpSocket.h"

class ScriptedPeer {
 public:
  explicit ScriptedPeer(platform::SocketHandle socket) : socket_(socket), scrambler_(ScramblerConstantsOf()) {}

  // The client's next packet, "" when none came (the client closed or stayed silent 20 s).
  std::string Read() {
    std::vector<uint8_t> packet;
    if (!WinsockFile::Read(socket_, packet, 16u << 20)) return "";
    return std::string(packet.begin(), packet.end());
  }
  bool Send(const std::string& payload) { return SendPacketText(socket_, payload, scratch_); }
  bool SendRaw(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const long n = platform::SendSome(socket_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // A length field announcing length bytes, then `sent` of them ('x'); false once the client
  // stopped taking them.
  bool SendAnnounced(uint32_t length, uint64_t sent) {
    std::string field(4, '\0');
    for (int i = 0; i < 4; ++i) field[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
    if (!SendRaw(field)) return false;
    const std::string piece(1 << 16, 'x');
    for (uint64_t left = sent; left > 0;) {
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(left, piece.size()));
      if (!SendRaw(piece.substr(0, count))) return false;
      left -= count;
    }
    return true;
  }

  // The link's opening as a connecting client holds it: the keep-alive answered, the seed agreed.
  bool Open(int32_t seed = 4242) {
    if (Read().rfind(conversation::kKeepAliveRequest, 0) != 0 ||
        !Send(std::string(conversation::kKeepAliveAnswerPrefix) + "scripted") ||
        Read().rfind(conversation::kSeedRequest, 0) != 0 ||
        !Send(conversation::kSeedAnswerHead + std::to_string(seed)))
      return false;
    scrambler_.Reseed(seed);
    return true;
  }
  // Text messages after Open: scrambled both ways.
  std::string ReadText() {
    const std::string text = Read();
    return scrambler_.ApplyToString(text);
  }
  bool SendText(const std::string& text) { return Send(scrambler_.ApplyToString(text)); }
  // Ends the connection in both directions.
  void HangUp() { platform::WakeSocket(socket_); }

 private:
  platform::SocketHandle socket_;
  std::vector<uint8_t> scratch_;
  StreamScrambler scrambler_;
};

class ScriptedService {
 public:
  // connection counts from 0.
  using Script = std::function<void(ScriptedPeer& peer, int connection)>;

  explicit ScriptedService(Script script) : script_(std::move(script)) {
    listener_ = platform::ListenLoopback(0, port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedService() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
      platform::WakeSocket(listener_);
      platform::WakeSocket(current_);
    }
    thread_.join();
    platform::CloseSocket(listener_);
    platform::CloseSocket(current_);
  }
  ScriptedService(const ScriptedService&) = delete;
  ScriptedService& operator=(const ScriptedService&) = delete;

  uint16_t Port() const { return port_; }
  int Connections() const { return connections_.load(); }

 private:
  void Run() {
    for (;;) {
      platform::SocketHandle socket = platform::AcceptConnection(listener_);
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_ || socket == platform::kNoSocket) {
          platform::CloseSocket(socket);
          return;
        }
        platform::CloseSocket(current_);  // the last connection, held open by a stalling script
        current_ = socket;
      }
      platform::SetSocketTimeouts(socket, 20000);  // a test gone wrong fails instead of hanging
      ScriptedPeer peer(socket);
      script_(peer, connections_++);
    }
  }

  Script script_;
  uint16_t port_ = 0;
  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::SocketHandle current_ = platform::kNoSocket;  // under lock_
  std::mutex lock_;
  bool stopping_ = false;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// network/WinsockClient.h
// The TCP client of one company-server host: connects on the port of Port.cfg (with a keep-alive
// and the seed exchange right after), proves the link alive, says goodbye, and repairs itself from
// inside a failing keep-alive or seed exchange by disconnecting and connecting again, at most
// maxNestedReconnects deep. Text messages are single packets, scrambled in both directions once
// the seed exchange has run. Every socket has the send and receive time-out of the settings, so a
// stalled server fails a call instead of blocking for ever; a socket that is replaced is closed.
// Progress lines are tagged with the log prefix ("host|connected|scrambled| "); error lines are
// untagged. Owned by its request-queue thread, the only thread that calls it; ServerText and the
// flags may be read by any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/FileHelpers.h"
#include "core/LazyLock.h"
#include "network/NetworkSettings.h"
#include "network/StreamScrambler.h"
#include "network/WinsockFile.h"
#include "platform/TcpSocket.h"

// What a client asks of its surroundings; tests give their own. Empty members take the defaults.
struct WinsockClientSeams {
  platform::HostResolver resolver;          // default: platform::ResolveHostIPv4
  std::function<int32_t()> connectionPort;  // default: the port of the process-wide Port.cfg
};

class WinsockClient {
 public:
  using Seams = WinsockClientSeams;

  explicit WinsockClient(const std::string& host,
                         const NetworkSettings& settings = TheNetworkSettings(), Seams seams = {});
  // Disconnects a link that is up and closes a socket still held.
  virtual ~WinsockClient();
  WinsockClient(const WinsockClient&) = delete;
  WinsockClient& operator=(const WinsockClient&) = delete;

  // Makes the first socket and reads the local address.
  void Open();
  // Connects; unless skipKeepAlive runs the keep-alive, then with negotiate the seed exchange.
  // Returns whether the link is connected when all that is done.
  bool Connect(bool skipKeepAlive, bool negotiate);
  // Proves the link alive, or repairs it; callers read IsConnected afterwards.
  void KeepAlive();
  // Sends "Goodbye.", shuts the sending side down and closes the socket. Once interrupted it only
  // closes the socket, logging a link that was up as closed at quit, not as a failure.
  void Disconnect();
  // Refreshes the peer's address.
  void GetPeerIP();
  // The error's name; for a code that means the connection is gone (10038, 10053, 10054, 10056,
  // 10060, 10065) also closes the socket and marks the link not connected.
  std::string ErrorCode(int32_t code);

  // One text message, scrambled when the link is.
  bool SendText(const std::string& text);
  // One text message, unscrambled when the link is scrambled; out is "" on failure.
  bool ReceiveText(std::string& out);
  // As ReceiveText; refused_length is the length a message announced when it was refused as
  // longer than the link's limit (TextLimit), 0 otherwise.
  bool ReceiveText(std::string& out, uint32_t& refused_length);
  // A failed exchange leaves the stream at an unknown place: the connection is ended (nothing
  // more is read from it) and the link made again.
  void MakeAgain();
  // The seed exchange that turns scrambling on.
  void NegotiateSeed();

  // Uploads the local file name (fold off) once the server answers "Send Away"; the peer stores
  // it under naming(name, second, third). On any failure the link is rebuilt and false returned.
  bool SendFile(const std::string& name, RemoteNameFunction naming, const std::string& second,
                const std::string& third);
  // Fetches the file name into the base folder once the server answers "Sending: " + name; the
  // file must arrive under that very name. "No File On Record." is false with the link kept; any
  // other failure rebuilds the link.
  bool GetFile(const std::string& name, const std::string& base_folder = BaseFolder());

  const std::string& Host() const { return host_; }
  int32_t Port() const { return port_; }
  // The longest text message taken, in bytes.
  uint32_t TextLimit() const { return static_cast<uint32_t>(settings_.maxTextPacketBytes); }
  // Connections made so far, repairs included: a rise tells that the link was made again.
  int32_t LinksMade() const { return linksMade_.load(); }
  bool IsConnected() const { return connected_.load(); }
  bool IsEncrypted() const { return encrypted_.load(); }
  std::string ServerText();
  const std::string& LogPrefix() const { return logPrefix_; }
  const std::string& LocalAddress() const { return localAddress_; }
  const std::string& PeerAddress() const { return peerAddress_; }
  int32_t LastError() const { return lastError_; }
  void ResetLastError() { lastError_ = -1; }
  const StreamScrambler& Scrambler() const { return scrambler_; }

  // Any thread: wakes the call that blocks on the socket and makes every later connect fail at
  // once, so that the owning thread can stop soon. For good: the client is not used afterwards.
  void Interrupt();
  bool IsInterrupted() const { return interrupted_.load(); }

 private:
  // The next text message; "" when none arrives within the socket time-out or the read fails.
  std::string WaitForAnswer();
  void RebuildLogPrefix();
  // The repair's Connect, refused (link left down, logged) once repairs nest too deep.
  void Reconnect(bool skipKeepAlive, bool negotiate);
  // Logs a failed look-up or connect when its error differs from the last one logged (and the
  // client is not interrupted), closes the attempt's socket and returns false.
  bool ConnectFailed(int32_t error);
  // The socket is replaced and closed only under socketGuard_, so that Interrupt never shuts
  // down a handle number that was closed and handed out again.
  void ReplaceSocket();
  int32_t CloseOwnSocket();

  const NetworkSettings settings_;
  const Seams seams_;
  platform::SocketHandle socket_ = platform::kNoSocket;  // written under socketGuard_
  std::mutex socketGuard_;
  std::atomic<bool> interrupted_{false};
  std::vector<uint8_t> receiveBuffer_;
  std::string logPrefix_;
  std::atomic<bool> connected_{false};
  std::atomic<int32_t> linksMade_{0};
  std::string host_;
  int32_t port_ = 0;
  StreamScrambler scrambler_;
  std::atomic<bool> encrypted_{false};
  int32_t lastError_ = -1;
  std::string localAddress_;
  std::string peerAddress_;
  std::string serverText_;  // under statusLock_
  LazyLock statusLock_;
  int32_t reconnectDepth_ = 0;
};

/*
 * Runs one TCP link as a cycle of connect, prove and repair. Connect resolves the host, opens a
 * fresh socket and then runs KeepAlive and NegotiateSeed on it; when either gets an unusable
 * answer it calls Disconnect and Reconnect, which enters Connect again one level deeper. SendText
 * and ReceiveText carry the messages in between and consult encrypted_ to decide about scrambling.
 * The owning thread does all of this; Interrupt comes from another thread and meets it only
 * through interrupted_ and the socket handle under socketGuard_.
 */
#include "network/WinsockClient.h"

#include <thread>

#include "core/HostInfo.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/PacketText.h"
#include "network/PortConfig.h"
#include "network/ServerConversation.h"
#include "network/SocketErrorName.h"
#include "network/WinsockFile.h"

namespace {

constexpr std::size_t kReceiveBufferReserve = 65536;
// Reported by a connect refused because the client was interrupted (WSAEINTR).
constexpr int32_t kInterruptedError = 10004;

// WSAENOTSOCK, WSAECONNABORTED, WSAECONNRESET, WSAEISCONN, WSAETIMEDOUT and WSAEHOSTUNREACH: after
// one of these ErrorCode gives up the socket.
bool MeansConnectionLost(int32_t code) {
  switch (code) {
    case 10038:
    case 10053:
    case 10054:
    case 10056:
    case 10060:
    case 10065: return true;
    default: return false;
  }
}

WinsockClient::Seams WithDefaults(WinsockClient::Seams seams) {
  if (!seams.resolver) seams.resolver = platform::ResolveHostIPv4;
  if (!seams.connectionPort)
    seams.connectionPort = [] { return ThePortConfig().GetConnectionPort(); };
  return seams;
}

}  // namespace

WinsockClient::WinsockClient(const std::string& host, const NetworkSettings& settings, Seams seams)
    : settings_(settings),
      seams_(WithDefaults(std::move(seams))),
      host_(host),
      scrambler_(ScramblerConstantsOf()) {
  receiveBuffer_.reserve(kReceiveBufferReserve);
  Open();
}

WinsockClient::~WinsockClient() {
  // A socket never connected has nothing to shut down: closing it is no failure.
  if (connected_) Disconnect();
  encrypted_ = false;
  CloseOwnSocket();  // a Disconnect whose shutdown failed leaves it open
  statusLock_.Destroy();
}

void WinsockClient::Open() {
  ReplaceSocket();
  const std::vector<uint32_t> addresses = LocalIPv4Addresses();
  localAddress_ = addresses.empty() ? "" : FormatIPv4(addresses.front());
  peerAddress_ = "";
  ScopedLock guard(statusLock_);
  serverText_ = "";
}

// The prefix is a stored copy of the flags, so a change to connected_ or encrypted_ shows in the
// log only after this has run again.
void WinsockClient::RebuildLogPrefix() {
  logPrefix_ = host_ + "|" + BoolToString(connected_) + "|" + BoolToString(encrypted_) + "| ";
}

bool WinsockClient::Connect(bool skipKeepAlive, bool negotiate) {
  connected_ = false;
  encrypted_ = false;
  RebuildLogPrefix();
  port_ = seams_.connectionPort();
  LogTagged(logPrefix_, "Connecting to: " + host_);

  uint32_t address = 0;
  // A look-up cannot be woken, so a stopping client does not start one.
  if (interrupted_) return ConnectFailed(kInterruptedError);
  const int32_t lookup = seams_.resolver(host_, address);
  if (lookup != 0) return ConnectFailed(lookup);

  // The stop may have come while the look-up was blocking, so it is checked a second time.
  if (interrupted_) return ConnectFailed(kInterruptedError);
  ReplaceSocket();
  if (socket_ == platform::kNoSocket) return ConnectFailed(platform::LastSocketError());
  platform::SetSocketTimeouts(socket_, static_cast<uint32_t>(settings_.socketTimeoutMs));
  const int32_t connect =
      platform::ConnectTcp(socket_, address, static_cast<uint16_t>(port_ & 0xFFFF));
  if (connect != 0) return ConnectFailed(connect);

  LogTagged(logPrefix_, "Successfully Connected.");
  connected_ = true;
  ++linksMade_;
  // Forgets the last error, so that the same one is logged again if a later connect fails with it.
  lastError_ = -1;
  std::this_thread::yield();
  if (!skipKeepAlive) KeepAlive();
  std::this_thread::yield();
  if (negotiate && !interrupted_) NegotiateSeed();  // a stop during the keep-alive closed the link
  return connected_;
}

// Two attempts in a row that fail with 10061 are logged once; 10061 followed by 10060 gives two
// lines. Connect has cleared connected_ before it comes here, so the result is false.
bool WinsockClient::ConnectFailed(int32_t error) {
  // A connect that the owner's stop refused or cut short is no failure to report.
  if (error != lastError_ && !interrupted_) {
    lastError_ = error;
    LOG_FAILURE("WinsockClient::Connect",
                "Connect Failed with: " + IntToString(error) + " " + ErrorCode(error));
  }
  CloseOwnSocket();
  return connected_;
}

// The depth stays raised while Connect is on the stack, because Connect runs KeepAlive and
// NegotiateSeed, whose repairs land here again. With a limit of 3, three connects nest and the
// fourth is refused, which ends the recursion.
void WinsockClient::Reconnect(bool skipKeepAlive, bool negotiate) {
  if (reconnectDepth_ >= settings_.maxNestedReconnects) {
    LOG_FAILURE("WinsockClient::Reconnect",
                "Gave up after " + IntToString(reconnectDepth_) +
                    " nested reconnects; the link stays down until the next request");
    CloseOwnSocket();
    connected_ = false;
    encrypted_ = false;
    RebuildLogPrefix();
    return;
  }
  ++reconnectDepth_;
  Connect(skipKeepAlive, negotiate);
  --reconnectDepth_;
}

void WinsockClient::KeepAlive() {
  if (!connected_) {
    RebuildLogPrefix();
    // The keep-alive is skipped, or the repair would begin with the very exchange it is called
    // from.
    Reconnect(true, true);
    return;
  }
  const char* failure = nullptr;
  std::string reply;
  if (!SendText(conversation::kKeepAliveRequest + localAddress_)) {
    failure = "Failed writing for KeepAlive";
  } else if (!ReceiveText(reply)) {
    failure = "Failed reading for KeepAlive";
  } else {
    std::string serverText;
    if (conversation::ReadKeepAliveAnswer(reply, serverText)) {
      connected_ = true;
      GetPeerIP();
      ScopedLock guard(statusLock_);
      serverText_ = serverText;
      return;
    }
  }
  if (interrupted_)
    return Disconnect();  // the owner's stop cut the exchange: no failure, no repair
  LOG_FAILURE("WinsockClient::KeepAlive",
              failure != nullptr ? failure : "Improper KeepAlive response: " + reply);
  Disconnect();
  Reconnect(true, true);
}

void WinsockClient::Disconnect() {
  if (interrupted_) {
    // The owner's stop cut the connection (Interrupt): no goodbye can go out, and the close that
    // follows is no failure.
    CloseOwnSocket();
    if (connected_) LogTagged(logPrefix_, "Link closed at quit.");
    connected_ = false;
    encrypted_ = false;
    RebuildLogPrefix();
    return;
  }
  // Sent while the flags still stand, so a scrambled link gets a scrambled goodbye. Its result is
  // ignored: the outcome is judged by the shutdown and the close below.
  SendText(conversation::kGoodbye);
  int32_t error = platform::ShutdownSend(socket_);
  if (error == 0) error = CloseOwnSocket();
  if (error != 0) {
    LOG_FAILURE("WinsockClient::Disconnect",
                "Shutdown Failed with: " + IntToString(error) + " " + ErrorCode(error));
    return;
  }
  LogTagged(logPrefix_, "Successfully Disconnected.");
  connected_ = false;
  encrypted_ = false;
  RebuildLogPrefix();
}

void WinsockClient::GetPeerIP() {
  std::string address;
  if (!platform::PeerIPv4Text(socket_, address)) {
    LOG_FAILURE("WinsockClient::GetPeerIP", "Couldn't Resolve PeerIP");
    return;
  }
  peerAddress_ = address;
}

// More than a look-up: callers build it into their log messages, and the socket is closed as part
// of that. Removing such a log line would also remove the clean-up.
std::string WinsockClient::ErrorCode(int32_t code) {
  const std::string name = SocketErrorName(code);
  if (MeansConnectionLost(code)) {
    platform::ShutdownReceive(socket_);
    CloseOwnSocket();
    if (connected_) LOG_FAILURE("WinsockClient::ErrorCode", "");
    connected_ = false;
  }
  return name;
}

// Flag and wake happen under the lock that ReplaceSocket takes: either the present socket is woken
// here, or ReplaceSocket later sees the flag and wakes the new one.
void WinsockClient::Interrupt() {
  std::lock_guard<std::mutex> guard(socketGuard_);
  interrupted_ = true;
  platform::WakeSocket(socket_);
}

void WinsockClient::ReplaceSocket() {
  std::lock_guard<std::mutex> guard(socketGuard_);
  platform::CloseSocket(socket_);
  socket_ = platform::OpenTcpSocket();
  if (interrupted_) platform::WakeSocket(socket_);
}

int32_t WinsockClient::CloseOwnSocket() {
  std::lock_guard<std::mutex> guard(socketGuard_);
  return platform::CloseSocket(socket_);
}

bool WinsockClient::SendText(const std::string& text) {
  return SendPacketText(socket_, encrypted_ ? scrambler_.ApplyToString(text) : text,
                        receiveBuffer_);
}

bool WinsockClient::ReceiveText(std::string& out) {
  uint32_t refused_length = 0;
  return ReceiveText(out, refused_length);
}

bool WinsockClient::ReceiveText(std::string& out, uint32_t& refused_length) {
  uint32_t length = 0;
  const bool received = WinsockFile::Read(socket_, receiveBuffer_, TextLimit(), length);
  // Only a failed read whose announced length is above the limit counts as refused: with a limit
  // of 1000, an announced 5000 yields 5000, while a read that broke with length still 0 yields 0.
  refused_length = !received && length > TextLimit() ? length : 0;
  out = received ? BytesToString(receiveBuffer_) : "";
  // A long message's room is given back: the link keeps only what its usual messages need.
  if (receiveBuffer_.capacity() > kReceiveBufferReserve) {
    std::vector<uint8_t>().swap(receiveBuffer_);
    receiveBuffer_.reserve(kReceiveBufferReserve);
  }
  if (received && encrypted_) out = scrambler_.ApplyToString(out);
  return received;
}

// Calls Connect directly, so this rebuild is not counted in reconnectDepth_; only the repairs that
// start inside it are.
void WinsockClient::MakeAgain() {
  Disconnect();
  Connect(false, true);
}

void WinsockClient::NegotiateSeed() {
  // The exchange runs in plain text even on a link that was scrambled: request and answer both
  // bypass SendText and ReceiveText.
  encrypted_ = false;
  RebuildLogPrefix();
  const std::string request =
      conversation::kSeedRequest + IntToString(conversation::MakeSeedRequestNumber());
  LogTagged(logPrefix_, request);
  if (!SendPacketText(socket_, request, receiveBuffer_)) return;
  if (!WinsockFile::Read(socket_, receiveBuffer_,
                         static_cast<uint32_t>(settings_.maxTextPacketBytes)))
    return;

  const std::string reply = BytesToString(receiveBuffer_);
  std::string tail;
  int32_t seed = 0;
  switch (conversation::ReadSeedAnswer(reply, tail, seed)) {
    case conversation::SeedAnswer::kShort: LogTagged(logPrefix_, "Major Issue A: " + reply); break;
    case conversation::SeedAnswer::kNoNumber:
      LogTagged(logPrefix_, "Major Issue B: " + tail);
      break;
    case conversation::SeedAnswer::kSeed:
      scrambler_.Reseed(seed);
      encrypted_ = true;
      RebuildLogPrefix();
      LogTagged(logPrefix_, "New Seed: ");
      return;
  }
  Disconnect();
  Reconnect(false, true);
}

std::string WinsockClient::ServerText() {
  ScopedLock guard(statusLock_);
  return serverText_;
}

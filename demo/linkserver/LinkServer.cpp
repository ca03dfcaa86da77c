/*
 * Serves a length-prefixed request and answer protocol on loopback TCP, with one accepting thread
 * and one thread per connection. Start binds the listener and launches AcceptLoop, which builds a
 * Connection for each admitted client and runs Serve on it. Serve reads a packet, unscrambles it
 * if need be, gets the reply from Answer, sends it through SendAnswer and then runs the file
 * exchange Answer scheduled. While these threads run, one mutex guards the connection list, the
 * request record, the stop flag and the misbehaviour count. One condition variable wakes those
 * waiting for requests, finished connections or the stop, and Stop ends and joins the threads.
 */
#include "linkserver/LinkServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ReplaceFile.h"
#include "network/ServerConversation.h"

namespace linkserver {
namespace {

// A longer request ends the connection.
constexpr uint32_t kLargestRequest = 16u << 20;
// How long a failed accept (out of descriptors, mostly) waits before the next try when no
// connection ends sooner.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// Starts the answer to an upload both when the quota turns it down and when the write fails; the
// reason follows it.
constexpr const char* kUploadRefused = "SAVE FILE FAILED: ";
constexpr auto kSplitPause = std::chrono::milliseconds(20);
// Slept after each byte, so a frame of 1000 bytes takes at least one second to go out.
constexpr auto kDripPause = std::chrono::milliseconds(1);

// Searching backwards from position 0 can only match at the start, so a long text is not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A file name asked for, with "\" or "/" between its parts, as a path below Files/; empty when
// the name is absolute or holds an empty, "." or ".." part.
std::filesystem::path ServedFilePath(const std::string& name) {
  std::filesystem::path relative;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = name.find_first_of("/\\", start);
    // A trailing separator leaves start equal to the size, which substr allows, so "maps/" ends in
    // an empty part and is turned down. A leading separator gives an empty first part, which is
    // how absolute names are caught.
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return {};
    relative /= part;
    if (end == std::string::npos) return relative;
    start = end + 1;
  }
}

// A page in the form of the served ones (a title, a rule, the text) for a structure without one;
// the link names the structure. An empty uid (a request that names none) gets no link.
std::string NoTextPage(const std::string& uid) {
  if (uid.empty()) return "No text on record\n<HR>\nThis demo server holds no text for that request.\n";
  return "No text on record\n<HR>\nThis demo server holds no text for structure " + uid + ":\n<{" + uid +
         "}>\n";
}

// One send may take only part of the data, so the loop goes on from where the last one stopped.
// False means the connection failed or the send timeout passed; some bytes may have gone out by
// then.
bool SendAll(int socket, const char* data, std::size_t length) {
  while (length > 0) {
    // Without MSG_NOSIGNAL, sending to a client that has closed its end would raise SIGPIPE, which
    // by default ends the whole process.
    const ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Four bytes, lowest first: 300 is 0x12C and becomes 2C 01 00 00. The list of chars fixes the
// string's length at four, so zero bytes are kept.
std::string LengthField(uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
          static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
}

// Makes blocking receives and sends on the socket give up after the time without progress.
void SetIdleTimeout(int socket, std::chrono::milliseconds timeout) {
  // The time is split because tv_usec must stay below one million: 1500 ms becomes 1 second and
  // 500000 microseconds.
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// The length counts the payload without its own four bytes. The file exchanges send through here
// directly, so their packets are not scrambled even on a scrambled connection.
bool SendPacket(int socket, const std::string& payload) {
  const std::string framed = LengthField(static_cast<uint32_t>(payload.size())) + payload;
  return SendAll(socket, framed.data(), framed.size());
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error.
std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The client's IPv4 address in dotted form.
std::string AddressText(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) != nullptr ? text : "an unknown address";
}

}  // namespace

// Made by the acceptor and then worked on by its own thread. Other threads look only at the
// socket, the address and done, and do so under mutex_; the remaining state needs no lock.
struct LinkServer::Connection {
  Connection(int s, std::string from, const LinkServerOptions& options)
      : socket(s),
        address(std::move(from)),
        reader(s, options.idleTimeout, options.requestTimeout),
        scrambler(options.keys) {}
  int socket;
  std::string address;  // the client's
  RequestReader reader;
  DemoScrambler scrambler;
  // Once set it stays set for the rest of the connection; a later seed answer only restarts the
  // keystream.
  bool scrambled = false;
  bool reseedAfterAnswer = false;  // the answer being sent hands out the seed
  bool answerWithheld = false;     // the answer being sent was not sent (a stall)
  enum class FileStep { kNone, kServe, kTake } fileStep = FileStep::kNone;  // after the answer
  std::string fileName;                                                       // kServe: the file
  bool done = false;  // under mutex_; the thread has closed the socket and is ending
  std::thread thread;
};

LinkServer::LinkServer(LinkServerOptions options)
    : options_(std::move(options)),
      uploadQuota_(options_.uploadsFolder, options_.uploadLimits),
      refusals_(options_.report),
      misbehavioursLeft_(options_.misbehaviour.times) {}

LinkServer::~LinkServer() { Stop(); }

// On failure listener_ is back at -1, which makes a later Stop, the destructor's included, do
// nothing.
bool LinkServer::Start() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  const int on = 1;
  // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(options_.port);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    close(listener_);
    listener_ = -1;
    return false;
  }
  // With port 0 in the options the system picks a free port, so the number is read back from the
  // socket.
  port_ = ntohs(local.sin_port);
  rlimit descriptors{};
  getrlimit(RLIMIT_NOFILE, &descriptors);
  // The comparison comes first because the type is unsigned and the subtraction could wrap round.
  // The floor of 1 leaves room for one connection, without which WaitForRoom would wait for an end
  // that cannot come.
  const rlim_t room =
      descriptors.rlim_cur > kSpareDescriptors ? descriptors.rlim_cur - kSpareDescriptors : 1;
  // The cap of 1048576 also covers a descriptor limit set to unlimited.
  mostConnections_ = static_cast<std::size_t>(std::min<rlim_t>(room, 1u << 20));
  // Started last, as the new thread reads the listener and the connection limit set above.
  acceptor_ = std::thread(&LinkServer::AcceptLoop, this);
  return true;
}

void LinkServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A repeated call or one after a failed Start ends here; joining the acceptor twice would
    // throw.
    if (stopping_ || listener_ < 0) return;
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);  // wakes the accept
    for (auto& connection : connections_)
      if (!connection->done) shutdown(connection->socket, SHUT_RDWR);
  }
  changed_.notify_all();
  // The listener is closed only after this join, since the acceptor may still be using the
  // descriptor and its number could be handed out again.
  acceptor_.join();
  close(listener_);
  // No new connection is added once the acceptor has ended.
  for (auto& connection : connections_) connection->thread.join();
  // Comes after the joins because connection threads may still report refusals until they end.
  refusals_.Flush();
}

void LinkServer::AcceptLoop() {
  while (WaitForRoom()) {
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    const int accepted = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC);
    // Saved at once, before locking the mutex or any other call can change errno.
    const int failure = errno;
    std::unique_lock<std::mutex> guard(mutex_);
    // Tested under the mutex that Stop holds when it sets the flag. A client accepted just as Stop
    // runs is closed here and not added, so Stop's walk over the connections misses none.
    if (stopping_) {
      if (accepted >= 0) close(accepted);
      return;
    }
    // An interrupted call or a client that left the queue is retried at once. Other failures wait
    // first, as an immediate retry would likely fail again and spin.
    if (accepted < 0) {
      // Out of descriptors (others' than the connections', or of the system) or memory: the
      // clients wait in the backlog until a connection ends; the accepting goes on whatever failed.
      if (failure != EINTR && failure != ECONNABORTED)
        changed_.wait_for(guard, kAcceptRetry,
                          [this] { return stopping_ || AnyConnectionFinished(); });
      continue;
    }
    const std::string address = AddressText(peer);
    if (AddressHoldsItsShare(address)) {
      // The report and the close need no shared state, so the other threads are not held up by
      // them.
      guard.unlock();
      // Said before the close, so that the line is out once the client sees the connection end.
      refusals_.Say("refused a connection from " + address + ": it holds " +
                    std::to_string(options_.connectionsPerAddress) + " connections already");
      close(accepted);
      continue;
    }
    const int on = 1;
    // Small answers go out without waiting for earlier data to be acknowledged; the split and drip
    // rules also rely on this to send their pieces separately.
    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SetIdleTimeout(accepted, options_.idleTimeout);
    ++accepted_;
    connections_.push_back(std::make_unique<Connection>(accepted, address, options_));
    Connection& connection = *connections_.back();
    // The reference stays valid because the object lives on the heap and is destroyed only after
    // its thread has been joined.
    connection.thread = std::thread([this, &connection] { Serve(connection); });
    changed_.notify_all();
  }
}

// Finished connections are reaped before the count, so with a limit of 1 and one finished
// connection it returns true without waiting. False means the server is stopping.
bool LinkServer::WaitForRoom() {
  std::unique_lock<std::mutex> guard(mutex_);
  for (;;) {
    ReapFinishedConnections();
    if (stopping_) return false;
    if (connections_.size() < mostConnections_) return true;
    changed_.wait(guard, [this] { return stopping_ || AnyConnectionFinished(); });
  }
}

// Needs mutex_ held. Joining under the lock cannot deadlock: a thread sets done in the last block
// where it takes mutex_, and afterwards only notifies.
void LinkServer::ReapFinishedConnections() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (!(*it)->done) {
      ++it;
      continue;
    }
    (*it)->thread.join();
    it = connections_.erase(it);
  }
}

// Needs mutex_ held. Finished connections not yet reaped do not count. With a limit of 4, a client
// holding 4 open connections is refused its fifth.
bool LinkServer::AddressHoldsItsShare(const std::string& address) const {
  const auto held = std::count_if(
      connections_.begin(), connections_.end(), [&address](const std::unique_ptr<Connection>& connection) {
        return !connection->done && connection->address == address;
      });
  return held >= options_.connectionsPerAddress;
}

// Turns the end of a read into "go on" or "close", reporting the close only when the reader gives
// a reason. Callers leave their exchange on false.
bool LinkServer::Whole(const Connection& connection, RequestReader::End end) {
  if (end == RequestReader::End::kWhole) return true;
  const std::string why = connection.reader.Why(end, kLargestRequest);
  if (!why.empty()) refusals_.Say("closed a connection from " + connection.address + ": " + why);
  return false;
}

// Needs mutex_ held, which the condition variable's waits see to when they use it as their
// condition.
bool LinkServer::AnyConnectionFinished() const {
  return std::any_of(
      connections_.begin(), connections_.end(),
      [](const std::unique_ptr<Connection>& connection) { return connection->done; });
}

void LinkServer::Serve(Connection& connection) {
  for (;;) {
    // Each request's buffer ends with it: a connection holds no more than the request in hand.
    std::string raw;
    if (!Whole(connection, connection.reader.ReadPacket(raw, kLargestRequest))) break;
    // The seed request is never scrambled, whatever state the connection is in.
    const bool seedRequest = StartsWith(raw, conversation::kSeedRequest);
    // One keystream serves both directions, so requests and answers must pass through Run in the
    // order they cross the wire. A request that gets no answer still advances it by its length,
    // while a seed request leaves it alone.
    const std::string request =
        connection.scrambled && !seedRequest ? connection.scrambler.Run(raw) : raw;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Recorded unscrambled and cut short, so that large requests do not pile up in memory.
      received_.push_back(request.substr(0, kRecordedBytes));
      if (received_.size() > kRecordedRequests) received_.pop_front();
      // Goes on counting when old records are dropped, so WaitForRequests can wait for more
      // requests than are kept.
      ++requests_;
    }
    changed_.notify_all();
    // Tested after the recording, so a goodbye also shows up in Received and in the count.
    if (request == conversation::kGoodbye) break;

    AnswerKind kind = AnswerKind::kAny;
    bool answered = false;
    const std::string answer = Answer(connection, request, kind, answered);
    if (!answered) continue;
    const std::string payload = connection.scrambled && kind != AnswerKind::kSeed
                                    ? connection.scrambler.Run(answer)
                                    : answer;
    connection.answerWithheld = false;
    if (!SendAnswer(connection, payload, kind)) break;
    // Scrambling starts once the seed has gone out.
    if (connection.reseedAfterAnswer && !connection.answerWithheld) {
      // Also sets the byte count back to 0, so the next request is the first data under the new
      // seed. Restarting before the send would be wrong for nothing sent here but would lose the
      // old state if the answer were withheld.
      connection.scrambler.Restart(options_.seed);
      connection.scrambled = true;
    }
    connection.reseedAfterAnswer = false;
    // A withheld answer starts no file exchange: the client is still waiting for the answer.
    const Connection::FileStep step =
        connection.answerWithheld ? Connection::FileStep::kNone : connection.fileStep;
    // Cleared even when the answer was withheld, or the step would run after some later answer.
    connection.fileStep = Connection::FileStep::kNone;
    if (step == Connection::FileStep::kServe && !ServeFile(connection)) break;
    if (step == Connection::FileStep::kTake && !TakeFile(connection)) break;
  }
  {
    // Closed here rather than when the acceptor reaps it, which may wait for the next accept.
    std::lock_guard<std::mutex> guard(mutex_);
    // Closing and setting done share one locked block, so Stop cannot shut down a descriptor
    // number that has since gone to another socket.
    close(connection.socket);
    connection.done = true;
  }
  changed_.notify_all();
}

// Gives the answer unscrambled and without its length, and sets kind for the misbehaviour rules
// and the scrambling choice. File requests only schedule their exchange, which Serve runs after
// the answer is out.
std::string LinkServer::Answer(Connection& connection, const std::string& request, AnswerKind& kind,
                               bool& answered) {
  using Kind = Misbehaviour::Kind;
  answered = true;
  if (StartsWith(request, conversation::kKeepAliveRequest)) {
    kind = AnswerKind::kKeepAlive;
    // The rule's kind is compared before ShouldMisbehave is called, because that call uses up a
    // turn. The other way round, turns meant for another rule would be spent here.
    const bool wrong = options_.misbehaviour.kind == Kind::kWrongPrefix && ShouldMisbehave(kind);
    return (wrong ? "Vexa server is down " : conversation::kKeepAliveAnswerPrefix) +
           options_.serverText;
  }
  if (StartsWith(request, conversation::kSeedRequest)) {
    kind = AnswerKind::kSeed;
    const std::string head = conversation::kSeedAnswerHead;
    if (options_.misbehaviour.kind == Kind::kSeedTooShort && ShouldMisbehave(kind))
      return head.substr(0, 30);
    if (options_.misbehaviour.kind == Kind::kSeedNoNumber && ShouldMisbehave(kind))
      return head + "none";
    // The two malformed answers return before this, so they leave the scrambling as it was.
    connection.reseedAfterAnswer = true;
    return head + std::to_string(options_.seed);
  }
  const std::filesystem::path folder = options_.folder;
  if (StartsWith(request, conversation::kTextRequest)) {
    kind = AnswerKind::kText;
    const std::string uid =
        request.substr(std::char_traits<char>::length(conversation::kTextRequest));
    // Only digits pass, so no separator or dot from the request reaches the path: "123" reads
    // Texts/123.txt, while "../1" gets the page without a link.
    const bool safe = !uid.empty() && uid.find_first_not_of("0123456789") == std::string::npos;
    const std::filesystem::path page = folder / "Texts" / (uid + ".txt");
    std::error_code unread;  // a name too long for the file system is a page it does not hold
    if (safe && !options_.folder.empty() && std::filesystem::is_regular_file(page, unread))
      return ReadFileText(page);
    return NoTextPage(safe ? uid : "");
  }
  if (StartsWith(request, conversation::kDrawFileListRequest)) {
    kind = AnswerKind::kText;
    std::vector<std::string> names;
    std::error_code ignored;
    if (!options_.folder.empty()) {
      for (const auto& entry : std::filesystem::directory_iterator(folder / "DrawFiles", ignored)) {
        if (entry.is_regular_file(ignored)) names.push_back(entry.path().stem().string());
      }
    }
    // Directories are listed in no fixed order; sorting keeps the answer the same between calls.
    // Files b.txt and a.txt give "2\a\b\", and a missing folder gives "0\".
    std::sort(names.begin(), names.end());
    // The count, then each name without its extension, every one followed by "\".
    std::string list = std::to_string(names.size()) + "\\";
    for (const std::string& name : names) list += name + "\\";
    return list;
  }
  if (StartsWith(request, conversation::kGetFileRequest)) {
    kind = AnswerKind::kFile;
    std::string name =
        request.substr(std::char_traits<char>::length(conversation::kGetFileRequest));
    if (options_.misbehaviour.kind == Kind::kWrongName && ShouldMisbehave(kind)) {
      // No file step is set on this path, so the changed name is not followed by a file. The
      // lambda takes unsigned char because toupper is undefined for negative values.
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::toupper(c); });
      return conversation::kSendingAnswer + name;
    }
    const std::filesystem::path served = ServedFilePath(name);
    std::error_code unread;  // a name too long for the file system is a file it does not hold
    if (served.empty() || options_.folder.empty() ||
        !std::filesystem::is_regular_file(folder / "Files" / served, unread))
      return conversation::kNoFileAnswer;
    connection.fileStep = Connection::FileStep::kServe;
    // Kept as the client spelled it, since ServeFile sends this name back and works out the path
    // from it again.
    connection.fileName = name;
    return conversation::kSendingAnswer + name;
  }
  if (StartsWith(request, conversation::kSendFileRequest)) {
    kind = AnswerKind::kFile;
    if (options_.misbehaviour.kind == Kind::kWrongName && ShouldMisbehave(kind)) {
      return std::string(conversation::kSendAwayAnswer) + " ";
    }
    connection.fileStep = Connection::FileStep::kTake;
    return conversation::kSendAwayAnswer;
  }
  answered = false;  // requests it does not serve get no answer
  return "";
}

// Both paths are resolved first, so links and ".." do not hide an overlap. With pages in
// /srv/demo, uploads in /srv/demo/up give "up" and fail, the same folder gives "." and fails, and
// /srv/up gives "../up" and passes.
bool KeepsUploadsApartFromPages(const LinkServerOptions& options) {
  if (options.uploadsFolder.empty() || options.folder.empty()) return true;
  std::error_code ignored;
  const std::filesystem::path pages = std::filesystem::weakly_canonical(options.folder, ignored);
  const std::filesystem::path uploads = std::filesystem::weakly_canonical(options.uploadsFolder, ignored);
  const std::filesystem::path relative = uploads.lexically_relative(pages);
  return relative.empty() || *relative.begin() == "..";
}

// The spelling must match exactly, case included. An unknown name returns false and leaves kind
// untouched.
bool MisbehaviourKindNamed(const std::string& name, Misbehaviour::Kind& kind) {
  using Kind = Misbehaviour::Kind;
  static const std::pair<const char*, Kind> kNames[] = {
      {"stall", Kind::kStall},
      {"huge-announce", Kind::kHugeAnnounce},
      {"drop", Kind::kDropAfterBytes},
      {"short", Kind::kShortPacket},
      {"oversize", Kind::kOversizeLength},
      {"split", Kind::kSplitLength},
      {"drip", Kind::kDrip},
      {"wrong-prefix", Kind::kWrongPrefix},
      {"wrong-name", Kind::kWrongName},
      {"seed-short", Kind::kSeedTooShort},
      {"seed-no-number", Kind::kSeedNoNumber},
      {"other-file", Kind::kOtherFileName},
  };
  for (const auto& entry : kNames)
    if (name == entry.first) {
      kind = entry.second;
      return true;
    }
  return false;
}

// Unknown names leave kind untouched here too. "any" makes a rule apply whatever the kind of
// answer.
bool AnswerKindNamed(const std::string& name, AnswerKind& kind) {
  static const std::pair<const char*, AnswerKind> kNames[] = {
      {"any", AnswerKind::kAny},   {"keep-alive", AnswerKind::kKeepAlive},
      {"seed", AnswerKind::kSeed}, {"text", AnswerKind::kText},
      {"file", AnswerKind::kFile},
  };
  for (const auto& entry : kNames)
    if (name == entry.first) {
      kind = entry.second;
      return true;
    }
  return false;
}

// Asking uses up a turn, so it must be called once per chance to misbehave. With times at 2, the
// first two matching calls return true and later ones false; a negative count is not lowered and
// has no end.
bool LinkServer::ShouldMisbehave(AnswerKind kind) {
  const Misbehaviour& rule = options_.misbehaviour;
  if (rule.kind == Misbehaviour::Kind::kNone || (rule.on != AnswerKind::kAny && rule.on != kind))
    return false;
  std::lock_guard<std::mutex> guard(mutex_);
  if (misbehavioursLeft_ == 0) return false;
  if (misbehavioursLeft_ > 0) --misbehavioursLeft_;
  return true;
}

// False makes Serve close the connection, which the drop and short rules use on purpose after a
// successful send.
bool LinkServer::SendAnswer(Connection& connection, const std::string& payload, AnswerKind kind) {
  using Kind = Misbehaviour::Kind;
  const int socket = connection.socket;
  const std::string framed = LengthField(static_cast<uint32_t>(payload.size())) + payload;
  const Kind rule = options_.misbehaviour.kind;
  // The remaining rules act in Answer or ServeFile; without this test their turns would be spent
  // here.
  const bool wireRule = rule == Kind::kDropAfterBytes || rule == Kind::kShortPacket ||
                        rule == Kind::kOversizeLength || rule == Kind::kHugeAnnounce ||
                        rule == Kind::kSplitLength || rule == Kind::kDrip || rule == Kind::kStall;
  if (!wireRule || !ShouldMisbehave(kind)) return SendAll(socket, framed.data(), framed.size());
  const uint32_t bytes = options_.misbehaviour.bytes;
  switch (rule) {
    case Kind::kDropAfterBytes:
      // Counts from the start of the frame, length included: 6 bytes of a 10-byte payload's frame
      // are the length and 2 payload bytes.
      SendAll(socket, framed.data(), std::min<std::size_t>(bytes, framed.size()));
      return false;
    case Kind::kShortPacket:
      // Here bytes is how much is left off the end. With a 10-byte payload and bytes at 3, 11 of
      // 14 bytes go out; the minimum keeps the length field whole.
      SendAll(socket, framed.data(), framed.size() - std::min<std::size_t>(bytes, payload.size()));
      return false;
    case Kind::kOversizeLength: {
      const std::string huge = LengthField(0xFFFFFFFFu) + payload;
      return SendAll(socket, huge.data(), huge.size());
    }
    case Kind::kHugeAnnounce: {
      const std::string announced = LengthField(bytes);
      connection.answerWithheld = true;
      return SendAll(socket, announced.data(), announced.size());
    }
    case Kind::kSplitLength:
      if (!SendAll(socket, framed.data(), 2)) return false;
      std::this_thread::sleep_for(kSplitPause);  // lets the first half arrive on its own
      return SendAll(socket, framed.data() + 2, framed.size() - 2);
    case Kind::kDrip:
      for (char byte : framed) {
        if (!SendAll(socket, &byte, 1)) return false;
        std::this_thread::sleep_for(kDripPause);
      }
      return true;
    case Kind::kStall:
      connection.answerWithheld = true;  // says nothing and reads the next request
      return true;
    default: return SendAll(socket, framed.data(), framed.size());
  }
}

// The size sent is that of the content just read, so the two agree even if the file changed after
// Answer looked. The receipt is read here so that Serve does not take it for a request; its text
// is not examined.
bool LinkServer::ServeFile(Connection& connection) {
  const std::string content = ReadFileText(std::filesystem::path(options_.folder) / "Files" /
                                           ServedFilePath(connection.fileName));
  const bool other = options_.misbehaviour.kind == Misbehaviour::Kind::kOtherFileName &&
                     ShouldMisbehave(AnswerKind::kFile);
  std::string receipt;
  return SendPacket(connection.socket, other ? "other-" + connection.fileName : connection.fileName) &&
         SendPacket(connection.socket, std::to_string(content.size())) &&
         SendPacket(connection.socket, content) &&
         Whole(connection, connection.reader.ReadPacket(receipt, kLargestRequest));
}

bool LinkServer::TakeFile(Connection& connection) {
  const int socket = connection.socket;
  RequestReader& reader = connection.reader;
  std::string name, size;
  uint32_t length = 0;
  // Only the length of the content is read at this point, so that size limit and quota are decided
  // before memory is spent on it.
  if (!Whole(connection, reader.ReadPacket(name, kLargestRequest)) ||
      !Whole(connection, reader.ReadPacket(size, kLargestRequest)) || !Whole(connection, reader.ReadLength(length)))
    return false;
  if (length > kLargestRequest) return Whole(connection, RequestReader::End::kTooLong);
  // Only the last part of the client's path is used: "C:\maps\a.bmp" is stored as "a.bmp".
  const std::string::size_type last = name.find_last_of("/\\");
  const std::string file = last == std::string::npos ? name : name.substr(last + 1);
  if (file.empty() || file == "." || file == "..") return false;
  const std::string refusal = options_.uploadsFolder.empty()
                                  ? "this server keeps no uploads"
                                  : uploadQuota_.Hold(file, length, connection.address);
  // A refused content is still read, so that the answer reaches a client that sends it whole.
  if (!refusal.empty()) {
    refusals_.Say("refused an upload of " + file + " (" + std::to_string(length) + " bytes) from " +
                  connection.address + ": " + refusal);
    return Whole(connection, reader.ReadBytes(nullptr, length)) && SendPacket(socket, kUploadRefused + refusal);
  }
  std::string content;
  const bool received = Whole(connection, reader.ReadBytes(&content, length));
  bool kept = false;
  if (received) {
    const std::filesystem::path path = std::filesystem::path(options_.uploadsFolder) / file;
    std::error_code ignored;
    // The error can be ignored because a folder that is still missing makes the write below fail,
    // and that is reported.
    std::filesystem::create_directories(options_.uploadsFolder, ignored);
    // Whole or not at all, and never through a link or file someone put beside it.
    kept = ReplaceFileContents(path.string(), content).empty();
  }
  // Reached whether or not the content arrived or was written, so each successful Hold gets its
  // Release. A return added between the two would skip it.
  uploadQuota_.Release(file);
  if (received && !kept)
    refusals_.Say("refused an upload of " + file + " from " + connection.address + ": it could not be written");
  // Content cut short ends the connection unanswered, while a failed write is answered and the
  // connection goes on.
  return received &&
         SendPacket(socket, kept ? "Got It In 0.01000 Seconds"
                                 : std::string(kUploadRefused) + "the file could not be written");
}

// Returns a copy made under the lock, oldest first, holding only the latest requests.
std::vector<std::string> LinkServer::Received() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return {received_.begin(), received_.end()};
}

// Counts from the server's start, so requests that came before the call are included. False means
// the time ran out first.
bool LinkServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(mutex_);
  return changed_.wait_for(guard, timeout, [&] { return requests_ >= count; });
}

// Counts the connections admitted so far, ended ones included; those refused for their address's
// share are left out.
int32_t LinkServer::Connections() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return accepted_;
}

}  // namespace linkserver

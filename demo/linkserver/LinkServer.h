// linkserver/LinkServer.h
// A server of the project's own that speaks the server link's conversation on 127.0.0.1: the
// keep-alive, the seed exchange, scrambled text messages, structure texts from a folder
// (<folder>/Texts/<uid>.txt; a structure without one gets a page saying so), the draw-file list
// (the names of the files in <folder>/DrawFiles without their extensions, as
// "<count>\<name>\...<name>\"), files to fetch (<folder>/Files/<name>, the name's parts separated
// by "\" or "/", none of them empty, "." or "..") and uploads (kept as <uploads folder>/<the last
// part of the name sent>, refused without an uploads folder or past the upload limits, answered
// "SAVE FILE FAILED: <why>"), the file exchanges without the fold. It stays up and small whatever
// its clients do, bounded in time as in space: a request's buffer grows with the bytes that arrive,
// a connection that sends or takes nothing for the idle time-out is closed, and so is one whose
// request does not arrive whole within the request deadline (however its bytes are spread); one
// client address holds at most connectionsPerAddress connections (one past that is closed at
// once), and uploads have a share per address. It holds no more connections than its descriptor
// limit leaves room for (kSpareDescriptors kept for its own files): a client past that, or past a
// failed accept, waits in the listener's backlog until a connection ends. Each refusal is one line
// through options.report, at most RefusalReport::kLinesPerMinute a minute. It records the
// latest requests it receives, unscrambled, and can be told to misbehave so that the client's
// handling of a broken server can be tried: drop the connection after some bytes, send a packet
// shorter than its length, an oversize length, a huge length followed by silence, a length field
// split in two, a byte at a time, no answer at all, a wrong keep-alive prefix, a wrong file name,
// or a bad seed answer. Its packet framing and scrambler are its own, not the program's. One thread
// accepts; each connection runs on a thread of its own. Start, Stop and the destructor belong to
// the owner's thread; Received and WaitForRequests may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linkserver/DemoScrambler.h"
#include "linkserver/RefusalReport.h"
#include "linkserver/RequestReader.h"
#include "linkserver/UploadQuota.h"

namespace linkserver {

enum class AnswerKind { kAny, kKeepAlive, kSeed, kText, kFile };

struct Misbehaviour {
  enum class Kind {
    kNone,
    kDropAfterBytes,  // sends the first `bytes` bytes of the framed answer, then closes
    kShortPacket,     // announces the whole length, sends `bytes` fewer payload bytes, closes
    kOversizeLength,  // announces 0xFFFFFFFF bytes
    kHugeAnnounce,    // announces `bytes` bytes, sends none of them and reads on
    kSplitLength,     // the length field in two sends of 2 bytes, a pause between
    kDrip,            // the framed answer one byte a send
    kStall,           // no answer; reads on
    kWrongPrefix,     // a keep-alive answer without the proper prefix
    kWrongName,       // "Sending: " with the name in upper case; "Send Away " with a blank
    kSeedTooShort,    // a seed answer of 30 characters
    kSeedNoNumber,    // a seed answer whose tail is not a number
    kOtherFileName,   // a file handed out under another name than the one asked for
  };
  Kind kind = Kind::kNone;
  AnswerKind on = AnswerKind::kAny;  // which answers misbehave
  uint32_t bytes = 0;
  int32_t times = -1;  // how many answers misbehave over the server's life; -1 every one
};

// The misbehaviour of a command line's knobs: kind "stall", "huge-announce", "drop", "short",
// "oversize", "split", "drip", "wrong-prefix", "wrong-name", "seed-short", "seed-no-number" or
// "other-file"; answer "any", "keep-alive", "seed", "text" or "file". False for a name it lacks.
bool MisbehaviourKindNamed(const std::string& name, Misbehaviour::Kind& kind);
bool AnswerKindNamed(const std::string& name, AnswerKind& kind);

struct LinkServerOptions {
  uint16_t port = 0;  // 0: any free port
  std::string folder;         // what it serves: Texts/, DrawFiles/, Files/
  std::string uploadsFolder;  // where uploads are kept; empty: they are refused
  std::string serverText = "Vexa demo link server";
  int32_t seed = 424242;  // handed out by the seed exchange
  DemoScramblerKeys keys;
  Misbehaviour misbehaviour;
  // A connection that sends nothing, or takes none of an answer, for this long is closed.
  std::chrono::milliseconds idleTimeout = std::chrono::minutes(2);
  // A request (and each packet of a file exchange) must arrive whole this long after its first byte.
  std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
  // Connections one client address may hold at once.
  int32_t connectionsPerAddress = 64;
  UploadLimits uploadLimits;
  // Where the refusals are said, one line each (the program prints them); none: not said.
  RefusalReport::Sink report;
};

// Whether the uploads folder lies outside the served folder (or either is not given), so that an
// upload never lands among the pages it serves.
bool KeepsUploadsApartFromPages(const LinkServerOptions& options);

class LinkServer {
 public:
  explicit LinkServer(LinkServerOptions options);
  ~LinkServer();  // stops
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Listens and starts accepting; false when the port cannot be had.
  bool Start();
  // Closes the listener and every connection and joins their threads.
  void Stop();
  uint16_t Port() const { return port_; }

  // The latest kRecordedRequests requests, unscrambled, in arrival order, each cut to its first
  // kRecordedBytes bytes: enough for the tests' conversations, bounded against any flood.
  std::vector<std::string> Received() const;
  static constexpr std::size_t kRecordedRequests = 1024;
  static constexpr std::size_t kRecordedBytes = 4096;
  // Waits until at least count requests arrived in all; false when the time ran out first.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far.
  int32_t Connections() const;

  // Descriptors of its limit (RLIMIT_NOFILE) that connections leave free: the standard streams,
  // the listener, and the pages, files and uploads its connections open.
  static constexpr int kSpareDescriptors = 32;

 private:
  struct Connection;
  void AcceptLoop();
  // Waits until a connection may be added; false when stopping.
  bool WaitForRoom();
  // Joins the connections whose thread has ended (each closed its own socket); under mutex_.
  void ReapFinishedConnections();
  bool AnyConnectionFinished() const;  // under mutex_
  void Serve(Connection& connection);
  // The answer to one request, "" with answered false for none; kind says what it answers.
  std::string Answer(Connection& connection, const std::string& request, AnswerKind& kind,
                     bool& answered);
  // Sends the framed, already scrambled answer, misbehaving when asked; false ends the connection.
  bool SendAnswer(Connection& connection, const std::string& payload, AnswerKind kind);
  bool ShouldMisbehave(AnswerKind kind);
  // The file exchange that follows a "Sending: " or "Send Away" answer; false ends the connection.
  bool ServeFile(Connection& connection);
  bool TakeFile(Connection& connection);
  // True for a read that went through; otherwise says why the connection ends, when it is the
  // server's doing.
  bool Whole(const Connection& connection, RequestReader::End end);
  // Whether the address already holds its share of connections; under mutex_.
  bool AddressHoldsItsShare(const std::string& address) const;

  LinkServerOptions options_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::size_t mostConnections_ = 1;  // set by Start from the descriptor limit
  std::deque<std::string> received_;
  std::size_t requests_ = 0;  // received in all
  UploadQuota uploadQuota_;
  RefusalReport refusals_;
  int32_t accepted_ = 0;
  int32_t misbehavioursLeft_;
};

}  // namespace linkserver

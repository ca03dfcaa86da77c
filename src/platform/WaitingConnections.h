// platform/WaitingConnections.h
// What the DICOM receiver asks of sockets while connections wait for their first message: taking
// connections off a listening socket without blocking, looking at what a connection has sent or
// reading it without blocking, and waiting on many connections at once until one has enough, is
// shut by its peer or fails. Implemented: all of the below (Linux: poll honours the read threshold).
// Any thread; the caller owns the sockets and keeps them open for the length of each call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Makes accepts on the listening socket return at once when no connection waits.
bool SetNonBlocking(int socket);
// A waiting connection (blocking, Nagle off, closed on exec) and its peer's numeric address;
// -1 when none waits or the accept failed. too_many_files: it failed for want of descriptors.
int AcceptWaiting(int listener, std::string& peer_address, bool& too_many_files);
// The count of bytes a connection has received and nobody read; up to size of them are copied
// into bytes (they stay unread). -1 when the socket failed.
long PeekWaiting(int socket, char* bytes, std::size_t size);
// Reads, without waiting, what a connection has received, up to size bytes; the count (0 when
// nothing waits), or -1 when its peer ended it or it failed.
long ReadWaiting(int socket, char* bytes, std::size_t size);
// Sends a few bytes without waiting; whether all of them went.
bool SendWithoutWaiting(int socket, const std::string& bytes);
// Makes waiting report the socket only once this many bytes are unread (or its peer shut it).
bool SetReadThreshold(int socket, int bytes);

struct SocketActivity {
  int socket;
  bool ended;  // the peer shut its side, or the socket failed: no more bytes will come
};
// Waits at most timeout_ms until sockets have bytes at their read threshold (a listening one: a
// connection waiting), ended, or failed; those sockets, none after the time-out.
std::vector<SocketActivity> WaitForActivity(const std::vector<int>& sockets, int timeout_ms);
// Closes the descriptor.
void CloseConnection(int socket);
// A descriptor held in reserve (of /dev/null), to be given back (CloseConnection) when the process
// has no other left for a connection it must take; -1 when none can be had.
int ReserveDescriptor();

}  // namespace platform

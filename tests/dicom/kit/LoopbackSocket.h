// dicom/kit/LoopbackSocket.h
// A raw TCP connection to 127.0.0.1 for the receiver's fault tests: silent connections, half
// PDUs, random bytes. Closed when the object goes. One thread per object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class LoopbackSocket {
 public:
  // From the source address, any address of 127.0.0.0/8: the receiver then sees another peer.
  explicit LoopbackSocket(int port, const char* source = "127.0.0.1");
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  bool Connected() const { return socket_ >= 0; }
  bool Send(const std::string& bytes);
  // Tells the peer that nothing more will come (it reads the end after what was sent).
  void FinishSending();
  // Reads what the peer sends until it closes or 30 seconds pass; "" when nothing came.
  std::string ReadUntilClosed();
  // The same, ending early (within 0.1 s) once stop is set.
  std::string ReadUntilClosedOr(const std::atomic<bool>& stop);
  // What has come once something has, "" when the peer closed or stop was set first.
  std::string ReadSome(const std::atomic<bool>& stop);
  // True once ReadUntilClosed saw the peer close (not the 30 seconds pass).
  bool ClosedByPeer() const { return closed_by_peer_; }
  void Close();

 private:
  // Until closed, stop, or most_ms of silence (-1: no bound).
  std::string ReadUntilClosedOr(const std::atomic<bool>& stop, int most_ms);
  int socket_ = -1;
  bool closed_by_peer_ = false;
};

// The count of this process's open file descriptors (from /proc/self/fd).
int OpenDescriptorCount();

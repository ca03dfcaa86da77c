// dicom/kit/ThrottlingRelay.h
// A loopback relay that lets a DICOM tool send at a chosen pace: it listens on 127.0.0.1 (any free
// port), and passes each connection on to the receiver's port, the client's bytes at most so many
// a second (in tenths of a second), the receiver's answers at once. Threads of its own; stopped
// and joined when the object goes.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

class ThrottlingRelay {
 public:
  ThrottlingRelay(int target_port, int bytes_per_second);
  ~ThrottlingRelay();
  ThrottlingRelay(const ThrottlingRelay&) = delete;
  ThrottlingRelay& operator=(const ThrottlingRelay&) = delete;

  int Port() const { return port_; }

 private:
  void Accept();
  void Relay(int client);

  int target_port_;
  int bytes_per_second_;
  int listener_ = -1;
  int port_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> relays_;  // the acceptor's only, joined after it
};

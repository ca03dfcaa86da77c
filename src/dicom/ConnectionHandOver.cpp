#include "dicom/ConnectionHandOver.h"

#include <dcmtk/dcmnet/dul.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {
std::mutex& HandOverMutex() {
  static std::mutex mutex;
  return mutex;
}

// The hand-over in progress on this thread, until DCMTK takes its socket.
thread_local std::unique_lock<std::mutex>* t_hand_over = nullptr;
thread_local bool t_taken = false;
thread_local std::string t_read_ahead;

void EndHandOver() {
  if (t_hand_over == nullptr || !t_hand_over->owns_lock()) return;
  dcmExternalSocketHandle.set(DCMNET_INVALID_SOCKET);
  t_hand_over->unlock();
}
}  // namespace

ssize_t ReadAheadConnection::read(void* buffer, size_t size) {
  if (given_ >= read_ahead_.size()) return DcmTCPConnection::read(buffer, size);
  const std::size_t count = std::min(size, read_ahead_.size() - given_);
  std::memcpy(buffer, read_ahead_.data() + given_, count);
  given_ += count;
  return static_cast<ssize_t>(count);
}

OFBool ReadAheadConnection::networkDataAvailable(int timeout) {
  return given_ < read_ahead_.size() ? OFTrue : DcmTCPConnection::networkDataAvailable(timeout);
}

std::string NoteConnectionTaken() {
  t_taken = true;
  EndHandOver();
  return std::move(t_read_ahead);
}

OFCondition ReceiveHandedOverAssociation(T_ASC_Network* network, int socket, std::string read_ahead,
                                         long maximum_pdu, bool secure, T_ASC_Association** association,
                                         bool& taken) {
  std::unique_lock<std::mutex> hand_over(HandOverMutex());
  t_hand_over = &hand_over;
  t_taken = false;
  t_read_ahead = std::move(read_ahead);
  dcmExternalSocketHandle.set(socket);
  // Blocking: with the handle set DCMTK neither waits on nor accepts from its listening socket.
  const OFCondition received = ASC_receiveAssociation(network, association, maximum_pdu, nullptr,
                                                      nullptr, secure, DUL_BLOCK, 0);
  EndHandOver();
  t_hand_over = nullptr;
  t_read_ahead.clear();
  taken = t_taken;
  return received;
}

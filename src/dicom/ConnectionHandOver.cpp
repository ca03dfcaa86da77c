/*
 * Passes an already accepted socket through DCMTK's global handle under a process-wide mutex,
 * which NoteConnectionTaken releases from inside ASC_receiveAssociation, on the same thread.
 * Thread-local variables carry the lock, the taken flag and the bytes read ahead to that callback.
 * From then on WatchedConnection supplies the association's bytes, and CommandSetRefused reads its
 * verdict afterwards.
 */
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
  // Runs twice when DCMTK takes the socket; the second call must not reset the handle, which may
  // by then hold another thread's socket.
  if (t_hand_over == nullptr || !t_hand_over->owns_lock()) return;
  // Cleared before the unlock, so that the next hand-over's socket is not overwritten.
  dcmExternalSocketHandle.set(DCMNET_INVALID_SOCKET);
  t_hand_over->unlock();
}
}  // namespace

ssize_t WatchedConnection::read(void* buffer, size_t size) {
  // Past the bound the stream ends here: DCMTK sees a closed connection and reads nothing more.
  if (watch_.Refused()) return 0;
  ssize_t count = 0;
  if (given_ < read_ahead_.size()) {
    // May return less than asked: with 6 bytes left and size 10 it gives 6, and the next read goes
    // to the socket.
    count = static_cast<ssize_t>(std::min(size, read_ahead_.size() - given_));
    std::memcpy(buffer, read_ahead_.data() + given_, static_cast<std::size_t>(count));
    given_ += static_cast<std::size_t>(count);
  } else {
    count = inner_->read(buffer, size);
  }
  if (count > 0 && !watch_.Follow(static_cast<const unsigned char*>(buffer), static_cast<std::size_t>(count)))
    return 0;
  return count;
}

OFBool WatchedConnection::networkDataAvailable(int timeout) {
  // Bytes read ahead are no longer on the socket, so waiting there could time out; after a
  // refusal, read must run to report the end.
  return given_ < read_ahead_.size() || watch_.Refused() ? OFTrue : inner_->networkDataAvailable(timeout);
}

bool CommandSetRefused(T_ASC_Association* association, uint64_t& command_bytes) {
  const auto* connection = dynamic_cast<const WatchedConnection*>(
      association != nullptr ? DUL_getTransportConnection(association->DULassociation) : nullptr);
  if (connection == nullptr || !connection->Watch().Refused()) return false;
  command_bytes = connection->Watch().CommandBytes();
  return true;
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
  // Still filled when DCMTK failed before taking the socket.
  t_read_ahead.clear();
  taken = t_taken;
  return received;
}

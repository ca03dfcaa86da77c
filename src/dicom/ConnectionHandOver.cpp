#include "dicom/ConnectionHandOver.h"

#include <dcmtk/dcmnet/dul.h>

#include <mutex>

#include "platform/WaitingConnections.h"

namespace {
std::mutex& HandOverMutex() {
  static std::mutex mutex;
  return mutex;
}

// The hand-over in progress on this thread, until DCMTK takes its socket.
thread_local std::unique_lock<std::mutex>* t_hand_over = nullptr;
thread_local bool t_taken = false;

void EndHandOver() {
  if (t_hand_over == nullptr || !t_hand_over->owns_lock()) return;
  dcmExternalSocketHandle.set(DCMNET_INVALID_SOCKET);
  t_hand_over->unlock();
}
}  // namespace

void NoteConnectionTaken() {
  t_taken = true;
  EndHandOver();
}

OFCondition ReceiveHandedOverAssociation(T_ASC_Network* network, int socket, long maximum_pdu,
                                         bool secure, T_ASC_Association** association) {
  std::unique_lock<std::mutex> hand_over(HandOverMutex());
  t_hand_over = &hand_over;
  t_taken = false;
  dcmExternalSocketHandle.set(socket);
  // Blocking: with the handle set DCMTK neither waits on nor accepts from its listening socket.
  const OFCondition received = ASC_receiveAssociation(network, association, maximum_pdu, nullptr,
                                                      nullptr, secure, DUL_BLOCK, 0);
  EndHandOver();
  t_hand_over = nullptr;
  if (!t_taken) platform::CloseConnection(socket);  // DCMTK failed before it took the socket
  return received;
}

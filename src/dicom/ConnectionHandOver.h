// dicom/ConnectionHandOver.h
// Hands a connection that the receiver accepted itself to DCMTK's network, which would otherwise
// accept its own: through DCMTK's one process-wide external socket handle, so one hand-over at a
// time in the process. The network's transport layer must be a HandOverLayer, which tells when
// DCMTK has taken the socket: the next hand-over waits only that long, not for the request or a
// TLS handshake. Any thread.
#pragma once

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmlayer.h>

#include <utility>

// Called by HandOverLayer on the hand-over's thread once DCMTK holds the socket.
void NoteConnectionTaken();

// A transport layer (DCMTK's plain or TLS one) that notes when DCMTK takes each connection.
template <class Layer>
class HandOverLayer : public Layer {
 public:
  template <class... Arguments>
  explicit HandOverLayer(Arguments&&... arguments) : Layer(std::forward<Arguments>(arguments)...) {}

  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool secure) override {
    NoteConnectionTaken();
    return Layer::createConnection(socket, secure);
  }
};

// ASC_receiveAssociation on the connection instead of an accepted one: reads its request (within
// the network's time-out) into a new association, which then owns the socket (closed here when
// DCMTK failed before taking it).
OFCondition ReceiveHandedOverAssociation(T_ASC_Network* network, int socket, long maximum_pdu,
                                         bool secure, T_ASC_Association** association);

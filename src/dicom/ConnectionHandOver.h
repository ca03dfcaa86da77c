// dicom/ConnectionHandOver.h
// Hands a connection that the receiver accepted itself to DCMTK's network, which would otherwise
// accept its own: through DCMTK's one process-wide external socket handle, so one hand-over at a
// time in the process. The network's transport layer must be a HandOverLayer, which tells when
// DCMTK has taken the socket (the next hand-over waits only that long, not for the request or a
// TLS handshake) and gives DCMTK the bytes of the request that the receiver read already before
// the socket's own. Any thread.
#pragma once

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

#include <string>
#include <type_traits>
#include <utility>

// Called by HandOverLayer on the hand-over's thread once DCMTK holds the socket; the bytes read
// already, "" when none.
std::string NoteConnectionTaken();

// A plain connection that gives the bytes read already before the socket's own.
class ReadAheadConnection : public DcmTCPConnection {
 public:
  ReadAheadConnection(DcmNativeSocketType socket, std::string read_ahead)
      : DcmTCPConnection(socket), read_ahead_(std::move(read_ahead)) {}
  ssize_t read(void* buffer, size_t size) override;
  OFBool networkDataAvailable(int timeout) override;

 private:
  std::string read_ahead_;
  std::size_t given_ = 0;
};

// A transport layer (DCMTK's plain or TLS one) that notes when DCMTK takes each connection.
template <class Layer>
class HandOverLayer : public Layer {
 public:
  template <class... Arguments>
  explicit HandOverLayer(Arguments&&... arguments) : Layer(std::forward<Arguments>(arguments)...) {}

  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool secure) override {
    std::string read_ahead = NoteConnectionTaken();
    if constexpr (std::is_same_v<Layer, DcmTransportLayer>)
      if (!read_ahead.empty()) return new ReadAheadConnection(socket, std::move(read_ahead));
    return Layer::createConnection(socket, secure);
  }
};

// ASC_receiveAssociation on the connection instead of an accepted one, its request read from
// read_ahead (the bytes the receiver read of it already) and then the socket, within the
// network's time-out. taken: DCMTK took the socket, and the association (whatever the result)
// then owns it; when not, the caller closes it.
OFCondition ReceiveHandedOverAssociation(T_ASC_Network* network, int socket, std::string read_ahead,
                                         long maximum_pdu, bool secure, T_ASC_Association** association,
                                         bool& taken);

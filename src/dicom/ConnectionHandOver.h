// dicom/ConnectionHandOver.h
// Hands a connection that the receiver accepted itself to DCMTK's network, which would otherwise
// accept its own: through DCMTK's one process-wide external socket handle, so one hand-over at a
// time in the process. The network's transport layer must be a HandOverLayer, which tells when
// DCMTK has taken the socket (the next hand-over waits only that long, not for the request or a
// TLS handshake) and gives DCMTK, through a WatchedConnection, the bytes of the request that the
// receiver read already before the socket's own. Any thread.
#pragma once

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

#include <cstdint>
#include <string>
#include <utility>

#include "dicom/CommandSetWatch.h"

// Called by HandOverLayer on the hand-over's thread once DCMTK holds the socket; the bytes read
// already, "" when none.
std::string NoteConnectionTaken();

// A connection as DCMTK reads it (its plain or TLS one inside), that gives the bytes read already
// before the socket's own and follows the PDUs read (CommandSetWatch.h): past the bound it ends the
// stream, so DCMTK never takes the rest. The receiver asks CommandSetRefused.
class WatchedConnection : public DcmTransportConnection {
 public:
  // Takes ownership of inner, whose socket it is.
  WatchedConnection(DcmNativeSocketType socket, DcmTransportConnection* inner, std::string read_ahead)
      : DcmTransportConnection(socket), inner_(inner), read_ahead_(std::move(read_ahead)) {}
  ~WatchedConnection() override { delete inner_; }

  const CommandSetWatch& Watch() const { return watch_; }

  ssize_t read(void* buffer, size_t size) override;
  OFBool networkDataAvailable(int timeout) override;
  OFCondition serverSideHandshake() override { return inner_->serverSideHandshake(); }
  OFCondition clientSideHandshake() override { return inner_->clientSideHandshake(); }
  OFCondition renegotiate(const char* suite) override { return inner_->renegotiate(suite); }
  ssize_t write(void* buffer, size_t size) override { return inner_->write(buffer, size); }
  void close() override { inner_->close(); }
  void closeTransportConnection() override { inner_->closeTransportConnection(); }
  unsigned long getPeerCertificateLength() override { return inner_->getPeerCertificateLength(); }
  unsigned long getPeerCertificate(void* buffer, unsigned long size) override {
    return inner_->getPeerCertificate(buffer, size);
  }
  OFBool isTransparentConnection() override { return inner_->isTransparentConnection(); }
  OFString& dumpConnectionParameters(OFString& text) override { return inner_->dumpConnectionParameters(text); }

 private:
  DcmTransportConnection* inner_;
  std::string read_ahead_;
  std::size_t given_ = 0;
  CommandSetWatch watch_;
};

// A transport layer (DCMTK's plain or TLS one) that notes when DCMTK takes each connection and
// watches what it reads.
template <class Layer>
class HandOverLayer : public Layer {
 public:
  template <class... Arguments>
  explicit HandOverLayer(Arguments&&... arguments) : Layer(std::forward<Arguments>(arguments)...) {}

  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool secure) override {
    std::string read_ahead = NoteConnectionTaken();
    DcmTransportConnection* inner = Layer::createConnection(socket, secure);
    return inner != nullptr ? new WatchedConnection(socket, inner, std::move(read_ahead)) : nullptr;
  }
};

// Whether the association's connection ended a command set past the bound; its declared bytes.
bool CommandSetRefused(T_ASC_Association* association, uint64_t& command_bytes);

// ASC_receiveAssociation on the connection instead of an accepted one, its request read from
// read_ahead (the bytes the receiver read of it already) and then the socket, within the
// network's time-out. taken: DCMTK took the socket, and the association (whatever the result)
// then owns it; when not, the caller closes it.
OFCondition ReceiveHandedOverAssociation(T_ASC_Network* network, int socket, std::string read_ahead,
                                         long maximum_pdu, bool secure, T_ASC_Association** association,
                                         bool& taken);

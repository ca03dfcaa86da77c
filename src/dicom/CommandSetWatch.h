// dicom/CommandSetWatch.h
// Follows the PDUs a peer sends, byte by byte as they are read, and tells when the command set of
// one message passes kMostCommandSetBytes: DCMTK's message layer parses a command set as it
// arrives, recursively and with no bound of its own, so one of nested sequences ends the program.
// A command set is small by nature (a C-STORE's holds some 250 bytes); kMostCommandSetBytes holds
// no more than 64 nested sequences, as many as a received data set may have. The watch judges a
// fragment from its header, before any of its bytes reach DCMTK. One per connection; the thread
// that reads it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kMostCommandSetBytes = 1024;

class CommandSetWatch {
 public:
  // Follows the bytes; false once a command set has passed the bound (and from then on).
  bool Follow(const unsigned char* bytes, std::size_t count);
  bool Refused() const { return refused_; }
  // The command set's bytes declared so far, when refused: what the log says it passed with.
  uint64_t CommandBytes() const { return command_bytes_; }

 private:
  enum class Part { kPduHeader, kPduBody, kPdvHeader, kPdvData };
  void EndHeader();

  Part part_ = Part::kPduHeader;
  unsigned char header_[6] = {};  // of the PDU (6 bytes) or of the PDV (4 + 2) being read
  std::size_t header_read_ = 0;
  uint32_t pdu_left_ = 0;  // bytes of the PDU's body still to come
  uint32_t pdv_left_ = 0;  // of the PDV's data
  bool data_pdu_ = false;  // a P-DATA-TF, whose body is PDVs
  uint64_t command_bytes_ = 0;  // of the command set being sent
  bool refused_ = false;
};

#include "dicom/CommandSetWatch.h"

#include <algorithm>

namespace {
constexpr unsigned char kDataPdu = 0x04;  // P-DATA-TF
constexpr unsigned char kCommandFlag = 0x01;  // of a PDV's message control header
constexpr unsigned char kLastFlag = 0x02;

uint32_t BigEndian32(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}
}  // namespace

bool CommandSetWatch::Follow(const unsigned char* bytes, std::size_t count) {
  std::size_t at = 0;
  while (!refused_ && at < count) {
    const std::size_t left = count - at;
    switch (part_) {
      case Part::kPduHeader:
      case Part::kPdvHeader: {
        const std::size_t header_size = 6;
        const std::size_t taken = std::min(left, header_size - header_read_);
        std::copy(bytes + at, bytes + at + taken, header_ + header_read_);
        header_read_ += taken;
        at += taken;
        if (header_read_ == header_size) EndHeader();
        break;
      }
      case Part::kPduBody: {  // not PDVs: skipped
        const uint32_t taken = static_cast<uint32_t>(std::min<std::size_t>(left, pdu_left_));
        pdu_left_ -= taken;
        at += taken;
        if (pdu_left_ == 0) part_ = Part::kPduHeader;
        break;
      }
      case Part::kPdvData: {
        const uint32_t taken = static_cast<uint32_t>(std::min<std::size_t>(left, pdv_left_));
        pdv_left_ -= taken;
        pdu_left_ -= taken;
        at += taken;
        if (pdv_left_ == 0) part_ = pdu_left_ == 0 ? Part::kPduHeader : Part::kPdvHeader;
        break;
      }
    }
  }
  return !refused_;
}

void CommandSetWatch::EndHeader() {
  header_read_ = 0;
  if (part_ == Part::kPduHeader) {
    data_pdu_ = header_[0] == kDataPdu;
    pdu_left_ = BigEndian32(header_ + 2);
    if (pdu_left_ == 0) return;  // the next PDU's header follows
    part_ = data_pdu_ ? Part::kPdvHeader : Part::kPduBody;
    return;
  }
  // A PDV: its length counts the context ID and the control header that follow it. One that
  // claims more than its PDU holds is DCMTK's to refuse; the watch follows the PDU's length.
  const uint32_t length = BigEndian32(header_);
  const unsigned char control = header_[5];
  pdu_left_ -= std::min<uint32_t>(pdu_left_, 6);
  pdv_left_ = std::min(length >= 2 ? length - 2 : 0, pdu_left_);
  if ((control & kCommandFlag) != 0) {
    command_bytes_ += pdv_left_;
    if (command_bytes_ > kMostCommandSetBytes) {
      refused_ = true;
      return;
    }
    if ((control & kLastFlag) != 0) command_bytes_ = 0;
  }
  part_ = pdv_left_ > 0 ? Part::kPdvData : (pdu_left_ == 0 ? Part::kPduHeader : Part::kPdvHeader);
}

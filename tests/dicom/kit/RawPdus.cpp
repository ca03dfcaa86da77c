/*
 * Builds DICOM messages as byte strings, from the association request to command sets and data
 * PDUs, without sending them. The pieces nest: an inner part is finished first, and the wrapper
 * around it measures its size for the length field. PDU and item headers are big-endian, while
 * command elements and the data set's tags and lengths are little-endian.
 */
#include "RawPdus.h"

#include <dcmtk/dcmdata/dcuid.h>

std::string BigEndian16(std::size_t value) { return {char(value >> 8 & 0xff), char(value & 0xff)}; }
std::string BigEndian32(std::size_t value) {
  return BigEndian16(value >> 16) + BigEndian16(value & 0xffff);
}
std::string LittleEndian16(std::size_t value) {
  return {char(value & 0xff), char(value >> 8 & 0xff)};
}
std::string LittleEndian32(std::size_t value) {
  return LittleEndian16(value & 0xffff) + LittleEndian16(value >> 16);
}

// The length field has 16 bits, so the body may hold at most 65535 bytes. The braces matter: with
// parentheses, std::string would read the type as a repeat count.
std::string Item(uint8_t type, const std::string& body) {
  return std::string{char(type), '\0'} + BigEndian16(body.size()) + body;
}
std::string Pdu(uint8_t type, const std::string& body) {
  return std::string{char(type), '\0'} + BigEndian32(body.size()) + body;
}
std::string Even(std::string value) { return value.size() % 2 ? value + '\0' : value; }
// The field is exactly 16 characters wide: an 11-character title gets 5 blanks. A title longer
// than 16 would wrap the unsigned count.
std::string Title(const std::string& title) { return title + std::string(16 - title.size(), ' '); }

std::string AssociateRequest(const std::string& calling) {
  const auto context = [](uint8_t id, const char* abstract_syntax) {
    return Item(0x20, std::string{char(id), '\0', '\0', '\0'} + Item(0x30, abstract_syntax) +
                          Item(0x40, UID_LittleEndianExplicitTransferSyntax));
  };
  return Pdu(0x01, BigEndian16(1) + BigEndian16(0) + Title("RODUVAZUVOR") + Title(calling) +
                       std::string(32, '\0') + Item(0x10, UID_StandardApplicationContext) +
                       context(1, UID_VerificationSOPClass) + context(3, UID_CTImageStorage) +
                       Item(0x50, Item(0x51, BigEndian32(16384)) + Item(0x52, "1.2.3.4")));
}

// Elements are written in the order given, so callers list them by ascending number and pass
// values of even length. The leading element holds the byte count of all that follows it, which is
// why the body is built first: one 2-byte value makes 4 + 4 + 2 = 10.
std::string Command(const std::vector<std::pair<uint16_t, std::string>>& elements) {
  std::string body;
  for (const auto& element : elements)
    body += LittleEndian16(0) + LittleEndian16(element.first) +
            LittleEndian32(element.second.size()) + element.second;
  return LittleEndian16(0) + LittleEndian16(0) + LittleEndian32(4) + LittleEndian32(body.size()) +
         body;
}

std::string CtStoreCommand(const std::string& sop_uid) {
  return Command({{0x0002, Even(UID_CTImageStorage)},
                  {0x0100, LittleEndian16(0x0001)},
                  {0x0110, LittleEndian16(1)},
                  {0x0700, LittleEndian16(0)},
                  {0x0800, LittleEndian16(0x0000)},
                  {0x1000, Even(sop_uid)}});
}

std::string EchoCommand(int message_id) {
  return Command({{0x0002, Even(UID_VerificationSOPClass)},
                  {0x0100, LittleEndian16(0x0030)},
                  {0x0110, LittleEndian16(message_id)},
                  {0x0800, LittleEndian16(0x0101)}});
}

std::string DataPdu(uint8_t context, uint8_t control, const std::string& value) {
  return Pdu(0x04,
             BigEndian32(value.size() + 2) + std::string{char(context), char(control)} + value);
}

// Lengths are left undefined (0xFFFFFFFF), so a level ends at its delimiters, the item's before
// the sequence's. Opening a level takes 20 bytes with explicit VR and 16 without. With closed
// false the bytes stop inside the deepest item.
std::string NestedSequences(int depth, bool explicit_vr, bool closed) {
  const std::string sequence = LittleEndian16(0x0008) + LittleEndian16(0x1115) +
                               (explicit_vr ? std::string("SQ") + std::string(2, '\0') : std::string()) +
                               LittleEndian32(0xFFFFFFFFu);
  const std::string item = LittleEndian16(0xFFFE) + LittleEndian16(0xE000) + LittleEndian32(0xFFFFFFFFu);
  const std::string end = LittleEndian16(0xFFFE) + LittleEndian16(0xE00D) + LittleEndian32(0) +
                          LittleEndian16(0xFFFE) + LittleEndian16(0xE0DD) + LittleEndian32(0);
  std::string bytes;
  for (int level = 0; level < depth; ++level) bytes += sequence + item;
  if (closed)
    for (int level = 0; level < depth; ++level) bytes += end;
  return bytes;
}

std::string DataPdus(uint8_t context, uint8_t last_control, const std::string& value) {
  constexpr std::size_t kFragment = 16000;
  std::string pdus;
  for (std::size_t at = 0; at < value.size(); at += kFragment) {
    // Bit 2 of the control byte marks the last fragment and is cleared on the earlier ones. 40000
    // bytes with last_control 2 go out as 16000, 16000 and 8000 with controls 0, 0 and 2. An empty
    // value gives no PDU.
    const bool last = at + kFragment >= value.size();
    pdus += DataPdu(context, last ? last_control : static_cast<uint8_t>(last_control & ~2), value.substr(at, kFragment));
  }
  return pdus;
}

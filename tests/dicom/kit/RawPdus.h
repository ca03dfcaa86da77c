// dicom/kit/RawPdus.h
// Upper-layer PDUs and DIMSE command sets built byte by byte, for the receiver's fuzz and hostile
// peer tests, which must send what DCMTK's own client never would: damaged, endless or dripped.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::string BigEndian16(std::size_t value);
std::string BigEndian32(std::size_t value);
std::string LittleEndian16(std::size_t value);
std::string LittleEndian32(std::size_t value);
// A PDU item (type, reserved, 16-bit length) and a PDU (type, reserved, 32-bit length).
std::string Item(uint8_t type, const std::string& body);
std::string Pdu(uint8_t type, const std::string& body);
// A value padded to an even length with a zero byte.
std::string Even(std::string value);
// An AE title padded with blanks to 16 characters.
std::string Title(const std::string& title);
// An A-ASSOCIATE-RQ to RODUVAZUVOR: verification on context 1, CT image storage on context 3,
// both in explicit VR little endian, a maximum PDU of 16 KiB.
std::string AssociateRequest(const std::string& calling = "FUZZER");
// A command set in implicit VR little endian, group length first.
std::string Command(const std::vector<std::pair<uint16_t, std::string>>& elements);
// The command set of a C-STORE-RQ (message ID 1, a data set follows) of a CT image object.
std::string CtStoreCommand(const std::string& sop_uid);
// The command set of a C-ECHO-RQ with that message ID (no data set follows).
std::string EchoCommand(int message_id);
// One P-DATA-TF with one PDV: context 1 or 3, control 3 (a whole command), 2 (the last data
// fragment) or 0 (a data fragment with more to come).
std::string DataPdu(uint8_t context, uint8_t control, const std::string& value);
// Sequences nested that deep, each of undefined length holding one item of undefined length,
// opened and (when closed) closed again: 16 bytes a level in implicit VR, 20 in explicit VR.
std::string NestedSequences(int depth, bool explicit_vr, bool closed);
// The value as fragments of at most 16,000 bytes, each in its own P-DATA-TF; the last fragment
// has the control given, the others the same without the "last" bit.
std::string DataPdus(uint8_t context, uint8_t last_control, const std::string& value);

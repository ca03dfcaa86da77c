/*
 * Sends a text as one packet after checking its size. The limit also keeps the casts of the length
 * to 32 bits from losing anything.
 */
#include "network/PacketText.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "network/WinsockFile.h"

bool StringToBytes(const std::string& text, std::vector<uint8_t>& bytes) {
  if (text.size() > kMaxSentTextBytes) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(bytes);
    LOG_FAILURE("StringToBytes", "Text of " + Int64ToString(static_cast<int64_t>(text.size())) +
                                     " bytes is over the limit of " +
                                     Int64ToString(kMaxSentTextBytes) + " and is not sent");
    return false;
  }
  bytes.assign(text.begin(), text.end());
  return true;
}

bool SendPacketText(platform::SocketHandle socket, const std::string& text,
                    std::vector<uint8_t>& scratch) {
  if (!StringToBytes(text, scratch)) return false;
  return WinsockFile::Write(scratch.data(), static_cast<uint32_t>(scratch.size()), socket);
}

bool SendPacketTextWithNul(platform::SocketHandle socket, const std::string& text) {
  // The zero byte counts towards the limit: a text of exactly 134217728 bytes is refused here,
  // while SendPacketText takes it.
  if (text.size() >= kMaxSentTextBytes) {
    LOG_FAILURE("SendPacketTextWithNul", "Text of " +
                                             Int64ToString(static_cast<int64_t>(text.size())) +
                                             " bytes is over the limit and is not sent");
    return false;
  }
  // c_str() ends in a zero byte, so size() + 1 bytes can be read without a copy.
  return WinsockFile::Write(text.c_str(), static_cast<uint32_t>(text.size() + 1), socket);
}

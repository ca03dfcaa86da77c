// network/PacketText.h
// Texts as link packets: the text's bytes unchanged, with or without a terminating zero byte.
// A text longer than kMaxSentTextBytes is refused (false and an error line) rather than sent.
// Runs on the thread that owns the socket.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/TcpSocket.h"

constexpr std::size_t kMaxSentTextBytes = 134217728;  // 128 MiB

// bytes := the text's bytes; false (bytes emptied and released) when the text is over the limit.
bool StringToBytes(const std::string& text, std::vector<uint8_t>& bytes);
// Copies the text into scratch (its content is replaced) and sends it as one packet.
bool SendPacketText(platform::SocketHandle socket, const std::string& text,
                    std::vector<uint8_t>& scratch);
// Sends the text and a zero byte as one packet of length + 1 (the updater's form).
bool SendPacketTextWithNul(platform::SocketHandle socket, const std::string& text);

// network/SocketErrorName.h
// The names the link's log lines give socket errors: the Winsock 2 constant's own spelling for the
// codes the program knows (10004 ... 11004), the code in decimal for every other one. Pure; any
// thread.
#pragma once

#include <cstdint>
#include <string>

std::string SocketErrorName(int32_t code);

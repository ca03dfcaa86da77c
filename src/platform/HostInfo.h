// platform/HostInfo.h
// Facts about this computer and its user, from POSIX: the host name, the name of the process's
// user, and the IPv4 addresses of the network interfaces (a look-up of the host name gives only
// 127.0.1.1 on Debian, so the interfaces themselves are read). Implemented: all of the below.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The host name as the system reports it; false when it cannot be read.
bool ReadHostName(std::string& name);
// The login name of the process's effective user; false when the user has no name.
bool ReadUserName(std::string& name);
// The IPv4 addresses of the interfaces that are up, loopback excluded, in the system's order;
// each holds the four octets in network order in memory. False when the interfaces cannot be read.
bool ReadInterfaceIPv4Addresses(std::vector<uint32_t>& addresses);

}  // namespace platform

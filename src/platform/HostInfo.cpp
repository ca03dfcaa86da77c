/*
 * Asks the system afresh at each call; on failure the two names are left as they were, while the
 * address list is emptied first.
 */
#include "platform/HostInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace platform {

bool ReadHostName(std::string& name) {
  // Zeroed and one byte longer than the length passed, so even a cut name ends in a zero.
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, HOST_NAME_MAX) != 0) return false;
  name = buffer;
  return true;
}

bool ReadUserName(std::string& name) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no size; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr)
    return false;
  name = found->pw_name;
  return true;
}

bool ReadInterfaceIPv4Addresses(std::vector<uint32_t>& addresses) {
  addresses.clear();
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return false;
  for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    addresses.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  }
  ::freeifaddrs(interfaces);
  return true;
}

}  // namespace platform

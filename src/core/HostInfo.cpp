/*
 * Fetches host, user and address facts from the platform layer and replaces a failed read with a
 * fixed value. Addresses go from reading through sorting to text, and both sorting and formatting
 * rely on Octets for the byte order.
 */
#include "core/HostInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/StringHelpers.h"
#include "platform/HostInfo.h"

namespace {
// Copying the memory keeps the first octet first on any processor.
std::array<uint8_t, 4> Octets(uint32_t address) {
  std::array<uint8_t, 4> octets;
  std::memcpy(octets.data(), &address, 4);
  return octets;
}
}  // namespace

std::string HostName() {
  std::string name;
  return platform::ReadHostName(name) ? Trim(name) : "";
}

std::string GetLocalHostName() {
  std::string name;
  return platform::ReadHostName(name) ? TrimChar(name, '\0') : "+#+#+#+#+";
}

std::string GetLocalUserName() {
  std::string name;
  return platform::ReadUserName(name) ? name : "_*_*_*_*_";
}

std::vector<uint32_t> LocalIPv4Addresses() {
  std::vector<uint32_t> addresses;
  if (!platform::ReadInterfaceIPv4Addresses(addresses)) return {};
  return SortIPv4Addresses(std::move(addresses));
}

std::vector<uint32_t> SortIPv4Addresses(std::vector<uint32_t> addresses) {
  std::sort(addresses.begin(), addresses.end(),
            [](uint32_t a, uint32_t b) { return Octets(a) < Octets(b); });
  return addresses;
}

std::string FormatIPv4(uint32_t address) {
  const std::array<uint8_t, 4> o = Octets(address);
  return FormatString("%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
}

std::string IPv4AddressesText(const std::vector<uint32_t>& addresses) {
  std::string text;
  for (uint32_t address : addresses) {
    if (!text.empty()) text += ",";
    text += FormatIPv4(address);
  }
  return text;
}

std::string LocalAddressesText() { return IPv4AddressesText(LocalIPv4Addresses()); }

// core/HostInfo.h
// This computer's host name, its IPv4 addresses and the user's name, as start-up logs them
// ("Local Information: ") and the work files store them. Never fails towards the caller: a fact
// that cannot be read gives "", an empty list, or a fixed text. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host name trimmed of white space; "" when it cannot be read.
std::string HostName();
// The host name; "+#+#+#+#+" when it cannot be read.
std::string GetLocalHostName();
// The name of the user the program runs as; "_*_*_*_*_" when it cannot be read.
std::string GetLocalUserName();

// An IPv4 address holds its four octets in network order in memory (first octet first).
// The addresses of this computer's network interfaces, sorted by octets; empty when unknown.
std::vector<uint32_t> LocalIPv4Addresses();
// The addresses sorted ascending by first octet, then second, third and fourth.
std::vector<uint32_t> SortIPv4Addresses(std::vector<uint32_t> addresses);
// "a.b.c.d" in decimal, first octet first.
std::string FormatIPv4(uint32_t address);
// FormatIPv4 of each address in order, joined by "," without blanks; "" for none.
std::string IPv4AddressesText(const std::vector<uint32_t>& addresses);
// IPv4AddressesText of LocalIPv4Addresses.
std::string LocalAddressesText();

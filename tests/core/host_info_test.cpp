/*
 * Checks how IPv4 addresses are ordered and written as text, then compares the names and addresses
 * found on the running machine with the kernel's host name and with the same sort and text
 * functions.
 */
#include "core/HostInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/StringHelpers.h"
#include "support/TempFolder.h"

namespace {
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t octets[4] = {a, b, c, d};  // network order: first octet first in memory
  uint32_t address;
  std::memcpy(&address, octets, 4);
  return address;
}
}  // namespace

TEST(HostInfo, FormatIPv4) {
  EXPECT_EQ(FormatIPv4(Address(127, 0, 0, 1)), "127.0.0.1");
  EXPECT_EQ(FormatIPv4(Address(255, 255, 255, 255)), "255.255.255.255");
  EXPECT_EQ(FormatIPv4(Address(0, 0, 0, 0)), "0.0.0.0");
  EXPECT_EQ(FormatIPv4(Address(192, 168, 1, 5)), "192.168.1.5");
}

// Addresses sort by their octets in order, not by the value of the 32-bit number that holds them.
TEST(HostInfo, AddressesSortByOctets) {
  struct Case {
    std::vector<uint32_t> addresses;
    std::string text;
  } cases[] = {
      {{Address(192, 168, 1, 5), Address(10, 0, 0, 2)}, "10.0.0.2,192.168.1.5"},
      {{Address(2, 1, 1, 1), Address(1, 2, 3, 4)}, "1.2.3.4,2.1.1.1"},
      {{Address(10, 0, 0, 2), Address(9, 255, 255, 255), Address(10, 0, 0, 1)}, "9.255.255.255,10.0.0.1,10.0.0.2"},
      {{Address(172, 16, 0, 1), Address(172, 16, 0, 1)}, "172.16.0.1,172.16.0.1"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IPv4AddressesText(SortIPv4Addresses(c.addresses)), c.text);
}

TEST(HostInfo, ThisComputer) {
  const std::string kernel_name = Trim(ReadWholeFile("/proc/sys/kernel/hostname"));
  ASSERT_FALSE(kernel_name.empty());
  EXPECT_EQ(HostName(), kernel_name);
  EXPECT_EQ(GetLocalHostName(), kernel_name);

  const std::string user = GetLocalUserName();
  EXPECT_NE(user, "_*_*_*_*_");
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(Trim(user), user);

  // The interfaces' own addresses: never loopback, always in octet order.
  const std::vector<uint32_t> addresses = LocalIPv4Addresses();
  EXPECT_EQ(addresses, SortIPv4Addresses(addresses));
  for (uint32_t address : addresses) EXPECT_NE(FormatIPv4(address).rfind("127.", 0), 0u) << FormatIPv4(address);
  EXPECT_EQ(LocalAddressesText(), IPv4AddressesText(addresses));
}

/*
 * Checks that known Winsock error codes turn into their symbolic names and other numbers into
 * plain decimal text. The table samples codes on both sides of gaps in the numbering, and a sweep
 * then counts the names, which catches one added or dropped that the table does not list.
 */
#include "network/SocketErrorName.h"

#include <gtest/gtest.h>

#include "core/StringHelpers.h"

TEST(SocketErrorName, NamesTheKnownCodesAndPrintsTheRest) {
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {
      {0, "0"},
      {10004, "WSAEINTR"},
      {10009, "WSAEBADF"},
      {10010, "10010"},
      {10024, "WSAEMFILE"},
      {10034, "10034"},
      {10035, "WSAEWOULDBLOCK"},
      {10054, "WSAECONNRESET"},
      {10055, "WSAENOBUFS"},
      {10057, "WSAENOTCONN"},
      {10060, "WSAETIMEDOUT"},
      {10061, "WSAECONNREFUSED"},
      {10071, "WSAEREMOTE"},
      {10072, "10072"},
      {10090, "10090"},
      {10093, "WSANOTINITIALISED"},
      {10100, "10100"},
      {10101, "WSAEDISCON"},
      {10110, "WSA_E_NO_MORE"},
      {10112, "WSAEREFUSED"},
      {10113, "10113"},
      {11000, "11000"},
      {11001, "WSAHOST_NOT_FOUND"},
      {11004, "WSANO_DATA"},
      {11005, "11005"},
      {-1, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(SocketErrorName(c.code), c.name) << c.code;
}

TEST(SocketErrorName, GivesNamesToExactlySixtyTwoCodes) {
  int named = 0;
  for (int32_t code = -100; code < 12000; ++code) {
    // A code counts as named when its text differs from its decimal form, so 0 and the negative
    // codes add nothing.
    if (SocketErrorName(code) != IntToString(code)) ++named;
  }
  EXPECT_EQ(named, 62);
}

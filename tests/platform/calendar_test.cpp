#include "platform/Calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {
using namespace platform;

// Times around the places where a date computation goes wrong: the epoch, before it, leap days of
// years divisible by 4, 100 and 400, year ends, and the last second of a day.
constexpr int64_t kTimes[] = {
    0,          -1,         -86400,       -86401,      951782400,
    951868799,  951868800,  // 2000-02-29/03-01
    4107542399, 4107542400, 4102444800,   1709164800,  1709251199,
    1735689599, 1735689600, 253402300799, -2208988800, -11644473600,
    1234567890, 2147483647, 2147483648,
};

std::string Fields(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

TEST(Calendar, SignalSafeUtcFieldsAgreeWithTheCLibrary) {
  for (const int64_t seconds : kTimes) {
    std::tm expected{};
    ASSERT_TRUE(UtcFields(seconds, expected)) << seconds;
    std::tm got{};
    SignalSafeUtcFields(seconds, got);
    EXPECT_EQ(Fields(got), Fields(expected)) << seconds;
  }
}

// The local time of a signal handler, UTC fields of the time plus the offset, equals the C
// library's local time, also on both sides of a daylight-saving change.
TEST(Calendar, LocalTimeByOffsetAgreesWithTheCLibrary) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved != nullptr ? saved : "";
  for (const char* zone :
       {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0330>3:30", "EST5EDT,M3.2.0,M11.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (const int64_t seconds : {int64_t{1711846799}, int64_t{1711846800}, int64_t{1729990799},
                                  int64_t{1729990800}, int64_t{1735689600}, int64_t{0}}) {
      std::tm expected{};
      ASSERT_TRUE(LocalFields(seconds, expected));
      std::tm got{};
      SignalSafeUtcFields(seconds + LocalOffsetSeconds(seconds), got);
      EXPECT_EQ(Fields(got), Fields(expected)) << zone << " " << seconds;
    }
  }
  if (saved != nullptr)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace

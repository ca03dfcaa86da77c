// platform/Calendar.h
// Calendar fields of a point in time (seconds since 1970 UTC), in UTC or in the local time zone,
// through the re-entrant C library conversions, and by arithmetic alone for signal handlers,
// which must not take the C library's time-zone lock. Any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// False when the time cannot be converted.
bool UtcFields(int64_t seconds, std::tm& fields);
bool LocalFields(int64_t seconds, std::tm& fields);
// The local time zone's offset east of UTC at that moment, in seconds; 0 when it cannot be known.
int64_t LocalOffsetSeconds(int64_t seconds);
// The year, month, day, hour, minute and second of UTC (other fields 0), without a lock or a
// library call: async-signal-safe. Local fields: pass seconds + LocalOffsetSeconds.
void SignalSafeUtcFields(int64_t seconds, std::tm& fields);

}  // namespace platform

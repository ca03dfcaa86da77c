// platform/Calendar.h
// Calendar fields of a point in time (seconds since 1970 UTC), in UTC or in the local time zone,
// through the re-entrant C library conversions. Any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// False when the time cannot be converted.
bool UtcFields(int64_t seconds, std::tm& fields);
bool LocalFields(int64_t seconds, std::tm& fields);

}  // namespace platform

#include "platform/Calendar.h"

namespace platform {

bool UtcFields(int64_t seconds, std::tm& fields) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  return ::gmtime_r(&time, &fields) != nullptr;
}

bool LocalFields(int64_t seconds, std::tm& fields) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  return ::localtime_r(&time, &fields) != nullptr;
}

}  // namespace platform

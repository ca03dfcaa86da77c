// volume/RegistrationSettings.h
// The work-unit count of the registration metrics, from the "RegistrationThreads" row of
// core/ProgramSettings.h: 0 (the default) takes 2 x processors - 1. Start-up or a test sets it
// before a run; the runs read it on their worker thread. Also a test's limit on the metrics' samples.
#pragma once

#include <cstdint>

// False, changing nothing, for a value outside the row's range.
bool SetRegistrationThreads(int64_t threads);
// The most samples a metric draws: 0 (the default) leaves every metric its own count. A test lowers
// it so that a stage runs quickly under the sanitizer; the program never sets it.
void SetRegistrationSampleLimit(uint32_t samples);
uint32_t RegistrationSampleLimit();
// The count a metric gets: the setting, or 2 x processors - 1 for 0, capped by ITK's global
// maximum thread count; at least 1.
uint32_t RegistrationWorkUnits();

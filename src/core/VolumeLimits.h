// core/VolumeLimits.h
// The largest volume the import assembles: 2^30 voxels (1024 cubed, 4 GB of float samples), and
// 65535 planes at most, as rows and columns are; more than any real series holds and more than
// the program could keep in memory and on the card besides. An image that states more is refused
// before anything is allocated or inflated for it, so a small file cannot ask for gigabytes.
// Constants; any thread.
#pragma once

#include <cstdint>

constexpr uint64_t kMaxVolumeVoxels = uint64_t{1} << 30;
constexpr uint64_t kMaxVolumePlanes = 65535;

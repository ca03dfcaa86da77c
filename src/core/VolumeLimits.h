// core/VolumeLimits.h
// The largest volume the import assembles: 2^30 voxels (1024 cubed, 4 GB of float samples), and
// 65535 planes at most, as rows and columns are; more than any real series holds and more than
// the program could keep in memory and on the card besides. An image that states more is refused
// before anything is allocated or inflated for it, so a small file cannot ask for gigabytes.
// Memory that runs out all the same, wherever it does (a decoder, the DICOM library, a buffer of
// the import), is told in one set of words. Constants; any thread.
#pragma once

#include <cstdint>

constexpr uint64_t kMaxVolumeVoxels = uint64_t{1} << 30;
constexpr uint64_t kMaxVolumePlanes = 65535;

// Why a series or file was refused when memory ran out while it was read or assembled.
constexpr char kVolumeDoesNotFit[] = "the volume does not fit in memory";

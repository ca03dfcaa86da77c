/*
 * Gives each new segment a random colour and a numbered name, then guards later access to the name
 * with the segment's own lock.
 */
#include "atlas/Segment.h"

#include <atomic>

#include "core/RandomSource.h"
#include "core/StringHelpers.h"

namespace {
std::atomic<long> segmentsMade{0};

uint8_t LowByte(int value) { return static_cast<uint8_t>(value & 0xFF); }
}  // namespace

Segment::Segment() {
  // Separate statements fix the order of the draws, blue first, although Color lists red first.
  const uint8_t blue = LowByte(NextRandom());
  const uint8_t green = LowByte(NextRandom());
  const uint8_t red = LowByte(NextRandom());
  Color = {red, green, blue, 255};
  // The atomic increment keeps segments made on different threads from sharing a number.
  name_ = FormatString("SegmentedObject %ld", ++segmentsMade);
}

Segment::~Segment() { nameLock_.Destroy(); }

void Segment::SetName(const std::string& name) {
  ScopedLock hold(nameLock_);
  name_ = name;
}

std::string Segment::GetName() {
  ScopedLock hold(nameLock_);
  return name_;
}

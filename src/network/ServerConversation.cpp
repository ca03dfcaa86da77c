/*
 * Reads the servers' answers to the keep-alive and seed requests and draws the number a seed
 * request carries. The static checks tie the hand-written lengths to the texts, so a changed text
 * stops the build.
 */
#include "network/ServerConversation.h"

#include <random>

#include "core/Paths.h"
#include "network/WireNumber.h"

namespace conversation {

static_assert(std::char_traits<char>::length(kKeepAliveAnswerPrefix) ==
              kKeepAliveAnswerPrefixLength);
static_assert(std::char_traits<char>::length(kSeedAnswerHead) == kSeedAnswerHeadLength);
static_assert(std::char_traits<char>::length(kWelcomeAnswer) == 13);
static_assert(std::char_traits<char>::length(kCountAnswerHead) == 9);

bool ReadKeepAliveAnswer(const std::string& answer, std::string& serverText) {
  // compare clips its range to the answer's size, so an answer shorter than the prefix is unequal
  // rather than an exception.
  if (answer.compare(0, kKeepAliveAnswerPrefixLength, kKeepAliveAnswerPrefix) != 0) return false;
  serverText = answer.substr(kKeepAliveAnswerPrefixLength);
  return true;
}

SeedAnswer ReadSeedAnswer(const std::string& answer, std::string& tail, int32_t& seed) {
  tail.clear();
  if (answer.size() < kSeedAnswerHeadLength) return SeedAnswer::kShort;
  tail = answer.substr(kSeedAnswerHeadLength);
  return ReadWireInt32(tail, seed) ? SeedAnswer::kSeed : SeedAnswer::kNoNumber;
}

int32_t MakeSeedRequestNumber() {
  thread_local std::mt19937 generator{std::random_device{}()};
  const uint32_t now = static_cast<uint32_t>(Now64());
  // The product is unsigned, so an overflow wraps instead of being undefined.
  return static_cast<int32_t>(~generator() * now);
}

}  // namespace conversation

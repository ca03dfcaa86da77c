// Fuzz target: the server's answers that the link reads: the seed answer and the keep-alive answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/ServerConversation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::string tail;
  int32_t seed = 0;
  const conversation::SeedAnswer result = conversation::ReadSeedAnswer(answer, tail, seed);
  if ((result == conversation::SeedAnswer::kShort) != (size < conversation::kSeedAnswerHeadLength))
    __builtin_trap();
  if (result != conversation::SeedAnswer::kShort &&
      tail != answer.substr(conversation::kSeedAnswerHeadLength)) {
    __builtin_trap();
  }
  std::string serverText;
  if (conversation::ReadKeepAliveAnswer(answer, serverText) &&
      conversation::kKeepAliveAnswerPrefix + serverText != answer) {
    __builtin_trap();
  }
  return 0;
}

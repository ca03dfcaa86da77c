/*
 * Feeds raw server answers to the readers of the keep-alive and seed answers and checks the
 * verdict with the text or number taken out, each table row on fresh output variables.
 */
#include "network/ServerConversation.h"

#include <gtest/gtest.h>

using conversation::SeedAnswer;

TEST(ServerConversation, KeepAliveAnswersMustBeginWithThePrefix) {
  const std::string prefix = conversation::kKeepAliveAnswerPrefix;
  const struct {
    std::string answer;
    bool proper;
    const char* serverText;
  } cases[] = {
      {prefix + "demo 1.0", true, "demo 1.0"},
      {prefix, true, ""},
      {prefix.substr(0, 19), false, ""},
      {"x" + prefix, false, ""},
      {"", false, ""},
      {prefix + std::string("a\0b", 3), true, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string text = "unchanged";
    EXPECT_EQ(conversation::ReadKeepAliveAnswer(c.answer, text), c.proper);
    if (c.proper) {
      // c_str() ends at the first zero byte, so the last row compares just "a", whatever follows
      // it in the text.
      EXPECT_EQ(text.c_str(), std::string(c.serverText));
    }
  }
}

TEST(ServerConversation, SeedAnswersAreReadAfterTheirFirst31Characters) {
  const std::string head(31, 'h');
  const struct {
    std::string answer;
    SeedAnswer result;
    const char* tail;
    // Seeds keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, while the row of nines
    // exceeds 64 bits and gives -1, the low half of the largest signed 64-bit value.
    int32_t seed;
  } cases[] = {
      {std::string(30, 'h'), SeedAnswer::kShort, "", 0},
      {head, SeedAnswer::kNoNumber, "", 0},
      {head + "12345", SeedAnswer::kSeed, "12345", 12345},
      {head + " -42xyz", SeedAnswer::kSeed, " -42xyz", -42},
      {head + "abc", SeedAnswer::kNoNumber, "abc", 0},
      {head + "4294967297", SeedAnswer::kSeed, "4294967297", 1},
      {head + "99999999999999999999999", SeedAnswer::kSeed, "99999999999999999999999", -1},
      {"12345678901234567890123456789012", SeedAnswer::kSeed, "2", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string tail = "unchanged";
    int32_t seed = 0;
    EXPECT_EQ(conversation::ReadSeedAnswer(c.answer, tail, seed), c.result);
    // Checked for failures too: a short answer must replace "unchanged" with an empty tail.
    EXPECT_EQ(tail, c.tail);
    if (c.result == SeedAnswer::kSeed) {
      EXPECT_EQ(seed, c.seed);
    }
  }
}

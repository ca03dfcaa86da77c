/*
 * Checks the link's byte scrambler against worked vectors and for the properties a conversation
 * needs from it. The scrambler carries a running value and a phase from byte to byte, so both ends
 * stay in step only if they start alike and process the same number of bytes. The tests therefore
 * compare scramblers that were copied, split across messages or reseeded, and finally check where
 * the constants come from.
 */
#include "network/StreamScrambler.h"

#include <gtest/gtest.h>

#include "core/StringHelpers.h"
#include "core/DataKeys.h"

namespace {

// Starts a new scrambler on each call, so every vector begins at the start value with shift 0.
std::string Scrambled(const StreamScramblerConstants& constants, const std::string& text) {
  StreamScrambler scrambler(constants);
  const std::string out = scrambler.ApplyToString(text);
  return BytesToHex(std::vector<uint8_t>(out.begin(), out.end()));
}

}  // namespace

// Small constants worked by hand: increment 3, modulus 7, multiplier 5, start -4.
//   v: -20 % 7 = -6, + 3 = -3 -> shift 0 -> FD;  -15 % 7 = -1, + 3 = 2 -> shift 1 -> 01;
//   10 % 7 + 3 = 6 -> shift 2 -> 01;  30 % 7 + 3 = 5 -> 05;  25 % 7 + 3 = 7 -> 7 >> 1 = 03;
//   35 % 7 + 3 = 3 -> 3 >> 2 = 00.
// The program's default constants (products wrap in 32 bits), worked independently.
TEST(StreamScrambler, KeystreamMatchesWorkedVectors) {
  // Zero bytes show the keystream itself, and other text is XORed with it: the default stream
  // begins D2 51 E8, which turns "abc" (61 62 63) into B3 33 8B.
  const StreamScramblerConstants small{3, 7, 5, -4};
  const StreamScramblerConstants defaults = ScramblerConstantsOf(BuiltInDataKeys());
  const struct {
    const char* label;
    StreamScramblerConstants constants;
    std::string text;
    const char* hex;
  } cases[] = {
      {"small, zeros", small, std::string(6, '\0'), "FD0101050300"},
      {"defaults, abc", defaults, "abc", "B3338B"},
      {"defaults, zeros", defaults, std::string(12, '\0'), "D251E8598FFFCC0ACA1B5C24"},
      {"negative value, arithmetic shift",
       {12345, 2147483647, 1103515245, -7},
       std::string(6, '\0'),
       "3ECFBBB5A52E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Scrambled(c.constants, c.text), c.hex);
  }
}

TEST(StreamScrambler, SameStateTwiceRestoresTheBytesAndZerosKeepTheLength) {
  StreamScrambler scrambler(ScramblerConstantsOf(BuiltInDataKeys()));
  scrambler.ApplyToString("advance the state first");
  // The copy takes over the value and phase reached after 23 bytes, so the round trip is tested
  // from the middle of a stream, not from its start.
  StreamScrambler copy = scrambler;
  const std::string text("a\0bc\0", 5);
  const std::string scrambled = scrambler.ApplyToString(text);
  EXPECT_EQ(scrambled.size(), 5u);
  EXPECT_NE(scrambled, text);
  EXPECT_EQ(copy.ApplyToString(scrambled), text);
  // One scrambler read plain bytes and the other scrambled ones, so equal values show that the
  // state does not depend on the data.
  EXPECT_EQ(copy.CurrentValue(), scrambler.CurrentValue());
}

TEST(StreamScrambler, ThePhaseRunsOnAcrossMessagesAndReseedStartsAtShiftZero) {
  const StreamScramblerConstants constants = ScramblerConstantsOf(BuiltInDataKeys());
  StreamScrambler whole(constants);
  const std::string all = whole.ApplyToString(std::string(11, 'x'));
  StreamScrambler split(constants);
  const std::string first = split.ApplyToString(std::string(10, 'x'));
  EXPECT_EQ(split.Phase(), 10u % 3);  // the next byte, a reply's first, uses shift 1
  EXPECT_EQ(first + split.ApplyToString("x"), all);

  // Eleven bytes have left the phase at 2, so the 0 expected next comes from the reseed.
  split.Reseed(-4);
  EXPECT_EQ(split.Phase(), 0u);
  StreamScrambler fresh({constants.increment, constants.modulus, constants.multiplier, -4});
  EXPECT_EQ(split.ApplyToString("seeded"), fresh.ApplyToString("seeded"));
}

// The client's scrambler follows the data keys loaded at start-up, not numbers of its own.
TEST(StreamScrambler, ConstantsComeFromTheCurrentDataKeys) {
  EXPECT_EQ(ScramblerConstantsOf().multiplier, BuiltInDataKeys().link.multiplier);
  DataKeys keys = BuiltInDataKeys();
  // The order here is start value, multiplier, modulus, increment, the reverse of the braces that
  // build StreamScramblerConstants.
  keys.link = {-4, 5, 7, 3};
  const StreamScramblerConstants c = ScramblerConstantsOf(keys);
  EXPECT_EQ(c.startValue, -4);
  EXPECT_EQ(c.multiplier, 5);
  EXPECT_EQ(c.modulus, 7);
  EXPECT_EQ(c.increment, 3);
}

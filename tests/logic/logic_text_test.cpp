// The normal form of record texts and the tokens clause building reads from it.
#include <gtest/gtest.h>

#include "logic/LogicText.h"

TEST(LogicText, NormalisesRecordTexts) {
  struct Case {
    std::string record, normal;
  };
  const Case cases[] = {
      {"5001 AND 5002 IMPLIES NOT 5003", "(5001 ^ 5002) => (! 5003)"},
      {"5001 OR (5002 AND 5003) EQUALS 77", "(5001 | (5002 ^ 5003)) == (77)"},
      {"NOT (5001 OR 5002)", " ! (5001 | 5002)"},
      // Only the first operator splits: the whole statement becomes one group.
      {"5001 IMPLIES 5002 EQUALS 5003", "((5001) => (5002) == (5003))"},
      // Keywords are replaced only in upper case; upper-casing comes last.
      {"5001 and 5002 IMPLIES 5003", "(5001 AND 5002) => (5003)"},
      {"(5001 OR 5002)\r\nAND\n5003", "(5001 | 5002) ^ 5003"},
  };
  for (const Case& c : cases) {
    std::string text = c.record;
    EXPECT_TRUE(NormalizeLogicText(text)) << c.record;
    EXPECT_EQ(text, c.normal) << c.record;
  }
}

TEST(LogicText, RecordsWithUnequalParenthesisCountsAreRefused) {
  const std::pair<std::string, bool> cases[] = {
      {"(5001 IMPLIES 5002", false},
      {"5001 IMPLIES 5002)", false},
      {"5001) OR (5002", true},  // the counts are compared, not the nesting
  };
  for (const auto& [record, accepted] : cases) {
    std::string text = record;
    EXPECT_EQ(NormalizeLogicText(text), accepted) << record;
    if (!accepted) EXPECT_EQ(text, record);
  }
}

TEST(LogicText, TokensAreWordsAndGroups) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;  // a group's inside is written in brackets
  };
  const Case cases[] = {
      {"(5001 ^ 5002) => (! 5003)", {"[5001 ^ 5002]", "=>", "[! 5003]"}},
      {"  5001\t|(5002 ^ (5003 | 5004))x", {"5001", "|", "[5002 ^ (5003 | 5004)]", "x"}},
      {"5001) | 5002", {"5001)", "|", "5002"}},  // ")" belongs to a word
      {"() 5001", {"[]", "5001"}},
      {"5001 (5002 ^ 5003", {"5001"}},  // a group never closed ends the tokens
      {"   ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens;
    for (const LogicToken& token : TokenizeLogicText(c.text))
      tokens.push_back(token.group ? "[" + token.text + "]" : token.text);
    EXPECT_EQ(tokens, c.tokens) << c.text;
  }
}

TEST(LogicText, StripsOnlyOneMatchingOuterPair) {
  EXPECT_EQ(StripOuterParentheses("((5001 | 5002))"), "(5001 | 5002)");
  EXPECT_EQ(StripOuterParentheses("(5001) | (5002)"), "(5001) | (5002)");
  EXPECT_EQ(StripOuterParentheses("()"), "");
  EXPECT_EQ(StripOuterParentheses("(5001"), "(5001");
  EXPECT_EQ(StripOuterParentheses(" (5001)"), " (5001)");
}

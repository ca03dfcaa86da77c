// Statements of the engine: which records are kept, which hold for a shown set, and how
// definitions are linked into the statements that name them.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/log_capture.h"
#include "logic/LogicTestEngine.h"

TEST(LogicStatements, KeepsWellFormedRecordsAndDropsTheOthersWithTheirLogLines) {
  struct Case {
    std::string record;
    bool kept;
    std::vector<std::string> lines;
  };
  // A null side logs its reasons while it is built, but a record can also be dropped silently:
  // unequal parentheses are refused before any clause is built, and a second operator, as in "5001
  // IMPLIES 5002 EQUALS 5003", turns the whole text into one group with no statement in it.
  const Case cases[] = {
      {"5001 IMPLIES 5003", true, {}},
      {"5001 OR 5002", true, {}},  // a definition
      {"(5001 AND 5002) OR 5003 IMPLIES 5004", true, {}},
      {"5001 AND 5002 OR 5003 IMPLIES 5004", false, {"Failed 2: 5001 ^ 5002 | 5003"}},
      {"5001 and 5002 IMPLIES 5003", false, {"Failed 3: AND", "Failed 4: 5001 AND 5002"}},
      {"(5001 IMPLIES 5002", false, {}},
      {"5001 IMPLIES 5002 EQUALS 5003", false, {}},
      {"5001 AND () IMPLIES 5003", false, {"Failed 2: 5001 ^ ()"}},
      {"5001 = 5002", false, {}},
      {"5001 IMPLIES FOO", false, {"Failed 3: FOO"}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // A new engine for each record, so the sizes checked below can only be 0 or 1.
    Intelligence engine;
    LogCapture log;
    // The return value, the statement list and the index by key must agree: a dropped record
    // leaves no trace in either container.
    EXPECT_EQ(ParseLogicRecord(engine, 7, c.record), c.kept) << c.record;
    EXPECT_EQ(engine.Statements.size(), c.kept ? 1u : 0u) << c.record;
    EXPECT_EQ(engine.StatementsByKey.count(7), c.kept ? 1u : 0u) << c.record;
    EXPECT_EQ(log.Messages(), c.lines) << c.record;
  }
}

TEST(LogicStatements, HoldForTheShownSet) {
  // Record 900 has neither IMPLIES nor EQUALS, so it is a definition. It never appears among the
  // results itself, but statements 5 and 6 name it and are judged by its content, 5001 OR 5002.
  const Intelligence engine = EngineOf({{1, "5001 IMPLIES 5003"},
                                        {2, "5001 EQUALS 5003"},
                                        {3, "NOT (5001 OR 5002) IMPLIES 5003"},
                                        {4, "5001 AND NOT 5002 IMPLIES 5003"},
                                        {900, "5001 OR 5002"},
                                        {5, "NOT 900 IMPLIES 5004"},
                                        {6, "900 IMPLIES 5005"}});
  struct Case {
    std::vector<int64_t> shown;
    std::vector<std::string> holding;
  };
  // With {5003} alone, statement 2 holds by its right side because EQUALS works both ways, while
  // statement 1 does not, as IMPLIES is judged by its left side only. With {5001, 5002}, statement
  // 4 drops out because its NOT 5002 fails. With nothing shown, the negated left sides of 3 and 5
  // hold.
  const Case cases[] = {
      {{}, {"3:L", "5:L"}},
      {{5001}, {"1:L", "2:L", "4:L", "6:L"}},
      {{5003}, {"2:R", "3:L", "5:L"}},
      {{5001, 5003}, {"1:L", "2:L", "4:L", "6:L"}},  // the right side is not looked at
      {{5001, 5002}, {"1:L", "2:L", "6:L"}},
      {{5002}, {"6:L"}},
      {{900}, {"3:L", "5:L"}},  // a definition's key is no structure
  };
  for (const Case& c : cases)
    EXPECT_EQ(HoldingText(engine, c.shown), c.holding) << ::testing::PrintToString(c.shown);
}

TEST(LogicStatements, DefinitionsResolveWhereverTheyStandInTheFile) {
  // EngineOf parses all the records before it calls ResolveAll, which is why 10 and 11 may name
  // 900 and 901 although these come later in the list.
  const Intelligence engine = EngineOf({{10, "900 IMPLIES 5003"},
                                        {11, "(900 AND 901) IMPLIES 5004"},
                                        {12, "((5001 OR 5002)) IMPLIES 5003"},
                                        {900, "5001 OR 5002"},
                                        {901, "NOT 5006"}});
  // The left side was the single term 900. Once linked, it is the definition's clause itself, with
  // no None clause left around it.
  EXPECT_EQ(ClauseText(engine.StatementsByKey.at(10)->Left), "Any(5001 5002)");
  // The Any group stays a sub-clause, since it differs in type from the All around it.
  EXPECT_EQ(ClauseText(engine.StatementsByKey.at(11)->Left), "All(Any(5001 5002) Not(5006))");
  // Doubled parentheses leave no extra level in the resolved clause either.
  EXPECT_EQ(ClauseText(engine.StatementsByKey.at(12)->Left), "Any(5001 5002)");
  // The definition's clause is shared, not copied.
  EXPECT_EQ(engine.StatementsByKey.at(11)->Left->Clauses.front(),
            engine.StatementsByKey.at(900)->Left);
}

TEST(LogicStatements, OnlyDefinitionsAreExpandedAndARepeatedKeyUsesTheLaterRecord) {
  // Key 20 is a statement, so 21 keeps 20 as a plain term. Key 30 repeats a statement and key 40 a
  // definition, to show what a repeat does to each.
  const Intelligence engine = EngineOf({{20, "5001 IMPLIES 5002"},
                                        {21, "20 IMPLIES 5003"},
                                        {30, "5001 IMPLIES 5002"},
                                        {30, "5006 IMPLIES 5002"},
                                        {40, "5001 OR 5002"},
                                        {40, "5007"},
                                        {41, "40 IMPLIES 5003"}});
  // All seven records stay in the list; a repeated key does not replace the earlier statement
  // there.
  EXPECT_EQ(engine.Statements.size(), 7u);
  EXPECT_EQ(HoldingText(engine, {20}), (std::vector<std::string>{"21:L"}));
  // 41 is absent: the first text of key 40 would hold for 5001, but the later one, 5007, is what
  // gets linked.
  EXPECT_EQ(HoldingText(engine, {5001}), (std::vector<std::string>{"20:L", "30:L"}));
  // Both records of key 30 are evaluated, each with its own left side, so the key is reported
  // twice.
  EXPECT_EQ(HoldingText(engine, {5001, 5006}), (std::vector<std::string>{"20:L", "30:L", "30:L"}));
  EXPECT_EQ(HoldingText(engine, {5007}), (std::vector<std::string>{"41:L"}));
}

TEST(LogicStatements, DefinitionsThatReferToThemselvesStayTermsInsteadOfLooping) {
  // A definition naming itself, directly or through another one, used to link a clause into its
  // own tree, so that resolving and evaluating never ended. The name now stays a plain term.
  LogCapture log;
  // 900 and 901 name each other, and 60 names itself. Statements 50 to 52 use them from outside,
  // so evaluation has to walk through the cut loops.
  const Intelligence engine = EngineOf({{900, "901 OR 5001"},
                                        {901, "900 OR 5002"},
                                        {60, "60 OR 5008"},
                                        {50, "900 IMPLIES 5003"},
                                        {51, "901 IMPLIES 5004"},
                                        {52, "60 IMPLIES 5009"}});
  // 5002 stands only in 901 and 5001 only in 900, yet both statements must hold for either one:
  // cutting the loop may not lose the link in either direction.
  EXPECT_EQ(HoldingText(engine, {5002}), (std::vector<std::string>{"50:L", "51:L"}));
  EXPECT_EQ(HoldingText(engine, {5001}), (std::vector<std::string>{"50:L", "51:L"}));
  // The self-reference stays behind as the term 60, and the other half of the definition still
  // works.
  EXPECT_EQ(HoldingText(engine, {5008}), (std::vector<std::string>{"52:L"}));
  const std::vector<std::string> lines = log.Messages();
  // Looks for single lines instead of comparing the whole log, so the order of the messages and
  // any further ones do not matter.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Logic definition 900 refers to itself; kept as a term"),
            lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Logic definition 60 refers to itself; kept as a term"),
      lines.end());
}

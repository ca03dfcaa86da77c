// Clause building from normalised side texts: the trees, flattening, and the logged failures.
#include <gtest/gtest.h>

#include "core/log_capture.h"
#include "logic/Clause.h"
#include "logic/LogicTestEngine.h"

TEST(Clause, BuildsTrees) {
  struct Case {
    std::string text, tree;
  };
  // ClauseText prints a clause's own terms before its sub-clauses, so a tree need not follow the
  // order of the text: "! 5001 ^ 5002" comes out as All(5002 Not(5001)).
  const Case cases[] = {
      {"5001", "None(5001)"},
      {"5001 ^ 5002", "All(5001 5002)"},
      {"5001 | (5002 ^ 5003)", "Any(5001 All(5002 5003))"},
      {"! 5003", "Not(5003)"},
      {"5003 !", "Not(5003)"},
      {"! (5001 | 5002)", "Not(Any(5001 5002))"},
      // "!" binds to the one token after it.
      {"! 5001 ^ 5002", "All(5002 Not(5001))"},
      // A negated group is negated whole, also among other items.
      {"! (5001 | 5002) ^ 5003", "All(5003 Not(Any(5001 5002)))"},
      // Sub-clauses of the same all/any type merge into their parent.
      {"(5001 | 5002) | 5003", "Any(5003 5001 5002)"},
      {"(5001 ^ 5002) | 5003", "Any(5003 All(5001 5002))"},
      {"((5001 | 5002))", "None(Any(5001 5002))"},
      {"-12 ^ 5002", "All(-12 5002)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClauseText(MakeClause(c.text)), c.tree) << c.text;
}

TEST(Clause, MalformedTextsFailWithTheirLogLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Failures are logged from the inside out. In "5001 ^ (5002 | BAR)" the unknown word gives
  // Failed 3, the group around it Failed 4, and the whole text Failed 4 once more.
  const Case cases[] = {
      {"", {}},
      {"5001 ^ !", {"Failed 1: 5001 ^ !"}},
      {"5001 ^ 5002 | 5003", {"Failed 2: 5001 ^ 5002 | 5003"}},
      {"5001 ^ ()", {"Failed 2: 5001 ^ ()"}},  // the empty group is the plain operator
      {"(5001 FOO)", {"Failed 3: FOO", "Failed 4: 5001 FOO"}},
      {"5001 ^ (5002 | BAR)",
       {"Failed 3: BAR", "Failed 4: 5002 | BAR", "Failed 4: 5001 ^ (5002 | BAR)"}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that the exact comparison below sees the lines of one text
    // alone.
    LogCapture log;
    EXPECT_EQ(MakeClause(c.text), nullptr) << c.text;
    EXPECT_EQ(log.Messages(), c.lines) << c.text;
  }
}

TEST(Clause, EvaluatesAgainstTheShownSet) {
  struct Case {
    std::string text;
    std::vector<int64_t> shown;
    bool holds;
  };
  // The shown list counts as a set: {5002, 5001, 5001} satisfies "5001 ^ 5002" in spite of its
  // order and the repeated key.
  const Case cases[] = {
      {"5001", {5001}, true},
      {"5001", {}, false},
      {"5001 ^ 5002", {5002, 5001, 5001}, true},
      {"5001 ^ 5002", {5001}, false},
      {"5001 | (5002 ^ 5003)", {5002, 5003}, true},
      {"5001 | (5002 ^ 5003)", {5003}, false},
      {"! (5001 | 5002)", {}, true},
      {"! (5001 | 5002)", {5002}, false},
      {"! 5001 ^ 5002", {5002}, true},
      {"! 5001 ^ 5002", {5001, 5002}, false},
      {"-12", {-12}, true},
      {"-12", {4294967284}, false},  // the 32-bit pattern of -12, not widened with its sign
  };
  for (const Case& c : cases) {
    const std::shared_ptr<Clause> clause = MakeClause(c.text);
    // Must stop the test here, since a null clause would be dereferenced on the next line.
    ASSERT_NE(clause, nullptr) << c.text;
    EXPECT_EQ(clause->Evaluate(c.shown), c.holds) << c.text;
  }
}

TEST(Clause, ANoneOrNotClauseOfSeveralItemsNeverHoldsAndSaysSo) {
  Clause none;
  // Set by hand because this clause does not come from MakeClause. Type keeps its default, which
  // Evaluate reports as ectNone.
  none.Valid = true;
  none.Terms = {5001, 5002};
  // Copied after the flag and both terms are set, so the two clauses differ in their type alone.
  Clause negation = none;
  negation.Type = ectNot;
  LogCapture log;
  // Both terms are shown, so reading the list as "all" or as "any" would give true.
  EXPECT_FALSE(none.Evaluate({5001, 5002}));
  // Nothing is shown, so negating either reading would give true; false can only come from
  // refusing two items.
  EXPECT_FALSE(negation.Evaluate({}));
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"We should never see this ectNone error",
                                                      "We should never see ectNot error"}));
}

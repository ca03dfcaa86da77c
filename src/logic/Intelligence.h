// logic/Intelligence.h
// The logic engine: every statement of the atlas's logic table, and which of them hold for the
// structures shown. One program-wide engine (Instance); tests may build engines of their own.
// The loader thread fills the engine (ParseLogicRecord, then Resolve) before the table is
// published (LogicTable.h); afterwards any thread may evaluate it, and nothing changes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logic/Logic.h"

class Intelligence {
 public:
  std::vector<std::shared_ptr<Logic>> Statements;             // every valid statement, file order
  std::map<int64_t, std::shared_ptr<Logic>> StatementsByKey;  // a repeated key: the later one

  // The one program-wide engine, created on the first call (also when threads race for it).
  static std::shared_ptr<Intelligence> Instance();
  // Links definitions into both sides of every statement, in order.
  void ResolveAll();
};

// Normalises one record's text, builds its statement and files it; false when the record is
// dropped (unbalanced parentheses, or no valid statement).
bool ParseLogicRecord(Intelligence& engine, int64_t key, std::string text);

// One statement that holds. At most one of LeftHolds and RightHolds is set.
struct LogicResult {
  ClauseType Type = ectNone;
  bool LeftHolds = false;
  bool RightHolds = false;  // only for EQUALS, when the left side does not hold
  std::shared_ptr<Logic> Statement;
};

// Fills result and tells whether the statement holds for the shown structures: an IMPLIES when its
// left side holds, an EQUALS when either side does; a definition never.
bool EvaluateStatement(const std::shared_ptr<Logic>& statement, const std::vector<int64_t>& shown,
                       LogicResult& result);
// Every statement that holds, in the order of Statements.
std::vector<LogicResult> FindHoldingStatements(const Intelligence& engine,
                                               const std::vector<int64_t>& shown);

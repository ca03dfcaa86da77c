/*
 * Collects the parsed statements in an engine, links their definitions and finds those that hold.
 * ResolveAll has to follow the last ParseLogicRecord, since a statement may name a definition that
 * comes later in the file.
 */
#include "logic/Intelligence.h"

#include "core/LazyLock.h"

std::shared_ptr<Intelligence> Intelligence::Instance() {
  static LazyLock creation;  // constant-initialised; never destroyed (detached threads use it)
  static std::shared_ptr<Intelligence> instance;
  ScopedLock hold(creation);
  if (!instance) instance = std::make_shared<Intelligence>();
  return instance;
}

void Intelligence::ResolveAll() {
  for (const std::shared_ptr<Logic>& statement : Statements) {
    // Left is set in every statement that ParseLogicRecord files; Right is missing in a
    // definition.
    statement->Left->Resolve(*this, 1);
    if (statement->Right) statement->Right->Resolve(*this, 1);
  }
}

bool ParseLogicRecord(Intelligence& engine, int64_t key, std::string text) {
  if (!NormalizeLogicText(text)) return false;
  std::shared_ptr<Logic> statement = MakeLogic(key, text);
  if (!statement) return false;
  engine.Statements.push_back(statement);
  // A repeated key replaces the entry here only; the earlier statement stays in Statements and is
  // still evaluated.
  engine.StatementsByKey[key] = statement;
  return true;
}

bool EvaluateStatement(const std::shared_ptr<Logic>& statement, const std::vector<int64_t>& shown,
                       LogicResult& result) {
  result = {statement->Type, false, false, statement};
  if (statement->Type != ectImplies && statement->Type != ectEquals) return false;
  result.LeftHolds = statement->Left->Evaluate(shown);
  // The right side is not looked at once the left holds, so an EQUALS with both sides holding
  // reports the left alone.
  if (result.LeftHolds) return true;
  if (statement->Type == ectEquals) result.RightHolds = statement->Right->Evaluate(shown);
  return result.RightHolds;
}

std::vector<LogicResult> FindHoldingStatements(const Intelligence& engine,
                                               const std::vector<int64_t>& shown) {
  std::vector<LogicResult> holding;
  for (const std::shared_ptr<Logic>& statement : engine.Statements) {
    LogicResult result;
    if (EvaluateStatement(statement, shown, result)) holding.push_back(result);
  }
  return holding;
}

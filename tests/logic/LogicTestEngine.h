// logic/LogicTestEngine.h
// Test helpers for the logic engine: an engine of its own built from record texts (parsed and
// resolved as the loader does), a clause tree written as one short text, and the statements that
// hold written as "key:L" (left side held) or "key:R" (right side held).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logic/Intelligence.h"

using LogicRecordTexts = std::vector<std::pair<int64_t, std::string>>;

inline Intelligence EngineOf(const LogicRecordTexts& records) {
  Intelligence engine;
  for (const auto& [key, text] : records) ParseLogicRecord(engine, key, text);
  engine.ResolveAll();
  return engine;
}

// "All(5002 Not(5001))": the type, then the terms, then the sub-clauses; "-" for no clause.
inline std::string ClauseText(const std::shared_ptr<Clause>& clause) {
  if (!clause) return "-";
  static const char* const kNames[] = {"None", "All", "Any", "Not", "Implies", "Equals"};
  std::string text = std::string(kNames[clause->Type]) + "(";
  std::string separator;
  for (int64_t term : clause->Terms) text += separator + std::to_string(term), separator = " ";
  for (const auto& sub : clause->Clauses) text += separator + ClauseText(sub), separator = " ";
  return text + ")";
}

inline std::vector<std::string> HoldingText(const Intelligence& engine,
                                            const std::vector<int64_t>& shown) {
  std::vector<std::string> holding;
  for (const LogicResult& result : FindHoldingStatements(engine, shown))
    holding.push_back(std::to_string(result.Statement->Key) + (result.LeftHolds ? ":L" : "") +
                      (result.RightHolds ? ":R" : ""));
  return holding;
}

// logic/Clause.h
// One clause of a logic statement: structure UIDs (and, until resolved, keys of definitions) and
// sub-clauses combined by one operator. Clauses are shared: a definition's clause becomes a
// sub-clause of every clause that names its key. Built and resolved on the loader thread; read
// only (evaluated) afterwards, by any thread that has seen the table published.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/LogicText.h"

class Intelligence;

class Clause : public std::enable_shared_from_this<Clause> {
 public:
  bool Valid = false;  // built without error, with at least one term or sub-clause
  std::vector<int64_t> Terms;
  std::vector<std::shared_ptr<Clause>> Clauses;  // in text order
  ClauseType Type = ectNone;

  // Links the definitions of the engine into this tree: a term that is the key of a definition
  // becomes that definition's clause (the very object). depth is 1 for a statement's side. A
  // definition whose clause already reaches this clause stays a plain term (and is logged), so a
  // definition that refers to itself never makes the tree a cycle.
  void Resolve(const Intelligence& engine, int32_t depth);
  // Whether the clause holds for the shown structures (order and duplicates play no part).
  bool Evaluate(const std::vector<int64_t>& shown) const;
  // Merges sub-clauses of the same all/any type into this one.
  void Flatten();

 private:
  // Whether other is this clause or lies below it.
  bool Reaches(const Clause* other) const;
};

// The clause of the text, or none when it is not valid; failures log "Failed 1: " .. "Failed 4: "
// with the text (outer parentheses stripped).
std::shared_ptr<Clause> MakeClause(const std::string& text);

// logic/Logic.h
// One logic statement of the atlas: left IMPLIES right, left EQUALS right, or a definition that
// names one clause under the record's key. Built on the loader thread, read only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "logic/Clause.h"

class Logic : public std::enable_shared_from_this<Logic> {
 public:
  int64_t Key = 0;
  std::shared_ptr<Clause> Left;   // the left side, or a definition's whole clause
  std::shared_ptr<Clause> Right;  // the right side; none for a definition
  ClauseType Type = ectNone;      // ectNone (definition), ectImplies or ectEquals

  bool IsValid() const { return Left != nullptr; }
};

// The statement of a normalised text (NormalizeLogicText), or none when it is not valid: a text
// without "=" is a definition; else it must read "(left) op (right)" with no "=" inside either side
// and both sides valid clauses.
std::shared_ptr<Logic> MakeLogic(int64_t key, const std::string& text);

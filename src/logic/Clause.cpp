/*
 * Builds a tree of clauses from logic text, links definitions into it and evaluates it against the
 * shown structure UIDs. MakeClause splits the text into tokens and calls itself for those that are
 * neither numbers nor operators. Resolve later replaces terms that are keys of definitions with
 * the definitions' own clauses, so trees share nodes and a change to one clause shows in every
 * tree that holds it. Evaluate changes nothing, but resolving must be finished before other
 * threads call it.
 */
#include "logic/Clause.h"

#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "logic/Intelligence.h"

namespace {
// Deeper nesting of definitions than this is cut off: the table is data, and the recursion
// must not run the stack out.
constexpr int32_t kMaxResolveDepth = 256;

bool Contains(const std::vector<int64_t>& shown, int64_t uid) {
  return std::find(shown.begin(), shown.end(), uid) != shown.end();
}

// A signed decimal number at the start of the token (leading white space skipped, whatever
// follows the digits ignored), as the table's tokens have always been read.
bool ReadNumber(const std::string& token, int64_t& number) {
  const char* start = token.c_str();
  char* end = nullptr;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start) return false;
  number = static_cast<int64_t>(value);
  return true;
}

// Negation binds to the one token after it. A group keeps its parentheses so that the
// negation covers the whole group, not only its first item.
bool JoinNegations(const std::vector<LogicToken>& tokens, const std::string& text,
                   std::vector<std::string>& joined) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // In a text of one or two tokens "!" stays a token of its own and becomes the clause's
    // operator. In a longer text it is joined: "! 5 ^ 6" gives "! 5", "^" and "6", and "! 5" then
    // comes back through MakeClause as a text of two tokens.
    if (tokens[i].text != "!" || tokens.size() <= 2) {
      joined.push_back(tokens[i].text);
      continue;
    }
    if (i + 1 == tokens.size()) {
      Log("Failed 1: " + text);
      return false;
    }
    const LogicToken& next = tokens[++i];
    joined.push_back("! " + (next.group ? "(" + next.text + ")" : next.text));
  }
  return true;
}
}  // namespace

std::shared_ptr<Clause> MakeClause(const std::string& source) {
  if (source.empty()) return nullptr;
  auto clause = std::make_shared<Clause>();
  const std::string text = StripOuterParentheses(source);
  const auto fail = [&](const char* message) {
    Log(message + text);
    return nullptr;
  };
  std::vector<std::string> tokens;
  if (!JoinNegations(TokenizeLogicText(text), text, tokens)) return nullptr;
  for (const std::string& raw : tokens) {
    const std::string token = StripOuterParentheses(raw);
    int64_t number = 0;
    const auto op = LogicOperators().find(token);
    // ReadNumber ignores what follows the digits, so without the test for a blank "5 ^ 6" would be
    // taken for the number 5.
    if (token.find(' ') == std::string::npos && ReadNumber(token, number)) {
      clause->Terms.push_back(number);
    } else if (op != LogicOperators().end()) {
      // One clause has one operator: "1 ^ 2 | 3" fails, while "1 ^ (2 | 3)" makes the group a
      // sub-clause with its own.
      if (clause->Type == ectNone)
        clause->Type = op->second;
      else if (clause->Type != op->second)
        return fail("Failed 2: ");
    } else if (token == text) {
      // Going on with a token equal to the whole text, such as a lone word, would call MakeClause
      // with the same text without end.
      return fail("Failed 3: ");
    } else if (std::shared_ptr<Clause> sub = MakeClause(token)) {
      clause->Clauses.push_back(std::move(sub));
    } else {
      return fail("Failed 4: ");
    }
  }
  clause->Flatten();
  // A blank text or a lone operator leaves no items and so gives no clause.
  clause->Valid = !clause->Terms.empty() || !clause->Clauses.empty();
  return clause->Valid ? clause : nullptr;
}

void Clause::Flatten() {
  if (Type != ectAll && Type != ectAny) return;
  // After a merge i stays, because the next sub-clause has moved into its place; sub-clauses
  // appended by the merge are reached by the same loop. "(1 ^ 2) ^ 3" ends as the terms 3, 1, 2.
  for (std::size_t i = 0; i < Clauses.size();) {
    // A copy of the pointer, so that the sub-clause outlives its removal from Clauses while its
    // items are merged.
    const std::shared_ptr<Clause> sub = Clauses[i];
    if (sub->Type != Type) {
      ++i;
      continue;
    }
    Terms.insert(Terms.end(), sub->Terms.begin(), sub->Terms.end());
    Clauses.insert(Clauses.end(), sub->Clauses.begin(), sub->Clauses.end());
    Clauses.erase(Clauses.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Searches depth first without marking visited clauses, so it relies on the tree having no cycle.
bool Clause::Reaches(const Clause* other) const {
  if (this == other) return true;
  return std::any_of(Clauses.begin(), Clauses.end(),
                     [other](const std::shared_ptr<Clause>& sub) { return sub->Reaches(other); });
}

void Clause::Resolve(const Intelligence& engine, int32_t depth) {
  if (depth > kMaxResolveDepth) {
    Log("Logic definitions nested deeper than " + std::to_string(kMaxResolveDepth) + " levels");
    return;
  }
  for (std::size_t i = 0; i < Terms.size();) {
    const auto found = engine.StatementsByKey.find(Terms[i]);
    const bool definition = found != engine.StatementsByKey.end() &&
                            found->second->Type == ectNone && found->second->Left != nullptr;
    if (!definition) {
      ++i;
      continue;
    }
    // Linking a definition that leads back here would close a loop, and Evaluate would never
    // return. If 7 is defined as "7 ^ 8", its clause meets itself and the 7 stays a term.
    if (found->second->Left->Reaches(this)) {
      Log("Logic definition " + std::to_string(Terms[i]) + " refers to itself; kept as a term");
      ++i;
      continue;
    }
    Clauses.push_back(found->second->Left);
    Terms.erase(Terms.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (Clauses.empty()) return;
  for (std::size_t i = 0; i < Clauses.size(); ++i) Clauses[i]->Resolve(engine, depth + 1);
  Flatten();
  // A lone sub-clause is folded into this one: "7", with 7 defined as "1 ^ 2", becomes an all
  // clause of 1 and 2. Under a not, the fold would lose the negation.
  if (Terms.empty() && Clauses.size() == 1 && Type != ectNot) {
    const std::shared_ptr<Clause> only = Clauses.front();  // alive until copied
    Type = only->Type;
    Terms = only->Terms;
    Clauses = only->Clauses;
  }
}

bool Clause::Evaluate(const std::vector<int64_t>& shown) const {
  if (!Valid) return false;
  switch (Type) {
    case ectNone:
    case ectNot: {
      bool inner = false;
      // Neither type can combine several items. "1 2" parses without an operator, but is logged
      // here and gives false, which is not inverted even under a not.
      if (Terms.size() == 1 && Clauses.empty()) {
        inner = Contains(shown, Terms.front());
      } else if (Terms.empty() && Clauses.size() == 1) {
        inner = Clauses.front()->Evaluate(shown);
      } else {
        Log(Type == ectNone ? "We should never see this ectNone error"
                            : "We should never see ectNot error");
        return false;
      }
      return Type == ectNone ? inner : !inner;
    }
    case ectAll: {
      bool all = true;  // every item is evaluated: each may log its own fault
      // The test stands left of && so that it still runs once all is false.
      for (int64_t term : Terms) all = Contains(shown, term) && all;
      for (const auto& sub : Clauses) all = sub->Evaluate(shown) && all;
      return all;
    }
    case ectAny:
      return std::any_of(Terms.begin(), Terms.end(),
                         [&](int64_t term) { return Contains(shown, term); }) ||
             std::any_of(Clauses.begin(), Clauses.end(),
                         [&](const auto& sub) { return sub->Evaluate(shown); });
    default: return false;
  }
}

/*
 * Brings a record's text into normal form and cuts it into tokens for clause building.
 * NormalizeLogicText runs first, and its blanks around operators are what let the tokenizer, which
 * ends words at white space or "(", see each operator as a word. A group comes out as one token,
 * whose inside is tokenized again by the clause built from it.
 */
#include "logic/LogicText.h"

#include <cctype>

#include "core/StringHelpers.h"

namespace {
// The operators in the order in which blanks are put around them and statements are split.
constexpr const char* kSpacedOperators[] = {"^", "|", "!", "=>", "=="};

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// "(" + before + ") " + op + " (" + after + ")" at the first occurrence of op.
std::string SplitAt(const std::string& text, const std::string& op) {
  const std::string::size_type at = text.find(op);
  if (at == std::string::npos) return text;
  return "(" + text.substr(0, at) + ") " + op + " (" + text.substr(at + op.size()) + ")";
}
}  // namespace

const std::map<std::string, ClauseType>& LogicOperators() {
  static const std::map<std::string, ClauseType> operators = {
      {"", ectNone}, {"^", ectAll},      {"|", ectAny},
      {"!", ectNot}, {"=>", ectImplies}, {"==", ectEquals}};
  return operators;
}

bool NormalizeLogicText(std::string& text) {
  // Compares the counts only, not the order, so ")(" passes.
  if (CountOccurrences(text, "(") != CountOccurrences(text, ")")) return false;
  std::string result = RemoveAll(RemoveAll(text, "\r"), "\n");
  for (const auto& [keyword, op] : {std::pair<const char*, const char*>{"AND", "^"},
                                    {"OR", "|"},
                                    {"NOT", "!"},
                                    {"IMPLIES", "=>"},
                                    {"EQUALS", "=="}})
    result = ReplaceAll(result, keyword, op);
  // "1 AND 2 IMPLIES 3", by now "1 ^ 2 => 3", leaves the steps below as "(1 ^ 2) => (3)".
  for (const char* op : kSpacedOperators)
    result = ReplaceAll(result, op, std::string(" ") + op + " ");
  result = SplitAt(SplitAt(result, "=="), "=>");
  // The second pass brings runs of three or four blanks down to one.
  for (int pass = 0; pass < 2; ++pass) result = ReplaceAll(result, "  ", " ");
  result = ReplaceAll(ReplaceAll(result, " )", ")"), "( ", "(");
  // Upper case comes last, so a lower-case "and" has not been taken for an operator.
  text = ToUpper(result);
  return true;
}

bool NextLogicToken(const std::string& text, std::string::size_type& position, LogicToken& token) {
  while (position < text.size() && IsBlank(text[position])) ++position;
  if (position >= text.size()) return false;
  if (text[position] != '(') {
    const std::string::size_type start = position;
    while (position < text.size() && !IsBlank(text[position]) && text[position] != '(') ++position;
    token = {text.substr(start, position - start), false};
    return true;
  }
  // Counts the groups opened inside this one: "(1 (2)) 3" gives the token "1 (2)" and leaves
  // position just after the outer ")".
  int32_t depth = 0;
  for (std::string::size_type at = position + 1; at < text.size(); ++at) {
    if (text[at] == '(') {
      ++depth;
    } else if (text[at] == ')') {
      if (depth == 0) {
        token = {text.substr(position + 1, at - position - 1), true};
        position = at + 1;
        return true;
      }
      --depth;
    }
  }
  // position stays at the unclosed "(", and TokenizeLogicText ends with the tokens found before
  // it.
  return false;
}

std::vector<LogicToken> TokenizeLogicText(const std::string& text) {
  std::vector<LogicToken> tokens;
  std::string::size_type position = 0;
  for (LogicToken token; NextLogicToken(text, position, token);) tokens.push_back(token);
  return tokens;
}

std::string StripOuterParentheses(const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  int32_t depth = 0;
  for (std::string::size_type at = 0; at < text.size(); ++at) {
    if (text[at] == '(') ++depth;
    if (text[at] == ')') --depth;
    // The first "(" is closed where depth first returns to 0. In "(1) ^ (2)" that is before the
    // end, so the text stays whole; "(1 ^ 2)" becomes "1 ^ 2".
    if (depth == 0) return at + 1 == text.size() ? text.substr(1, text.size() - 2) : text;
  }
  return text;
}

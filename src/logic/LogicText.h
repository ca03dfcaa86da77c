// logic/LogicText.h
// The text side of logic statements: the operator table, the normal form of a record's text, the
// tokenizer and the outer-parenthesis strip that clause building uses. Stateless except the
// operator table, which the loader thread fills on first use and only reads afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// How the items of a clause combine; the same values type statements (ectNone: a definition).
enum ClauseType : int32_t {
  ectNone = 0,     // ""
  ectAll = 1,      // "^"
  ectAny = 2,      // "|"
  ectNot = 3,      // "!"
  ectImplies = 4,  // "=>"
  ectEquals = 5,   // "=="
};

// Operator text to type, six entries (the empty text is ectNone). Loader thread only.
const std::map<std::string, ClauseType>& LogicOperators();

// A record's text in the form clause building reads: line breaks removed, keywords (upper case
// only) turned into operators, blanks around operators, the statement split into "(left) op
// (right)" at its first "==" or "=>", doubled blanks and blanks inside parentheses removed,
// upper case. False (and the text left as it was) when "(" and ")" do not balance in count.
bool NormalizeLogicText(std::string& text);

// One token: a word (up to white space or "(") or the inside of a parenthesised group.
struct LogicToken {
  std::string text;
  bool group = false;  // the token was a "(...)" group; text is its inside
};
// The next token from position on; false at the end or at a "(" that is never closed.
bool NextLogicToken(const std::string& text, std::string::size_type& position, LogicToken& token);
// Every token from the start, stopping where NextLogicToken reports none.
std::vector<LogicToken> TokenizeLogicText(const std::string& text);

// The text without one pair of parentheses when its first "(" is closed by its last character.
std::string StripOuterParentheses(const std::string& text);

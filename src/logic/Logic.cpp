/*
 * Turns one normalised text into a statement, handing each side, or a definition's whole text, to
 * MakeClause.
 */
#include "logic/Logic.h"

#include <vector>

std::shared_ptr<Logic> MakeLogic(int64_t key, const std::string& text) {
  auto logic = std::make_shared<Logic>();
  logic->Key = key;
  if (text.find('=') == std::string::npos) {
    logic->Left = MakeClause(text);
  } else {
    const std::vector<LogicToken> tokens = TokenizeLogicText(text);
    // "(1 ^ 2) => (3)" gives the three tokens "1 ^ 2", "=>" and "3"; with another count Left stays
    // empty and the statement is dropped.
    const auto op =
        tokens.size() == 3 ? LogicOperators().find(tokens[1].text) : LogicOperators().end();
    const bool sides_plain = tokens.size() == 3 && tokens[0].text.find('=') == std::string::npos &&
                             tokens[2].text.find('=') == std::string::npos;
    if (op != LogicOperators().end() && sides_plain) {
      logic->Type = op->second;
      logic->Left = MakeClause(tokens[0].text);
      logic->Right = MakeClause(tokens[2].text);
      // IsValid looks at Left only, so a failed right side must clear the left too.
      if (!logic->Left || !logic->Right) {
        logic->Left.reset();
        logic->Right.reset();
        logic->Type = ectNone;
      }
    }
  }
  return logic->IsValid() ? logic : nullptr;
}

/*
 * Holds the registered options and the result of the latest parse. AddGroup and AddOption fill the
 * groups, Parse matches words against them and appends to the recognised list, and FindOption and
 * GetValue search that list. Registration therefore has to come before Parse, and Parse before the
 * queries. The usage text depends on the registered options alone and can be built without
 * parsing.
 */
#include "viewer/shell/CommandLineParser.h"

#include "core/SettingsTable.h"

namespace {
// Words beginning with "-" or "+" are options, unless they are numbers ("-5") or the word is "-".
bool LooksLikeOption(const std::string& word) {
  // The number itself is discarded; only whether the word parses as one matters. An empty argument
  // fails the size test and so counts as a parameter.
  int64_t ignored = 0;
  return word.size() > 1 && (word[0] == '-' || word[0] == '+') && !ParseWholeNumber(word, &ignored);
}

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
}  // namespace

CommandLineParser::CommandLineParser(int long_column, int short_column)
    : long_column_(long_column), short_column_(short_column) {}

void CommandLineParser::AddGroup(const std::string& name) { groups_.push_back({name, {}}); }

void CommandLineParser::AddOption(const std::string& long_form, const std::string& short_form, int value_count,
                                  const std::string& value_description, const std::string& description) {
  // An option added before any group gets an unnamed one, because back() needs a non-empty vector.
  if (groups_.empty()) AddGroup("");
  groups_.back().options.push_back({long_form, short_form, value_count, value_description, description});
}

// The first match in order of registration wins, and case counts: "-w" and "-W" are different
// options. The pointer leads into the groups, so adding an option or group may invalidate it.
const CommandLineParser::Option* CommandLineParser::Lookup(const std::string& word) const {
  for (const Group& group : groups_)
    for (const Option& option : group.options)
      if (word == option.long_form || (!option.short_form.empty() && word == option.short_form)) return &option;
  return nullptr;
}

CommandLineParser::Status CommandLineParser::Parse(const std::vector<std::string>& arguments) {
  recognised_.clear();
  stopped_at_.clear();
  std::string first_parameter;
  int parameters = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (!LooksLikeOption(word)) {
      // A surplus parameter does not end the parse, so options after it are still recognised and a
      // later error outranks it: "foo --bogus" reports "--bogus", while "foo --debug" recognises
      // the option and reports "foo".
      if (parameters++ == 0) first_parameter = word;
      continue;
    }
    const Option* option = Lookup(word);
    if (option == nullptr) {
      stopped_at_ = word;
      return Status::kUnknownOption;
    }
    // The long form is stored whichever form was typed, which lets the queries work by long form
    // alone.
    Occurrence occurrence{option->long_form, ""};
    if (option->value_count > 0) {
      if (i + 1 >= arguments.size()) {
        stopped_at_ = word;
        return Status::kMissingValue;
      }
      // The next word is taken whatever it looks like, even another option, and the increment
      // keeps the loop from reading it again.
      occurrence.value = arguments[++i];
    }
    recognised_.push_back(occurrence);
  }
  if (parameters == 0) return Status::kNormal;
  stopped_at_ = first_parameter;
  return Status::kTooManyParameters;
}

bool CommandLineParser::FindOption(const std::string& long_form) const {
  for (const Occurrence& occurrence : recognised_)
    if (occurrence.long_form == long_form) return true;
  return false;
}

bool CommandLineParser::GetValue(const std::string& long_form, std::string* value) const {
  // Searched from the back so that the last occurrence wins: "-W 800 -W 900" yields "900".
  for (auto it = recognised_.rbegin(); it != recognised_.rend(); ++it) {
    if (it->long_form != long_form) continue;
    *value = it->value;
    return true;
  }
  return false;
}

std::string CommandLineParser::SyntaxText() const { return "[options]"; }

std::string CommandLineParser::ParameterText() const { return ""; }

std::string CommandLineParser::OptionText() const {
  const std::size_t short_width = static_cast<std::size_t>(short_column_);
  const std::size_t long_width = static_cast<std::size_t>(long_column_);
  // With columns 25 and 5 this is 2 + 5 + 1 + 25 + 1 = 34.
  const std::size_t description_column = 2 + short_width + 1 + long_width + 1;
  std::string text;
  for (const Group& group : groups_) {
    if (!text.empty()) text += "\n";
    text += group.name + ":\n";
    for (const Option& option : group.options) {
      std::string forms = option.long_form;
      if (!option.value_description.empty()) forms += "  " + option.value_description;
      std::string line = "  " + PadTo(option.short_form, short_width) + " " + forms;
      if (!option.description.empty()) {
        // Forms wider than their column push the description onto its own line, indented to the
        // same column. Forms of exactly 25 characters still fit, with one blank left before the
        // description.
        if (forms.size() > long_width) line += "\n" + std::string(description_column, ' ');
        else line = PadTo(line, description_column);
        line += option.description;
      }
      text += line + "\n";
    }
  }
  return text;
}

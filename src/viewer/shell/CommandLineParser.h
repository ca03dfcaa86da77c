// viewer/shell/CommandLineParser.h
// A small command-line parser in the manner of the DICOM toolkit's: options in named groups, each
// with a long form, an optional short form and at most one value; no parameters. Parsing runs left
// to right and stops at the first unknown option or missing value, so the options before it count
// as recognised; a word that is no option counts as a surplus parameter. Each argument is one word
// as given, blanks and all. Values are read on demand. Also builds the usage text. Used once by
// start-up; main thread.
#pragma once

#include <string>
#include <vector>

class CommandLineParser {
 public:
  enum class Status { kNormal, kUnknownOption, kMissingValue, kTooManyParameters };

  // Columns of the option text: long_column is the width of the long-form field (with its value
  // description), short_column that of the short-form field.
  CommandLineParser(int long_column, int short_column);

  void AddGroup(const std::string& name);
  // An option of the last group. value_count is 0 or 1; texts may be empty.
  void AddOption(const std::string& long_form, const std::string& short_form, int value_count,
                 const std::string& value_description, const std::string& description);

  Status Parse(const std::vector<std::string>& arguments);
  // The word at which the last Parse stopped (the unknown option, the option without its value,
  // or the first surplus parameter); "" after a clean parse.
  const std::string& StoppedAt() const { return stopped_at_; }

  // True when the option (by its long form) was recognised by the last Parse.
  bool FindOption(const std::string& long_form) const;
  // The value of the option's last occurrence; false when the option was not recognised.
  bool GetValue(const std::string& long_form, std::string* value) const;

  std::string SyntaxText() const;     // "[options]"
  std::string ParameterText() const;  // "" (no parameters are registered)
  std::string OptionText() const;     // every group with its options

 private:
  struct Option {
    std::string long_form, short_form;
    int value_count;
    std::string value_description, description;
  };
  struct Group {
    std::string name;
    std::vector<Option> options;
  };
  struct Occurrence {
    std::string long_form;
    std::string value;
  };

  const Option* Lookup(const std::string& word) const;

  int long_column_;
  int short_column_;
  std::vector<Group> groups_;
  std::vector<Occurrence> recognised_;
  std::string stopped_at_;
};

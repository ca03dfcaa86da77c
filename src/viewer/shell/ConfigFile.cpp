/*
 * Moves the window size between config.cfg and the window state. Reading goes from whole text to
 * words to two checked numbers, and a width of 0 stands for "no usable size" at each step, which
 * works only as long as the Width setting refuses 0. Writing applies the same two settings first,
 * so both directions agree on what is usable.
 */
#include "viewer/shell/ConfigFile.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "core/ProgramSettings.h"
#include "core/StringHelpers.h"
#include "gui/ToolkitContext.h"

namespace {
// Binary mode leaves carriage returns in the text; the word reader treats them as white space, so
// files with either kind of line ending parse alike. An empty file gives true and "".
bool ReadWholeText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

// Cuts the text into white-space separated words, remembering the line each one is on.
class WordReader {
 public:
  explicit WordReader(const std::string& text) : text_(text) {}

  // The next word, "" at the end of the text; line() is then the line it is on (the last line at
  // the end).
  std::string Next() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
      // Only line breaks in front of a word are counted here, so line() stays on that word's line
      // until the next call.
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    return text_.substr(start, at_ - start);
  }
  int line() const { return line_; }

 private:
  // A reference, not a copy: the text must outlive the reader.
  const std::string& text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

ConfigSize ReadUsableSize(const std::string& path) {
  std::string text;
  if (!ReadWholeText(path, &text) || text.empty()) return {};  // missing or empty: nothing to say
  std::string problem;
  const ConfigSize size = ParseConfigText(text, &problem);
  if (size.width == 0) LOG_FAILURE("ReadConfigFile", path + " " + problem);
  return size;
}
}  // namespace

ConfigSize ParseConfigText(const std::string& text, std::string* problem) {
  WordReader words(text);
  int64_t sides[2] = {0, 0};
  const SettingRow* rows[2] = {&settings::kWidth, &settings::kHeight};
  for (int i = 0; i < 2; ++i) {
    const SettingValue side = CheckSetting(*rows[i], words.Next());
    if (!side.accepted) {
      *problem = "line " + std::to_string(words.line()) + ": " + side.refusal;
      return {};
    }
    sides[i] = side.integer;
  }
  return {static_cast<int>(sides[0]), static_cast<int>(sides[1])};
}

ConfigSize ReadConfigSize(const std::string& base_folder) {
  const ConfigSize own = ReadUsableSize(base_folder + "/config.cfg");
  if (own.width != 0) return own;
  const ConfigSize fallback = ReadUsableSize(base_folder + "/Viewer/config.cfg");
  // The write's result is not needed: a failure is logged there, and the size read from the
  // default copy is returned all the same.
  if (fallback.width != 0) WriteConfigFile(base_folder, fallback.width, fallback.height);
  return fallback;
}

void ReadConfigFile(const std::string& base_folder) {
  WindowState& state = Toolkit().Window;
  // Both fields are overwritten whatever the files hold. EvaluateCommandLine sets the same two
  // fields, so whichever of the two runs later decides the size.
  state.Width = 0;
  state.Height = 0;
  const ConfigSize size = ReadConfigSize(base_folder);
  state.Width = size.width;
  state.Height = size.height;
}

bool WriteConfigFile(const std::string& base_folder, int width, int height, std::string* problem) {
  const std::string path = base_folder + "/config.cfg";
  // Both sides are checked before the file is touched, and the first refusal ends the call.
  for (const SettingValue& side :
       {CheckInteger(settings::kWidth, width), CheckInteger(settings::kHeight, height)}) {
    if (side.accepted) continue;
    LOG_FAILURE("WriteConfigFile", "Not writing " + path + ": " + side.refusal);
    if (problem != nullptr) *problem = side.refusal;
    return false;
  }
  const std::string text = FormatString("%d\n%d\n", width, height);
  const std::string reason = ReplaceFileContents(path, text);
  if (!reason.empty()) LOG_FAILURE("WriteConfigFile", "Unable to write " + path + ": " + reason);
  // On success the reason is "", which also clears any text the caller had in the problem string.
  if (problem != nullptr) *problem = reason;
  return reason.empty();
}

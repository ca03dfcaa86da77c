#include "viewer/shell/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/WindowState.h"

namespace {
constexpr long kMinimumSide = 50;
constexpr long kMaximumWidth = 3840;
constexpr long kMaximumHeight = 2400;

bool ReadWholeText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

// The next decimal integer after white space; false when the text holds none there.
bool NextInteger(const char*& cursor, long* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(cursor, &end, 10);
  if (end == cursor || errno == ERANGE) return false;
  cursor = end;
  *value = parsed;
  return true;
}

ConfigSize ReadUsableSize(const std::string& path) {
  std::string text;
  return ReadWholeText(path, &text) ? ParseConfigText(text) : ConfigSize{};
}
}  // namespace

ConfigSize ParseConfigText(const std::string& text) {
  const char* cursor = text.c_str();
  long width = 0;
  long height = 0;
  if (!NextInteger(cursor, &width) || !NextInteger(cursor, &height)) return {};
  if (width < kMinimumSide || width > kMaximumWidth || height < kMinimumSide || height > kMaximumHeight) return {};
  return {static_cast<int>(width), static_cast<int>(height)};
}

ConfigSize ReadConfigSize(const std::string& base_folder) {
  const ConfigSize own = ReadUsableSize(base_folder + "/config.cfg");
  if (own.width != 0) return own;
  const ConfigSize fallback = ReadUsableSize(base_folder + "/Viewer/config.cfg");
  if (fallback.width != 0) WriteConfigFile(base_folder, fallback.width, fallback.height);
  return fallback;
}

void ReadConfigFile(const std::string& base_folder) {
  WindowState& state = TheWindowState();
  state.Width = 0;
  state.Height = 0;
  const ConfigSize size = ReadConfigSize(base_folder);
  state.Width = size.width;
  state.Height = size.height;
}

bool WriteConfigFile(const std::string& base_folder, int width, int height) {
  const std::string path = base_folder + "/config.cfg";
  const std::string text = FormatString("%d\n%d\n", width, height);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) LOG_FAILURE("WriteConfigFile", "Unable to write " + path);
  return written;
}

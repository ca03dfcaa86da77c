#include "core/Log.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "core/LazyLock.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "platform/Calendar.h"
#include "platform/Process.h"

namespace {
LazyLock g_logger_lock;  // guards the registry and every LoggerFile; never destroyed

// Entries are never removed and LoggerFiles never deleted, so handed-out pointers stay valid.
// Deliberately leaked: threads still running at exit may log.
std::map<int32_t, LoggerFile*>& Registry() {
  static auto* registry = new std::map<int32_t, LoggerFile*>;
  return *registry;
}

void ChangeDepth(int32_t delta) {
  ScopedLock guard(g_logger_lock);
  if (LoggerFile* file = CurrentLoggerFile()) {
    file->depth += delta;
    if (file->depth < 0) file->depth = 0;
  }
}
}  // namespace

std::string LogTimeStamp() {
  std::tm fields{};
  platform::LocalFields(Now64(), fields);
  return FormatString("%d%02d%02d %02d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                      fields.tm_hour, fields.tm_min, fields.tm_sec);
}

void OpenThreadLog(const std::string& log_name, const std::string& folder) {
  const std::string path = folder + "Logs/" + log_name + " " + LogTimeStamp() + ".log";
  {
    ScopedLock guard(g_logger_lock);
    const int32_t id = platform::CurrentThreadId();
    if (Registry().find(id) == Registry().end()) Registry()[id] = new LoggerFile{id, 0, path};
  }
  CreateDirectoryPath(path);
}

LoggerFile* CurrentLoggerFile() {
  ScopedLock guard(g_logger_lock);
  auto& registry = Registry();
  if (registry.empty()) return nullptr;
  const auto own = registry.find(platform::CurrentThreadId());
  return own != registry.end() ? own->second : registry.begin()->second;
}

std::string CurrentLogFilePath() {
  ScopedLock guard(g_logger_lock);
  const LoggerFile* file = CurrentLoggerFile();
  return file == nullptr ? "" : file->path;
}

bool IsCurrentLogFile(const std::string& path) {
  ScopedLock guard(g_logger_lock);
  const LoggerFile* file = CurrentLoggerFile();
  return file != nullptr && file->path == path;
}

void WriteLogEntry(const std::string& tag, const std::string& message) {
  if (platform::IsDebuggerAttached()) platform::WriteDebuggerOutput(message + "\n");
  ScopedLock guard(g_logger_lock);
  const LoggerFile* file = CurrentLoggerFile();
  if (file == nullptr) return;
  std::string line = FormatTime("%Y-%m-%d %H:%M:%S", Now64());
  line += " ";
  line += tag;
  line += std::string(static_cast<std::size_t>(2 * file->depth + 1), ' ');
  line += ReplaceAll(message, "\n", " ");
  line += "\n";
  if (std::FILE* out = std::fopen(file->path.c_str(), "a")) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
    std::fclose(out);
  }
}

void Log(const std::string& message) { WriteLogEntry("", message); }
void LogTagged(const std::string& tag, const std::string& message) { WriteLogEntry(tag, message); }
void LogTaggedText(const std::string& tag, const char* message) { WriteLogEntry(tag, MakeString(message)); }

void LogBegin(const std::string& message) {
  ScopedLock guard(g_logger_lock);
  WriteLogEntry("", message);
  ChangeDepth(+1);
}

void LogEnd(const std::string& message) {
  ScopedLock guard(g_logger_lock);
  ChangeDepth(-1);
  WriteLogEntry("", message);
}

void LogFailure(int source_line, const std::string& tag, const std::string& message) {
  Log("* " + IntToString(source_line) + "|" + tag + " " + message);
}

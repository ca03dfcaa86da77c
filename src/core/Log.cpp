#include "core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/LazyLock.h"
#include "core/Paths.h"
#include "core/StringHelpers.h"
#include "platform/AppendWithoutAllocating.h"
#include "platform/Calendar.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {
LazyLock g_logger_lock;  // guards the registry and every LoggerFile; never destroyed

// Entries are never removed and LoggerFiles never deleted, so handed-out pointers stay valid.
// Deliberately leaked: threads still running at exit may log.
std::map<int32_t, LoggerFile*>& Registry() {
  static auto* registry = new std::map<int32_t, LoggerFile*>;
  return *registry;
}

// What a crash handler reads instead of the registry, whose lock a stopped thread may hold: a
// list of (thread id, file name) pushed under the logger lock as files register, never shrunk and
// never freed (like the LoggerFiles whose paths it points into), read without a lock through its
// atomic head. And the local time's offset from UTC, refreshed by every log line and time stamp,
// so that the handler turns the clock into local time by arithmetic, without the C library's
// time-zone lock or files.
struct SignalSafeName {
  int32_t thread_id;
  const char* file_name;  // into a LoggerFile's path, which never changes
  const SignalSafeName* next;
};
std::atomic<const SignalSafeName*> g_signal_safe_names{nullptr};
std::atomic<int64_t> g_local_offset_seconds{0};

void PublishSignalSafeName(const LoggerFile& file) {
  const char* path = file.path.c_str();
  const char* slash = std::strrchr(path, '/');
  const SignalSafeName* head = g_signal_safe_names.load(std::memory_order_relaxed);
  g_signal_safe_names.store(
      new SignalSafeName{file.thread_id, slash != nullptr ? slash + 1 : path, head},
      std::memory_order_release);
}

void RefreshLocalOffset(int64_t now) {
  g_local_offset_seconds.store(platform::LocalOffsetSeconds(now), std::memory_order_relaxed);
}

void PutDigits(char* out, int value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// "YYYYMMDD HHMMSS" with its zero (the year as four digits: years 1000 to 9999).
void FormatTimeStamp(const std::tm& fields, char (&stamp)[16]) {
  PutDigits(stamp, fields.tm_year + 1900, 4);
  PutDigits(stamp + 4, fields.tm_mon + 1, 2);
  PutDigits(stamp + 6, fields.tm_mday, 2);
  stamp[8] = ' ';
  PutDigits(stamp + 9, fields.tm_hour, 2);
  PutDigits(stamp + 11, fields.tm_min, 2);
  PutDigits(stamp + 13, fields.tm_sec, 2);
  stamp[15] = '\0';
}

// Lines whose file could not be opened, by file, oldest first: a file that stays out of reach holds
// up no other. Logger lock held for all of these.
std::map<std::string, std::deque<std::string>>& HeldLines() {
  static auto* held = new std::map<std::string, std::deque<std::string>>;  // left alive for threads logging at exit
  return *held;
}
std::size_t g_held_bytes = 0;
int64_t g_dropped_lines = 0;  // past kMostHeldLogBytes, not said yet

// "YYYY-MM-DD HH:MM:SS " of the time (UTC), as every line begins.
std::string LineStamp(int64_t time) {
  RefreshLocalOffset(time);
  return FormatTime("%Y-%m-%d %H:%M:%S", time) + " ";
}

// Why a log folder could not be made, by folder, as OpenThreadLog found it.
std::map<std::string, std::string>& UnmadeFolders() {
  static auto* unmade = new std::map<std::string, std::string>;  // left alive for threads logging at exit
  return *unmade;
}

// Said on standard error once for each log folder, at the first line that cannot be written there:
// a second account of a shared install, say, would otherwise run without a log and without a word.
void SayUnwritableFolderOnce(const std::string& path, std::string reason) {
  static auto* said = new std::set<std::string>;  // left alive for threads logging at exit
  const std::string folder = DirectoryOf(path);
  if (!said->insert(folder).second) return;
  const auto unmade = UnmadeFolders().find(folder);
  if (unmade != UnmadeFolders().end() && platform::ExaminePath(folder).kind != platform::PathKind::kFolder)
    reason = unmade->second;  // "permission denied" says more than the missing folder's "no such file"
  const std::string shown = folder.empty() || folder[0] == '/' ? folder : platform::CurrentDirectory() + "/" + folder;
  const std::string line = "Tarvello Vexa cannot write its log in " + shown + ": " + reason + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool AppendLines(const std::string& path, const std::deque<std::string>& lines) {
  std::FILE* out = std::fopen(path.c_str(), "a");
  if (out == nullptr) {
    SayUnwritableFolderOnce(path, platform::LastSystemError());
    return false;
  }
  for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
  std::fclose(out);
  return true;
}

// Writes the line into its file after the lines held for that file and the count of lines
// dropped, or holds it too; line "" writes only what is held.
void WriteOrHold(const std::string& path, const std::string& line) {
  std::map<std::string, std::deque<std::string>>& held = HeldLines();
  const auto found = held.find(path);
  std::deque<std::string> lines = found != held.end() ? std::move(found->second) : std::deque<std::string>();
  std::size_t bytes = 0;
  for (const std::string& waiting : lines) bytes += waiting.size();
  if (found != held.end()) held.erase(found);
  const bool say_dropped = g_dropped_lines > 0;
  if (say_dropped)
    lines.push_back(LineStamp(Now64()) + " " + std::to_string(g_dropped_lines) +
                    " log lines were lost: their file could not be opened while more waited\n");
  if (!line.empty()) lines.push_back(line);
  if (lines.empty()) return;
  if (AppendLines(path, lines)) {
    g_held_bytes -= bytes;
    if (say_dropped) g_dropped_lines = 0;
    return;
  }
  if (say_dropped) lines.erase(lines.end() - (line.empty() ? 1 : 2));
  if (!line.empty() && g_held_bytes + line.size() > kMostHeldLogBytes) {
    lines.pop_back();
    ++g_dropped_lines;
  } else if (!line.empty()) {
    g_held_bytes += line.size();
  }
  if (!lines.empty()) held[path] = std::move(lines);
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
  const int64_t now = Now64();
  std::tm fields{};
  platform::LocalFields(now, fields);
  RefreshLocalOffset(now);
  char stamp[16];
  FormatTimeStamp(fields, stamp);
  return stamp;
}

void SignalSafeLogTimeStamp(char (&stamp)[16]) {
  std::tm fields{};
  platform::SignalSafeUtcFields(
      static_cast<int64_t>(std::time(nullptr)) + g_local_offset_seconds.load(), fields);
  FormatTimeStamp(fields, stamp);
}

const char* SignalSafeLogFileName() {
  const int32_t self = platform::CurrentThreadId();
  const SignalSafeName* lowest = nullptr;
  for (const SignalSafeName* name = g_signal_safe_names.load(std::memory_order_acquire);
       name != nullptr; name = name->next) {
    if (name->thread_id == self) return name->file_name;
    if (lowest == nullptr || name->thread_id < lowest->thread_id) lowest = name;
  }
  return lowest != nullptr ? lowest->file_name : "";
}

void OpenThreadLog(const std::string& log_name, const std::string& folder) {
  const std::string path = folder + "Logs/" + log_name + " " + LogTimeStamp() + ".log";
  {
    ScopedLock guard(g_logger_lock);
    const int32_t id = platform::CurrentThreadId();
    if (Registry().find(id) == Registry().end()) {
      auto* file = new LoggerFile{id, 0, path};
      Registry()[id] = file;
      PublishSignalSafeName(*file);
    }
  }
  CreateDirectoryPath(path);
  const std::string logs = DirectoryOf(path);
  const std::string unmade = platform::MakeFolderProblem(logs);  // what the line above met, if anything
  if (!unmade.empty()) {
    ScopedLock guard(g_logger_lock);
    UnmadeFolders()[logs] = unmade;
  }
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

namespace {
// Whether a debugger listens, asked of the system at most once a second: the question reads a
// file, which would cost more than the line itself when a reader logs every rejected record.
bool DebuggerListens() {
  static std::atomic<int64_t> next_check_ms{0};
  static std::atomic<bool> attached{false};
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  int64_t due = next_check_ms.load(std::memory_order_relaxed);
  if (now >= due && next_check_ms.compare_exchange_strong(due, now + 1000, std::memory_order_relaxed))
    attached.store(platform::IsDebuggerAttached(), std::memory_order_relaxed);
  return attached.load(std::memory_order_relaxed);
}
}  // namespace

namespace {
void WriteLogEntryAt(int64_t time, const std::string& tag, const std::string& message) {
  if (DebuggerListens()) platform::WriteDebuggerOutput(message + "\n");
  ScopedLock guard(g_logger_lock);
  const LoggerFile* file = CurrentLoggerFile();
  if (file == nullptr) return;
  std::string line = LineStamp(time);
  line += tag;
  line += std::string(static_cast<std::size_t>(2 * file->depth + 1), ' ');
  line += ReplaceAll(message, "\n", " ");
  line += "\n";
  WriteOrHold(file->path, line);
}
}  // namespace

void WriteLogEntry(const std::string& tag, const std::string& message) { WriteLogEntryAt(Now64(), tag, message); }

void LogAt(int64_t time, const std::string& message) { WriteLogEntryAt(time, "", message); }

void WriteHeldLogLines() {
  ScopedLock guard(g_logger_lock);
  std::vector<std::string> paths;
  for (const auto& held : HeldLines()) paths.push_back(held.first);
  for (const std::string& path : paths) WriteOrHold(path, "");
}

void LogWithoutAllocating(std::initializer_list<std::string_view> pieces) {
  // Creating the lock would allocate; before it exists no thread has opened a log to write into.
  if (!g_logger_lock.IsCreated()) return;
  char line[kMostUnallocatedLineBytes];
  std::size_t size = 0;
  const auto put = [&](std::string_view text) {
    for (const char c : text)
      if (size + 1 < sizeof line) line[size++] = c == '\n' ? ' ' : c;
  };
  std::tm fields{};
  platform::SignalSafeUtcFields(static_cast<int64_t>(std::time(nullptr)), fields);
  char stamp[] = "YYYY-MM-DD HH:MM:SS ";
  PutDigits(stamp, fields.tm_year + 1900, 4);
  PutDigits(stamp + 5, fields.tm_mon + 1, 2);
  PutDigits(stamp + 8, fields.tm_mday, 2);
  PutDigits(stamp + 11, fields.tm_hour, 2);
  PutDigits(stamp + 14, fields.tm_min, 2);
  PutDigits(stamp + 17, fields.tm_sec, 2);
  put(stamp);
  ScopedLock guard(g_logger_lock);
  const LoggerFile* file = CurrentLoggerFile();
  if (file == nullptr) return;
  for (int32_t blank = 0; blank < 2 * file->depth + 1; ++blank) put(" ");
  for (const std::string_view piece : pieces) put(piece);
  line[size++] = '\n';
  if (!platform::AppendWithoutAllocating(file->path.c_str(), line, size)) ++g_dropped_lines;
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

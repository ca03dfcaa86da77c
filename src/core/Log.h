// core/Log.h
// Per-thread log files. Each long-lived thread opens its own file ("View", "WsCT", "Rnnr") in
// <folder>Logs/ named "<log name> YYYYMMDD HHMMSS.log"; a thread without a file writes into the
// file of the lowest registered thread id. A line: UTC time, a blank, the tag, 2 x depth + 1
// blanks, the message with line feeds turned into blanks. Each line opens, appends and closes its
// file under the logger lock, which is always the innermost lock. A line whose file cannot be
// opened (the process out of descriptors, say) is held with its time and written before the next
// line that can be, or by WriteHeldLogLines; past kMostHeldLogBytes the lines held are dropped and
// counted, and the count is written with them. The first line that cannot be written into a log
// folder says so on standard error, with the folder and the reason, once a run. Any thread, any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct LoggerFile {
  int32_t thread_id;
  int32_t depth;     // never below 0
  std::string path;  // relative to the working directory
};

// Registers the calling thread's file and creates its folder; a second call keeps the first file.
void OpenThreadLog(const std::string& log_name, const std::string& folder);

void Log(const std::string& message);
void LogTagged(const std::string& tag, const std::string& message);
void LogTaggedText(const std::string& tag, const char* message);  // nullptr counts as ""
void LogBegin(const std::string& message);  // writes, then indents later lines
void LogEnd(const std::string& message);    // unindents (not below 0), then writes
void WriteLogEntry(const std::string& tag, const std::string& message);
// A line about something that happened at the time (Now64) but is written only now: stamped with
// that time.
void LogAt(int64_t time, const std::string& message);
// Writes the lines held since their file could not be opened, when it can be now.
void WriteHeldLogLines();
constexpr std::size_t kMostHeldLogBytes = 1 << 20;

// For a handler of memory that has run out: the pieces as one line, as Log writes it, made without
// allocating anything: built in a fixed buffer (a longer line is cut at kMostUnallocatedLineBytes)
// and appended with the system's calls alone. A line that cannot be written then counts among the
// lost lines that the next written line reports. Nothing is written before a thread opens its log.
void LogWithoutAllocating(std::initializer_list<std::string_view> pieces);
constexpr std::size_t kMostUnallocatedLineBytes = 512;

// A failure line: "* <source line>|<tag> <message>", written with Log.
void LogFailure(int source_line, const std::string& tag, const std::string& message);
#define LOG_FAILURE(tag, message) LogFailure(__LINE__, (tag), (message))

// The file the calling thread writes into; nullptr while no thread has opened one. Valid for the run.
LoggerFile* CurrentLoggerFile();
std::string CurrentLogFilePath();               // "" when there is none
bool IsCurrentLogFile(const std::string& path);  // byte-for-byte equal to CurrentLogFilePath
// The local date and time as "YYYYMMDD HHMMSS".
std::string LogTimeStamp();

// For a crash handler, which may stop any thread anywhere (also inside the logger lock or the C
// library's time conversion): these take no lock, allocate nothing and make only
// async-signal-safe calls.
// The file name (no folder) of the file CurrentLoggerFile gives the calling thread, or "".
const char* SignalSafeLogFileName();
// LogTimeStamp of the present moment, zero-ended: the clock plus the local time's offset from UTC
// as the last log call or time stamp saw it.
void SignalSafeLogTimeStamp(char (&stamp)[16]);

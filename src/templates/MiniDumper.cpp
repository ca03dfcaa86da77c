#include "templates/MiniDumper.h"

#include <cassert>
#include <cstring>
#include <ctime>

#include "core/Log.h"
#include "platform/Calendar.h"
#include "platform/CrashSignals.h"

MiniDumper* MiniDumper::s_pMiniDumper = nullptr;

namespace {
// Appends text at *at inside [buffer, buffer + size); false once it would not fit with its zero.
bool Append(char* buffer, std::size_t size, std::size_t* at, const char* text) {
  const std::size_t length = std::strlen(text);
  if (*at + length + 1 > size) return false;
  std::memcpy(buffer + *at, text, length);
  *at += length;
  buffer[*at] = '\0';
  return true;
}

void PutDigits(char* out, int value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}
}  // namespace

MiniDumper::MiniDumper(const std::string& executable_folder) {
  assert(!s_pMiniDumper);
  s_pMiniDumper = this;
  std::strncpy(executable_folder_, executable_folder.c_str(), sizeof executable_folder_ - 1);
  if (executable_folder.size() >= sizeof executable_folder_) executable_folder_[0] = '\0';
  platform::InstallCrashHandler(&MiniDumper::TopLevelPath);
}

bool MiniDumper::TopLevelPath(char* buffer, std::size_t size) {
  return s_pMiniDumper != nullptr && s_pMiniDumper->SetDumpFileName(buffer, size);
}

bool MiniDumper::SetDumpFileName(char* buffer, std::size_t size) const {
  if (executable_folder_[0] == '\0') return false;
  // The log file name, without copying: log records are never freed.
  const char* log_name = "";
  if (const LoggerFile* file = CurrentLoggerFile()) {
    const char* path = file->path.c_str();
    const char* slash = std::strrchr(path, '/');
    log_name = slash != nullptr ? slash + 1 : path;
  }
  // The local time as "YYYYMMDD HHMMSS", the form of the log's own time stamp.
  std::tm fields{};
  platform::LocalFields(std::time(nullptr), fields);
  char stamp[16];
  PutDigits(stamp, fields.tm_year + 1900, 4);
  PutDigits(stamp + 4, fields.tm_mon + 1, 2);
  PutDigits(stamp + 6, fields.tm_mday, 2);
  stamp[8] = ' ';
  PutDigits(stamp + 9, fields.tm_hour, 2);
  PutDigits(stamp + 11, fields.tm_min, 2);
  PutDigits(stamp + 13, fields.tm_sec, 2);
  stamp[15] = '\0';

  std::size_t at = 0;
  return Append(buffer, size, &at, executable_folder_) && Append(buffer, size, &at, "Viewer/Logs/") &&
         Append(buffer, size, &at, log_name) && Append(buffer, size, &at, ".") &&
         Append(buffer, size, &at, stamp) && Append(buffer, size, &at, ".dmp");
}

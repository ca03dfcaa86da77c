/*
 * Builds the log folder's path at construction, while allocating is still allowed, and joins it
 * with the log name and time stamp in the caller's buffer when the crash handler asks through
 * TopLevelPath.
 */
#include "templates/MiniDumper.h"

#include <cassert>
#include <cstring>

#include "core/Log.h"
#include "platform/CrashSignals.h"

MiniDumper* MiniDumper::s_pMiniDumper = nullptr;

namespace {
// Appends text at *at inside [buffer, buffer + size); false once it would not fit with its zero.
bool Append(char* buffer, std::size_t size, std::size_t* at, const char* text) {
  const std::size_t length = std::strlen(text);
  // The + 1 is the closing zero: with size 16 and *at 10, five characters just fit and six do not.
  if (*at + length + 1 > size) return false;
  std::memcpy(buffer + *at, text, length);
  *at += length;
  buffer[*at] = '\0';
  return true;
}
}  // namespace

MiniDumper::MiniDumper(const std::string& executable_folder) {
  assert(!s_pMiniDumper);
  s_pMiniDumper = this;
  std::size_t at = 0;
  // A folder that fits only in part is emptied, which SetDumpFileName takes as "no path".
  if (!Append(logs_folder_, sizeof logs_folder_, &at, executable_folder.c_str()) ||
      !Append(logs_folder_, sizeof logs_folder_, &at, "Viewer/Logs/"))
    logs_folder_[0] = '\0';
  // Installed last, because a crash from here on reads s_pMiniDumper and logs_folder_.
  platform::InstallCrashHandler(&MiniDumper::TopLevelPath);
}

bool MiniDumper::TopLevelPath(char* buffer, std::size_t size) {
  return s_pMiniDumper != nullptr && s_pMiniDumper->SetDumpFileName(buffer, size);
}

bool MiniDumper::SetDumpFileName(char* buffer, std::size_t size) const {
  if (logs_folder_[0] == '\0') return false;
  char stamp[16];
  SignalSafeLogTimeStamp(stamp);
  std::size_t at = 0;
  return Append(buffer, size, &at, logs_folder_) &&
         Append(buffer, size, &at, SignalSafeLogFileName()) && Append(buffer, size, &at, ".") &&
         Append(buffer, size, &at, stamp) && Append(buffer, size, &at, ".dmp");
}

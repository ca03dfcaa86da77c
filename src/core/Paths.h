// core/Paths.h
// Paths, folders and time texts. Paths use "/" as separator; CleanPath turns the "\" of Windows
// style paths (data files, peers) into "/". Relative paths are relative to the working directory,
// which start-up sets to the executable's folder. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

// Time: seconds since 1970-01-01 UTC.
int64_t Now64();
// strftime of the time as UTC into at most 63 characters; "" when it does not fit or convert.
std::string FormatTime(const std::string& format, int64_t time);

// Calendar fields as they are, without time-zone conversion.
struct CalendarTime {
  int32_t year, month, day, hour, minute, second;
};
// "YYYYMMDD HHMMSS" of the fields.
std::string SystemTimeText(const CalendarTime& time);
// The file's last-write time (UTC) as SystemTimeText; the path + " does not exist." when it cannot be read.
std::string FileTimeText(const std::string& path);

// True when the path names a regular file that can be opened for reading.
bool FileExists(const std::string& path);
// Creates every missing folder up to the last "/"; what follows it is a file name and is not created.
void CreateDirectoryPath(const std::string& path);
// "//" to "/", "/./" to "/", "\" to "/", each in one left-to-right pass, in that order.
std::string CleanPath(const std::string& path);
// The folder and the name with one "/" between them, whether or not the folder ends with one.
std::string JoinPath(const std::string& folder, const std::string& name);
std::string DirectoryOf(const std::string& path);        // before the last "/", cleaned
std::string LastPathComponent(const std::string& path);  // from the last "/" on, cleaned
std::string FileNameOf(const std::string& path);         // after the last "/"
std::string ExtensionOf(const std::string& path);        // from the last "." on, cleaned; "" when none

// Names under which the server link sends a local file; each gets the local path of the file and
// the transfer's two texts, of which it reads one.
// "Viewer/Logs/<folder name>/<file name>", or "Viewer/Logs/<folder name>" when the folder name is
// already the path's last component.
std::string LogDestinationPath(const std::string& path, const std::string& folder_name, const std::string& unused);
// "Viewer/Zodu/<folder name>/<file name>".
std::string ZoduDestinationPath(const std::string& path, const std::string& unused, const std::string& folder_name);

// network/PortConfig.h
// Port.cfg: the TCP port of every server host and the switch that lets the updater run, as two
// top-level XML elements with a Value attribute each:
//   <?xml version="1.0" ?>
//   <ConnectionPort Value="63026" />
//   <ShouldUpdate Value="0" />
// The file lies in the base folder. When it is missing or cannot be read in full it is written
// anew with the values in force. A port that is not a number, or outside 1-65535, gives the default
// (logged). The process-wide instance is filled once at start-up, before any client thread
// exists, and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

class PortConfig {
 public:
  static constexpr int32_t kDefaultConnectionPort = 63026;
  static constexpr const char* kFileName = "Port.cfg";

  // Defaults, then the file in the folder; writes the file when it could not be read in full.
  void Init(const std::string& folder);
  // True only when both elements were read; fields set before a failure keep their new values.
  bool Load(const std::string& path);
  // True when the file was written whole; else the old file stays and the reason is logged.
  bool Save(const std::string& path) const;
  // The same, quiet: "" when written, else the reason in the system's words.
  std::string Write(const std::string& path) const;

  // Each reads the base folder's file first when nothing has been loaded yet.
  int32_t GetConnectionPort();
  bool GetShouldUpdate();

  bool loaded = false;
  int32_t connectionPort = kDefaultConnectionPort;
  bool shouldUpdate = false;

 private:
  void LoadOnFirstUse();
};

PortConfig& ThePortConfig();

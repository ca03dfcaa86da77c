// core/ProgramSettingsFile.h
// The program's settings file, Viewer/settings.cfg under the base folder: one "Name = value" line
// per setting of core/ProgramSettings.h, "#" comments and blank lines. A missing file or setting
// leaves the row's default; a line with an unknown name or a value its row refuses is logged with
// the file, the line number and why, and leaves the default too. Start-up loads it once (main
// thread, before other threads exist); the current values may then be read from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SettingsTable.h"

// Relative to the base folder.
constexpr const char* kProgramSettingsPath = "Viewer/settings.cfg";

// Reads the file (every setting back at its default first). problems, when given, gets each
// logged problem too.
void LoadProgramSettings(const std::string& path, std::vector<std::string>* problems = nullptr);
// Every setting back at its default.
void ResetProgramSettings();

// The current value of a row: the settings file's, else the default.
int64_t SettingInteger(const SettingRow& row);
std::string SettingText(const SettingRow& row);

// core/ProgramSettings.h
// Every bounded setting of the program, one row each (see core/SettingsTable.h). Whoever reads,
// checks, defaults or writes one of these values uses its row here, never its own copy of the
// numbers. A subsystem adds its settings as a block of rows below, under its name, and lists each
// new row in ProgramSettingRows(). Constants; any thread.
#pragma once

#include <string>
#include <vector>

#include "core/SettingsTable.h"

namespace settings {

// The main window: client size (the command line's "--width" and "--height", config.cfg and the
// window-size form) and the opacity of the GUI elements ("--initial-opacity").
inline constexpr SettingRow kWidth = IntegerSetting("Width", 908, 50, 3840);
inline constexpr SettingRow kHeight = IntegerSetting("Height", 512, 50, 2400);
inline constexpr SettingRow kGuiAlpha = IntegerSetting("GuiAlpha", 255, 75, 255);

// The atlas scene: the most path tubes one structure path may make (one per combination of the
// outlines of its steps, so the count multiplies up quickly).
inline constexpr SettingRow kMaxPathTubes = IntegerSetting("MaxPathTubes", 256, 1, 100000);

}  // namespace settings

// Every row above, in the order declared; names are unique.
const std::vector<const SettingRow*>& ProgramSettingRows();
// The row of that name, nullptr when there is none.
const SettingRow* FindProgramSetting(const std::string& name);

#include "core/ProgramSettings.h"

const std::vector<const SettingRow*>& ProgramSettingRows() {
  static const std::vector<const SettingRow*> rows = {
      &settings::kWidth,
      &settings::kHeight,
      &settings::kGuiAlpha,
      &settings::kMaxPathTubes,
  };
  return rows;
}

const SettingRow* FindProgramSetting(const std::string& name) {
  return FindSetting(ProgramSettingRows(), name);
}

#include "core/ProgramSettings.h"

const std::vector<const SettingRow*>& ProgramSettingRows() {
  static const std::vector<const SettingRow*> rows = {
      &settings::kWidth,
      &settings::kHeight,
      &settings::kGuiAlpha,
  };
  return rows;
}

const SettingRow* FindProgramSetting(const std::string& name) {
  return FindSetting(ProgramSettingRows(), name);
}

// The program's settings file: each line sets its row's value or is logged and leaves the default.
#include "core/ProgramSettingsFile.h"

#include <gtest/gtest.h>

#include "core/ProgramSettings.h"
#include "support/TempFolder.h"

namespace {

// Loaded values outlive the test that loads them, so the reset sits in a destructor, which also
// runs when a failed ASSERT returns early. Declare it first in a test: it is then destroyed last,
// after the folder.
struct ResetAfter {
  ~ResetAfter() { ResetProgramSettings(); }
};

TEST(ProgramSettingsFile, UsableLinesSetTheirRowsAndEveryOtherLineIsReportedAndLeavesTheDefault) {
  ResetAfter reset;
  TempFolder folder;
  folder.WriteFile("settings.cfg",
                   "# the receiver\n"
                   "DicomPort = 11112\n"
                   "\n"
                   "  DicomAETitle=VEXA_TEST  \n"
                   "DicomMaxAssociations = 9000\n"
                   "DicomDimseTimeout = 12 seconds\n"
                   "UpdatePublicKey = " +
                       std::string(64, 'a') +
                       "\n"
                       "UploadLogs = 1\n"
                       "NoSuchSetting = 1\n"
                       "just words\n"
                       "SocketTimeoutMs = 2500\n");
  std::vector<std::string> problems;
  LoadProgramSettings(folder / "settings.cfg", &problems);

  EXPECT_EQ(SettingInteger(settings::kDicomPort), 11112);
  EXPECT_EQ(SettingText(settings::kDicomAETitle), "VEXA_TEST");
  EXPECT_EQ(SettingText(settings::kUpdatePublicKey), std::string(64, 'a'));
  EXPECT_EQ(SettingInteger(settings::kUploadLogs), 1);
  EXPECT_EQ(SettingInteger(settings::kSocketTimeoutMs), 2500);
  EXPECT_EQ(SettingInteger(settings::kDicomMaxAssociations),
            settings::kDicomMaxAssociations.defaultInteger)
      << "out of range";
  EXPECT_EQ(SettingInteger(settings::kDicomDimseTimeout),
            settings::kDicomDimseTimeout.defaultInteger)
      << "not a whole number";
  EXPECT_EQ(SettingInteger(settings::kDicomRequestTimeout),
            settings::kDicomRequestTimeout.defaultInteger)
      << "not in the file";

  ASSERT_EQ(problems.size(), 4u);
  const std::string file = folder / "settings.cfg";
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with this text.
  EXPECT_EQ(problems[0].rfind(file + " line 5: DicomMaxAssociations", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find("the default stays"), std::string::npos) << problems[0];
  EXPECT_EQ(problems[1].rfind(file + " line 6: DicomDimseTimeout", 0), 0u) << problems[1];
  EXPECT_EQ(problems[2], file + " line 9: no setting is named 'NoSuchSetting'");
  EXPECT_EQ(problems[3], file + " line 10: expected \"Name = value\"");
}

TEST(ProgramSettingsFile, AMissingFileAndAReloadLeaveEveryDefault) {
  ResetAfter reset;
  TempFolder folder;
  folder.WriteFile("settings.cfg", "DicomPort = 2000\n");
  LoadProgramSettings(folder / "settings.cfg");
  // Proves that the first load took hold; without it the loop below would also pass if no load
  // ever set anything.
  ASSERT_EQ(SettingInteger(settings::kDicomPort), 2000);
  // Loading a file that does not exist must also undo the 2000 set before, so a load starts from
  // the defaults and not from the current values.
  LoadProgramSettings(folder / "missing.cfg");
  for (const SettingRow* row : ProgramSettingRows()) {
    SCOPED_TRACE(row->name);
    EXPECT_EQ(SettingInteger(*row), row->defaultInteger);
    EXPECT_EQ(SettingText(*row), row->defaultText);
  }
}

}  // namespace

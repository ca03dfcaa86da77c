#include "templates/MiniDumper.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>

#include "core/Log.h"
#include "support/DeathTestFolder.h"

namespace {

TEST(MiniDumper, ACrashWritesTheDumpBesideTheLogsAndEndsWithTheSignal) {
  DeathTestFolder base;
  EXPECT_EXIT(
      {
        OpenThreadLog("View", base / "Viewer/");
        new MiniDumper(base.Path() + "/");
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(base / "Viewer/Logs"))
    names.push_back(entry.path().filename().string());
  const std::regex dump(R"(View \d{8} \d{6}\.log\.\d{8} \d{6}\.dmp)");
  int dumps = 0;
  for (const std::string& name : names) {
    if (!std::regex_match(name, dump)) continue;
    ++dumps;
    EXPECT_NE(ReadWholeFile(base / ("Viewer/Logs/" + name)).find("Signal: 11 (SIGSEGV)"), std::string::npos);
  }
  EXPECT_EQ(dumps, 1) << names.size() << " files";
}

TEST(MiniDumper, ADumpPathThatDoesNotFitIsNotWritten) {
  DeathTestFolder base;
  EXPECT_EXIT(
      {
        MiniDumper dumper(base.Path() + "/");
        char fits[4096];
        char small[16];
        const bool ok = dumper.SetDumpFileName(fits, sizeof fits) &&
                        std::string(fits).rfind(base.Path() + "/Viewer/Logs/", 0) == 0 &&
                        !dumper.SetDumpFileName(small, sizeof small);
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        MiniDumper dumper(std::string(5000, 'x') + "/");
        char buffer[4096];
        std::_Exit(dumper.SetDumpFileName(buffer, sizeof buffer) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace

#include "viewer/core/ProgramGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramGlobals, StartValues) {
  const ProgramGlobals& globals = TheProgramGlobals();
  EXPECT_EQ(globals.IsBigEndian, __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
  // Nothing in this test program changes the working directory, so it is the one of the load.
  EXPECT_EQ(globals.BaseFolder, std::filesystem::current_path().string());
  EXPECT_EQ(globals.SaveFolderName, "");
  EXPECT_EQ(globals.ExecutableName, "");
  EXPECT_EQ(globals.LocalAddressTexts[0], "");
  EXPECT_EQ(globals.LocalAddressTexts[1], "");
}

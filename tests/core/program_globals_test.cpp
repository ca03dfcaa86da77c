/*
 * Pins what the shared globals hold in a process that has not set them: the host's byte order and
 * empty texts.
 */
#include "core/ProgramGlobals.h"

#include <gtest/gtest.h>

TEST(ProgramGlobals, StartValues) {
  const ProgramGlobals& globals = TheProgramGlobals();
  EXPECT_EQ(globals.IsBigEndian, __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
  EXPECT_EQ(globals.SaveFolderName, "");
  EXPECT_EQ(globals.ExecutableName, "");
  EXPECT_EQ(globals.LocalAddressTexts[0], "");
  EXPECT_EQ(globals.LocalAddressTexts[1], "");
}

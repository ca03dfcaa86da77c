// The driver's OpenGL and GLSL version strings read as numbers, and written back for messages.
#include <gtest/gtest.h>

#include "gui/GLDriverVersion.h"

namespace {
// Expected numbers for one text: gl is major * 10 + minor, glsl is major * 100 + a two-digit
// minor, and 0 means no version was read.
struct VersionCase {
  const char* text;
  int gl;
  int glsl;
};
}  // namespace

TEST(GLDriverVersion, VersionStringsReadAsTheirNumbers) {
  // Both parsers get each text, whichever kind it is: "4.5" gives 45 and 450, since a lone minor
  // digit counts as tens for GLSL, while "1.20" gives 12 and 120.
  const VersionCase cases[] = {
      {"2.1 Mesa 22.3.6", 21, 210},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 45, 450},
      {"1.20", 12, 120},
      {"4.50 NVIDIA via Cg compiler", 45, 450},
      {"3.3.0 NVIDIA 535.54", 33, 330},
      {" 1.10", 11, 110},
      {"OpenGL ES 3.2 Mesa", 0, 0},  // no leading "major.minor"
      {"4", 0, 0},
      {"4.", 0, 0},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
    EXPECT_EQ(ParseGLVersion(c.text), c.gl);
    EXPECT_EQ(ParseGLSLVersion(c.text), c.glsl);
  }
}

// 105 checks that the GLSL minor keeps its leading zero.
TEST(GLDriverVersion, NumbersWrittenForMessages) {
  EXPECT_EQ(GLVersionText(21), "2.1");
  EXPECT_EQ(GLVersionText(45), "4.5");
  EXPECT_EQ(GLSLVersionText(120), "1.20");
  EXPECT_EQ(GLSLVersionText(150), "1.50");
  EXPECT_EQ(GLSLVersionText(460), "4.60");
  EXPECT_EQ(GLSLVersionText(105), "1.05");
}

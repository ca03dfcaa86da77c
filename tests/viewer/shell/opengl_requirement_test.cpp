// The one sentence that says what OpenGL the program needs and what the driver offers.
#include <gtest/gtest.h>

#include "viewer/shell/OpenGLRequirement.h"

// Feeds made-up driver versions to OpenGLRequirementSentence and compares the whole text, which is
// empty when both minimums are met.
TEST(OpenGLRequirement, OnlyADriverBelowOpenGL21WithGLSL120IsToldWhatItLacks) {
  struct Case {
    GLDriverVersion offered;
    std::string sentence;
  };
  const std::string needs =
      "Tarvello Vexa needs OpenGL 2.1 with GLSL 1.20 or newer; this display's driver offers ";
  // Versions are packed integers: 21 is OpenGL 2.1 and 450 is GLSL 4.50. Either number alone can
  // fail a driver, as 2.0 with GLSL 4.50 does.
  const Case cases[] = {
      {{21, 120, "2.1 Mesa 22.3.6"}, ""},
      {{45, 450, "4.5 (Compatibility Profile) Mesa 22.3.6"}, ""},
      {{20, 450, "2.0 Mesa 22.3.6"}, needs + "OpenGL 2.0 Mesa 22.3.6 with GLSL 4.50."},
      {{21, 110, "2.1 Mesa 22.3.6"}, needs + "OpenGL 2.1 Mesa 22.3.6 with GLSL 1.10."},
      {{15, 0, "1.5 Mesa 22.3.6"}, needs + "OpenGL 1.5 Mesa 22.3.6 with no GLSL."},
      {{0, 0, ""}, needs + "no OpenGL version with no GLSL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered.gl_text);
    EXPECT_EQ(OpenGLRequirementSentence(c.offered), c.sentence);
  }
}

// The program under an older OpenGL, as remote X and older graphics give it: 2.1 with GLSL 1.20
// beside the test driver's own version, and 2.0, which it cannot do with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_case.h"
#include "running_program.h"
#include "window_pixels.h"

namespace {

// The software driver told to offer no more than OpenGL 2.1 and GLSL 1.20.
std::vector<std::string> UnderOpenGL21() {
  return {"env", "MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=120"};
}

// The saved scene's 3D view: the lower-right quarter of the window.
constexpr int kViewLeft = kWidth / 2, kViewTop = kHeight / 2;

// Waits until the run has either started its main loop or logged a shader failure (whose box
// holds start-up until someone closes it).
bool WaitForMainLoopOrShaderError(const RunningProgram& program) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const std::string log = program.Log();
    if (log.find("Shader Error") != std::string::npos || log.find("MAIN LOOP") != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The 3D quarter once the models show in it and it has stayed the same for two seconds.
WindowPixels SettledThreeDView(unsigned long window) {
  WindowPixels last;
  auto unchanged_since = Clock::now();
  const auto quarter_changed = [&](const WindowPixels& p) {
    for (int y = kViewTop; y < kHeight; ++y)
      for (int x = kViewLeft; x < kWidth; ++x)
        if (last.rgb.empty() || p.rgb[static_cast<size_t>(y) * p.width + x] !=
                                    last.rgb[static_cast<size_t>(y) * p.width + x])
          return true;
    return false;
  };
  return WaitForPixels(window, [&](const WindowPixels& p) {
    if (p.rgb.empty()) return false;
    if (quarter_changed(p)) last = p, unchanged_since = Clock::now();
    return CountLitPixels(p, kViewLeft, kViewTop, kWidth, kHeight) > 20000 &&
           Clock::now() - unchanged_since >= std::chrono::seconds(2);
  });
}

// Pixels of the 3D quarter whose colour differs by more than `tolerance` in some channel.
int DifferingThreeDPixels(const WindowPixels& a, const WindowPixels& b, int tolerance) {
  int differing = 0;
  for (int y = kViewTop; y < kHeight; ++y)
    for (int x = kViewLeft; x < kWidth; ++x) {
      const uint32_t p = a.rgb[static_cast<size_t>(y) * a.width + x],
                     q = b.rgb[static_cast<size_t>(y) * b.width + x];
      int largest = 0;
      for (int shift : {16, 8, 0})
        largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 255) -
                                             static_cast<int>((q >> shift) & 255)));
      differing += largest > tolerance;
    }
  return differing;
}

}  // namespace

// Under OpenGL 2.1 a box "Shader Error" said only "Solid Cross Section (GLSL):" (its geometry stage
// needs 3.2), and the 3D view drew the atlas as a rainbow-coloured mass. Now no program fails, and
// the demo patient's 3D view shows the same picture as under the driver's own version.
TEST(ProgramUnderOlderOpenGL, OpenGL21ShowsNoShaderErrorAndTheThreeDViewAsTheNewestDoes) {
  // One run after the other: both windows would stand at the same place on the one screen.
  WindowPixels expected;
  {
    RunningProgram newest("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(AcceptAgreement(newest, window));
    expected = SettledThreeDView(window);
    EXPECT_EQ(EndWithShiftEscape(newest, window), 0) << newest.Log();
  }
  RunningProgram older("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"}, UnderOpenGL21());
  ASSERT_TRUE(WaitForMainLoopOrShaderError(older)) << older.Log();
  ASSERT_EQ(older.Log().find("Shader Error"), std::string::npos) << older.Log();
  EXPECT_NE(older.Log().find("OpenGL 2.1"), std::string::npos)
      << "the driver's version in the log\n"
      << older.Log();
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(older, window));
  const WindowPixels shown = SettledThreeDView(window);
  SaveWindowPixels(expected, "ProgramUnderOlderOpenGL.Newest.png");
  SaveWindowPixels(shown, "ProgramUnderOlderOpenGL.OpenGL21.png");
  ASSERT_EQ(shown.width, expected.width);
  ASSERT_EQ(shown.height, expected.height);
  // The same scene drawn by the same driver: at most 1 % of the quarter differs by more than a
  // rounding step or two of its blending.
  constexpr int kQuarterPixels = (kWidth - kViewLeft) * (kHeight - kViewTop);
  EXPECT_LE(DifferingThreeDPixels(shown, expected, 8) * 100, kQuarterPixels)
      << "the 3D view under OpenGL 2.1 against the newest; kept as ProgramUnderOlderOpenGL.*.png";
  EXPECT_EQ(older.Log().find("Shader Error"), std::string::npos) << older.Log();
  EXPECT_EQ(EndWithShiftEscape(older, window), 0) << older.Log();
}

// Below OpenGL 2.1 the programs' GLSL 1.20 is not to be had. The run says so in one sentence with
// what the driver offers, and ends with status 1, before any program is compiled.
TEST(ProgramUnderOlderOpenGL, BelowOpenGL21OneSentenceSaysWhatIsNeededAndTheRunEndsWithStatusOne) {
  RunningProgram program("1024\n768\n", nullptr, {}, {"env", "MESA_GL_VERSION_OVERRIDE=2.0"});
  EXPECT_EQ(program.WaitForExit(), 1) << program.Log();
  const std::vector<std::string> said =
      MessagesStartingWith(program.Log(), {"Tarvello Vexa needs "});
  ASSERT_EQ(said.size(), 1u) << program.Log();
  EXPECT_EQ(
      said[0].rfind(
          "Tarvello Vexa needs OpenGL 2.1 with GLSL 1.20 or newer; this display's driver offers "
          "OpenGL 2.0 ",
          0),
      0u)
      << said[0];
  EXPECT_EQ(program.Log().find("Shader Error"), std::string::npos) << program.Log();
}

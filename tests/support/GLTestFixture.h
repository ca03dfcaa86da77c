// support/GLTestFixture.h
// The ground of every GL test: one SDL window with a compatibility-profile OpenGL context under
// the test's X display (scripts/with-xvfb.sh starts a private Xvfb), made once per test process
// (CTest runs one process per suite) and current on the test thread. A test draws one frame with RenderFrame, which clears to the
// background, sets the program's 2D projection (SetOrtho2D: origin top left, y down, one unit a pixel),
// runs the drawing, and reads the back buffer back before the swap. Checks then read pixels in
// window coordinates. When a test fails, its last frame is saved as "<Suite>.<Test>.png" beside the
// test program (TestOutputFolder) and the path is printed.
//
//   class MyTest : public GLTestFixture {};
//   TEST_F(MyTest, Draws) {
//     RenderFrame([&] { root.Render(); });
//     EXPECT_TRUE(PixelIs(10, 10, {255, 0, 0, 255}));
//   }
//
// The fixture also starts each test from ResetToolkitForTests, sets the window values' size to the
// window's and GuiAlpha to 255, gives the GL state the program starts with (blending on, depth test
// off, line width 1), and checks after each frame that the frame left the GL nesting counters at 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/ColorRGBA.h"

class GLTestFixture : public ::testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

 protected:
  // Makes the window and context at the first suite; they stay until the process ends.
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // One frame: background, viewport and projection, `draw`, read-back, swap.
  void RenderFrame(const std::function<void()>& draw, ColorRGBA background = {0, 0, 0, 255});
  // The pixel at window (x, y), y from the top, of the last frame.
  ColorRGBA PixelAt(int x, int y) const;
  // Whether the pixel matches within `tolerance` per channel (alpha is not compared).
  ::testing::AssertionResult PixelIs(int x, int y, ColorRGBA expected, int tolerance = 2) const;
  // Whether any pixel of the rectangle [x0, x1] x [y0, y1] (inclusive) matches.
  ::testing::AssertionResult AnyPixelIs(int x0, int y0, int x1, int y1, ColorRGBA expected,
                                        int tolerance = 2) const;
  // Writes the last frame as a PNG, a relative path beside the test program (TestOutputFolder);
  // false when that failed.
  bool SaveFrame(const std::string& path) const;

 private:
  std::vector<uint8_t> frame_;  // RGBA rows, top row first
};

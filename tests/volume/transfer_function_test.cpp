/*
 * Checks how control points or a brightness window become a table of colour and opacity entries,
 * without a real graphics context. In the table tests a fake graphics object supplies the texture
 * size limit, then the function gets its points or window and a table size, and a build call fills
 * the table that is read back. With two or more points the entries between them are interpolated;
 * with fewer, the window ramp is used. The fake has to exist while a table is sized and built,
 * because without it the limit is 0 and the table stays empty. The remaining tests need no table:
 * they cover the window bounds and the list of control points, whose point objects can be shared
 * between functions.
 */
#include <gtest/gtest.h>

#include "fake_volume_graphics.h"
#include "volume/UseTransferFunction.h"

namespace {
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};

bool IsZero(const TransferEntry& e) { return e.r == 0 && e.g == 0 && e.b == 0 && e.a == 0; }

TEST(TransferTable, TwoPointsInterpolateBetweenTheirEntriesOnly) {
  FakeVolumeGraphics graphics;
  UseTransferFunction function;
  // The points are passed in falling order, so the build has to sort them by position before it
  // can interpolate.
  function.SetControlPoints({MakeTransferFunctionPreset(0.75f, 1.0f, kBlue),
                             MakeTransferFunctionPreset(0.25f, 0.5f, kRed)});
  function.SetTableSize(4096);
  function.BuildTransferTable();
  const std::vector<TransferEntry>& table = function.TransferTable();
  ASSERT_EQ(table.size(), 4096u);
  // Positions 0.25 and 0.75 fall on entries 1024 and 3072 of 4096. The direct neighbours 1023 and
  // 3073 must be zero in all four channels, which pins both edges to the exact entry.
  EXPECT_TRUE(IsZero(table[1023]));
  EXPECT_TRUE(IsZero(table[3073]));
  EXPECT_TRUE(IsZero(table[0]));
  EXPECT_TRUE(IsZero(table[4095]));
  EXPECT_FLOAT_EQ(table[1024].r, 1.0f);
  EXPECT_FLOAT_EQ(table[1024].a, 0.5f);
  // Entry 2048 is halfway between 1024 and 3072: red falls from 1 to 0 and blue rises from 0 to 1,
  // so both are 0.5, and alpha goes from 0.5 to 1, giving 0.75.
  EXPECT_NEAR(table[2048].r, 0.5f, 1e-4);
  EXPECT_NEAR(table[2048].b, 0.5f, 1e-4);
  EXPECT_NEAR(table[2048].a, 0.75f, 1e-4);
  EXPECT_NEAR(table[3072].b, 1.0f, 1e-4);
  EXPECT_NEAR(table[3072].r, 0.0f, 1e-4);
  EXPECT_NEAR(table[3072].a, 1.0f, 1e-4);
  EXPECT_EQ(graphics.last_table_size, 4096u);
}

TEST(TransferTable, PointsOutsideZeroToOneLandOnTheEnds) {
  FakeVolumeGraphics graphics;
  UseTransferFunction function;
  // A position outside the range is moved to the nearest end, not discarded: -0.5 lands on entry 0
  // and 1.5 on entry 15 of 16, with colour and alpha kept.
  function.SetControlPoints({MakeTransferFunctionPreset(-0.5f, 0.25f, kRed),
                             MakeTransferFunctionPreset(1.5f, 1.0f, kBlue)});
  function.SetTableSize(16);
  function.BuildTransferTable();
  EXPECT_FLOAT_EQ(function.TransferTable()[0].r, 1.0f);
  EXPECT_FLOAT_EQ(function.TransferTable()[0].a, 0.25f);
  EXPECT_NEAR(function.TransferTable()[15].b, 1.0f, 1e-5);
}

TEST(TransferTable, TwoPointsOnOneEntryLeaveTheLaterColourUnlessItIsLast) {
  FakeVolumeGraphics graphics;
  UseTransferFunction function;
  const uint8_t green[4] = {0, 255, 0, 255};
  // 0.50 and 0.501 share entry 8 of 16; a third point follows, so the second one's colour stays.
  function.SetControlPoints({MakeTransferFunctionPreset(0.5f, 1, kRed),
                             MakeTransferFunctionPreset(0.501f, 1, green),
                             MakeTransferFunctionPreset(0.9f, 1, kBlue)});
  function.SetTableSize(16);
  function.BuildTransferTable();
  EXPECT_FLOAT_EQ(function.TransferTable()[8].g, 1.0f);
  EXPECT_FLOAT_EQ(function.TransferTable()[8].r, 0.0f);
}

TEST(TransferTable, FewerThanTwoPointsGiveTheWindowRamp) {
  FakeVolumeGraphics graphics;
  UseTransferFunction function;
  // One point leaves nothing to interpolate towards, so its red does not show up and the build
  // falls back to the window.
  function.AddControlPoint(MakeTransferFunctionPreset(0.5f, 1, kRed));
  function.SetTableSize(8);
  function.BuildTransferTable();
  // Window 0..1, white: entry i is i/8 grey at full alpha, the last entry full white.
  EXPECT_FLOAT_EQ(function.TransferTable()[4].r, 4.0f / 7.0f);
  EXPECT_FLOAT_EQ(function.TransferTable()[4].a, 1.0f);
  // The ramp over 8 entries has 7 steps, so entry 4 holds 4/7 and entry 7 reaches exactly 1.
  EXPECT_FLOAT_EQ(function.TransferTable()[7].r, 1.0f);
}

TEST(TransferTable, SizeIsClampedToTheTextureLimitAndZeroWithoutOne) {
  {
    // The inner scope ends the fake before the headless half below, which depends on there being
    // none. Declared before the function, the fake is also destroyed after it.
    FakeVolumeGraphics graphics(4096);
    UseTransferFunction function;
    function.SetTableSize(8192);
    function.BuildWindowRamp();
    EXPECT_EQ(function.TableSize(), 4096u);
    EXPECT_EQ(function.TransferTable().size(), 4096u);
  }
  // Headless: no context has answered, the limit is 0, nothing is built or uploaded.
  UseTransferFunction function;
  function.SetTableSize(4096);
  function.BuildTransferTable();
  EXPECT_EQ(function.TableSize(), 0u);
  EXPECT_TRUE(function.TransferTable().empty());
}

struct RampCase {
  const char* name;
  float minimum, maximum;
  // Expected red of entries 0..9 of a 10-entry table (alpha is 1 from the window on, 0 below).
  float red[10];
  // Index of the first entry with alpha 1. Alpha is a step and does not ramp with red, so this
  // entry can be black and opaque.
  int first_opaque;
};

TEST(WindowRamp, Table) {
  // In the middle case, 0.2 to 0.6 of 10 entries spans entries 2 to 6. These are four steps, so
  // red rises by 0.25 each: 0 at entry 2, 0.25 at entry 3, 1 at entry 6. Equal bounds give a plain
  // step at entry 5 instead of a division by a width of 0.
  const RampCase cases[] = {
      {"full window",
       0.0f,
       1.0f,
       {0, 1 / 9.0f, 2 / 9.0f, 3 / 9.0f, 4 / 9.0f, 5 / 9.0f, 6 / 9.0f, 7 / 9.0f, 8 / 9.0f, 1},
       0},
      {"middle", 0.2f, 0.6f, {0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1}, 2},
      {"minimum equals maximum", 0.5f, 0.5f, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 5},
  };
  for (const RampCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeVolumeGraphics graphics;
    UseTransferFunction function;
    function.SetWindowMaximum(c.maximum);
    function.SetWindowMinimum(c.minimum);
    function.SetTableSize(10);
    function.BuildWindowRamp();
    const std::vector<TransferEntry>& table = function.TransferTable();
    ASSERT_EQ(table.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      EXPECT_NEAR(table[i].r, c.red[i], 1e-5) << "entry " << i;
      EXPECT_FLOAT_EQ(table[i].a, i < c.first_opaque ? 0.0f : 1.0f) << "entry " << i;
    }
  }
}

struct WindowCase {
  const char* name;
  float start_minimum, start_maximum;
  // Chooses the setter that receives value once the starting bounds are in place; the last two
  // fields are the bounds expected afterwards.
  bool set_minimum;
  float value;
  float minimum, maximum;
};

TEST(WindowSetters, ClampAndCarryTheOtherBound) {
  // Each setter clamps on one side only: the maximum at 1 and the minimum at 0. A bound that
  // crosses the other one drags it along, so a minimum of 1.2 leaves both at 1.2 and a maximum of
  // -0.3 leaves both at -0.3. Code that reads the bounds cannot assume 0 to 1.
  const WindowCase cases[] = {
      {"maximum above 1", 0.0f, 1.0f, false, 1.5f, 0.0f, 1.0f},
      {"minimum below 0", 0.0f, 1.0f, true, -0.2f, 0.0f, 1.0f},
      {"minimum over maximum carries it", 0.0f, 0.5f, true, 0.9f, 0.9f, 0.9f},
      {"minimum above 1 carries the maximum above 1", 0.0f, 1.0f, true, 1.2f, 1.2f, 1.2f},
      {"maximum below minimum carries it", 0.4f, 1.0f, false, 0.1f, 0.1f, 0.1f},
      {"maximum below 0 carries the minimum below 0", 0.0f, 1.0f, false, -0.3f, -0.3f, -0.3f},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseTransferFunction function;
    function.SetWindowMaximum(c.start_maximum);
    function.SetWindowMinimum(c.start_minimum);
    if (c.set_minimum)
      function.SetWindowMinimum(c.value);
    else
      function.SetWindowMaximum(c.value);
    EXPECT_FLOAT_EQ(function.GetWindowMinimum(), c.minimum);
    EXPECT_FLOAT_EQ(function.GetWindowMaximum(), c.maximum);
  }
}

TEST(ControlPoints, ReadSortsTheListAndRemoveGoesByIdentity) {
  UseTransferFunction function;
  const auto a = MakeTransferFunctionPreset(0.7f, 1, kRed),
             b = MakeTransferFunctionPreset(0.2f, 1, kRed);
  function.SetControlPoints({a, b});
  EXPECT_EQ(function.GetControlPoints(), (TransferFunctionPresetList{b, a}));
  const auto c = MakeTransferFunctionPreset(0.1f, 1, kRed);
  function.AddControlPoint(c);  // appended unsorted until the next read
  // Removal by value would take b out here, and the list read below would hold c alone.
  function.RemoveControlPoint(
      MakeTransferFunctionPreset(0.2f, 1, kRed));  // equal values, another object
  function.RemoveControlPoint(a);
  EXPECT_EQ(function.GetControlPoints(), (TransferFunctionPresetList{c, b}));
  // Lists are shared: moving a point through one volume's list moves it in the other.
  UseTransferFunction other;
  other.SetControlPoints(function.GetControlPoints());
  // Both functions hold the same object c. Its move from 0.1 to 0.9 passes b at 0.2, so the next
  // read through the other function must sort again and return c last.
  c->position = 0.9f;
  EXPECT_EQ(other.GetControlPoints().back(), c);
}
}  // namespace

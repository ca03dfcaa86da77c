// The real program on the demo patient at 1280 x 800: what the scene and its panels answer to the
// pointer (names, picks, menus, the slice being read) and what the 3D view shows. Each test keeps
// its screenshots beside its output as "Program.<what>.png".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/Font.h"
#include "platform/ChildProcess.h"
#include "demo_case.h"
#include "running_program.h"
#include "support/TempFolder.h"
#include "window_pixels.h"

namespace scene_pointer_program_test {
namespace {

constexpr int kW = 1280, kH = 800;
// Where the saved scene puts things at this size: the nodule's outline on the slice (89), a
// square on the left lung of the slice, the 3D view's quarter.
constexpr int kNoduleX = 281, kNoduleY = 396;
constexpr int kSquareLeft = 440, kSquareTop = 380, kSquareSide = 50;
constexpr int k3DLeft = kW / 2, k3DTop = kH / 2;
// A place with nothing under it: black beside the slice, above the 3D view.
constexpr int kEmptyX = 700, kEmptyY = 250;

int LineHeight() {
  Font font;
  for (const char* family : {"Arial", "Helvetica", "Arial Bold"})
    if (font.Load(10, family, 8, 2)) break;
  return font.LineHeight();
}

// Pixels of the name label's text (128, 128, 255) where the label stands for the pointer at
// (x, y): one line right of it and one line above, as wide as a short name.
int NameTextPixels(const WindowPixels& p, int x, int y) {
  const int line = LineHeight();
  int count = 0;
  for (int v = std::max(y - line, 0); v < y && v < p.height; ++v)
    for (int u = x + line - 2; u < x + line + 100 && u < p.width; ++u) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(v) * p.width + u];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      count += r >= 100 && r <= 150 && g >= 100 && g <= 150 && b >= 220;
    }
  return count;
}

// Rests the pointer at (x, y) until the label's text shows there; the pixels last read. The
// pointer is moved on to the point again while waiting: a move that comes while a load after the
// case's start still runs under the busy screen reaches no control.
WindowPixels HoverUntilNamed(unsigned long window, int x, int y) {
  int nudge = 0;
  return WaitForPixels(window, [&](const WindowPixels& p) {
    if (NameTextPixels(p, x, y) > 20) return true;
    MoveTo(window, x - (++nudge % 2), y);
    MoveTo(window, x, y);
    return false;
  });
}

// The scan's greys in the area-of-interest preview column at the window's left (its face is navy).
int ThumbnailGreys(const WindowPixels& p) {
  int grey = 0;
  for (int y = 145; y < 265; ++y)
    for (int x = 2; x < 125; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      grey += r > 40 && r == g && g == b;
    }
  return grey;
}

void Keep(const WindowPixels& pixels, const std::string& name) {
  if (SaveWindowPixels(pixels, name)) std::printf("Kept %s\n", name.c_str());
}

// After one left drag (an area drawn on the slice, or a drag in the 3D view, which draws one too),
// every name label was an empty black box until the program ended: the area's thumbnail drew its
// slice among the forms and left the light on, which the label's text was drawn under. The name
// shows after the drag as before it.
TEST(Program, TheNameOfAStructureShowsBesideThePointerAfterALeftDrag) {
  RunningProgram program(std::to_string(kW) + "\n" + std::to_string(kH) + "\n", MakeChestDemoData,
                         {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kW, kH));
  const WindowPixels before = HoverUntilNamed(window, kNoduleX, kNoduleY);
  ASSERT_GT(NameTextPixels(before, kNoduleX, kNoduleY), 20) << "the nodule named before the drag";

  MoveTo(window, kEmptyX, kEmptyY);
  ASSERT_TRUE(DragRoundASquare(window, kSquareLeft, kSquareTop, kSquareSide));
  ASSERT_TRUE(program.WaitForLog("FinalizeDrawnElement")) << program.Log();
  MoveTo(window, kEmptyX, kEmptyY);
  // The area's thumbnail, the slice's greys, in the preview column at the left.
  const WindowPixels drawn =
      WaitForPixels(window, [](const WindowPixels& p) { return ThumbnailGreys(p) > 1000; });
  ASSERT_GT(ThumbnailGreys(drawn), 1000) << "the area's thumbnail";

  const WindowPixels after = HoverUntilNamed(window, kNoduleX, kNoduleY);
  Keep(after, "Program.NameShownAfterALeftDrag.png");
  EXPECT_GT(NameTextPixels(after, kNoduleX, kNoduleY), 20)
      << "the nodule's name readable after the drag";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Where the label's text ends, for the pointer at (x, y): the rightmost column of its colour in
// the label's line; 0 when there is none.
int NameTextRight(const WindowPixels& p, int x, int y) {
  const int line = LineHeight();
  int right = 0;
  for (int v = std::max(y - line, 0); v < y && v < p.height; ++v)
    for (int u = x + line - 2; u < x + line + 200 && u < p.width; ++u) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(v) * p.width + u];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      if (r >= 100 && r <= 150 && g >= 100 && g <= 150 && b >= 220) right = std::max(right, u);
    }
  return right;
}

int TextWidth(const std::string& text) {
  Font font;
  for (const char* family : {"Arial", "Helvetica", "Arial Bold"})
    if (font.Load(10, family, 8, 2)) break;
  return font.TextWidth(text);
}

// The part of the window the slice takes beside the 3D view, its number at the top left.
int SliceViewDifference(const WindowPixels& a, const WindowPixels& b) {
  int different = 0;
  for (int y = 145; y < kH; ++y)
    for (int x = 130; x < k3DLeft; ++x)
      different += a.rgb[static_cast<size_t>(y) * a.width + x] !=
                   b.rgb[static_cast<size_t>(y) * b.width + x];
  return different;
}

// Hovering the heart in the 3D view named the sternum, which the saved clip plane cuts away in
// front of it; and a right click on a model there moved the slice being read from 89 to the
// model's depth. Now the heart is named, its menu opens, and the slice stays.
TEST(Program, TheThreeDViewNamesWhatItShowsAndItsRightClickLeavesTheSlice) {
  RunningProgram program(std::to_string(kW) + "\n" + std::to_string(kH) + "\n", MakeChestDemoData,
                         {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kW, kH));
  constexpr int kHeartX = 985, kHeartY = 705;  // the heart's front, below the cut
  const WindowPixels named = HoverUntilNamed(window, kHeartX, kHeartY);
  Keep(named, "Program.HeartNamedInTheThreeDView.png");
  const int line = LineHeight();
  EXPECT_NEAR(NameTextRight(named, kHeartX, kHeartY), kHeartX + line + TextWidth("Heart chamber"),
              4)
      << "the label as long as \"Heart chamber\" (\"Sternum\" is " << TextWidth("Sternum")
      << " pixels)";

  MoveTo(window, kEmptyX, kEmptyY);
  const WindowPixels before = WaitForPixels(
      window, [&](const WindowPixels& p) { return NameTextPixels(p, kHeartX, kHeartY) == 0; });
  constexpr int kLungX = 870, kLungY = 520;  // the right lung in the 3D view
  MoveTo(window, kLungX, kLungY);
  platform::RunChild({"xdotool", "click", "--window", std::to_string(window), "3"});
  // The structure menu, white text on its dark face, right of and below the pointer.
  const auto menu_text = [&](const WindowPixels& p) {
    int white = 0;
    for (int y = kLungY; y < kLungY + 140; ++y)
      for (int x = kLungX; x < kLungX + 150; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
        white += ((rgb >> 16) & 255) > 200 && ((rgb >> 8) & 255) > 200 && (rgb & 255) > 200;
      }
    return white;
  };
  const WindowPixels menu =
      WaitForPixels(window, [&](const WindowPixels& p) { return menu_text(p) > 200; });
  ASSERT_GT(menu_text(menu), 200) << "the structure menu";
  Keep(menu, "Program.ThreeDViewRightClickMenuAndTheSliceUnmoved.png");
  EXPECT_EQ(SliceViewDifference(menu, before), 0)
      << "the slice, 89, unmoved while the menu is open";
  Click(window, kEmptyX, kEmptyY);  // closes the menu
  const WindowPixels closed = WaitForPixels(
      window, [&](const WindowPixels& p) { return SliceViewDifference(p, before) == 0; });
  EXPECT_EQ(SliceViewDifference(closed, before), 0) << "nor after";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The nodule inside the see-through right lung was not seen in the 3D view while the lung was
// shown. Its yellow now shows through the lung: pixels of the 3D view green and red well above
// blue (the lung is blue, the ribs' and the spine's ivory far less yellow).
TEST(Program, TheNoduleShowsInTheThreeDViewThroughTheShownLung) {
  RunningProgram program(std::to_string(kW) + "\n" + std::to_string(kH) + "\n", MakeChestDemoData,
                         {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kW, kH));
  MoveTo(window, kEmptyX, kEmptyY);
  const auto nodule_yellow = [](const WindowPixels& p) {
    int count = 0;
    for (int y = k3DTop; y < kH; ++y)
      for (int x = k3DLeft; x < kW; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
        const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
        count += g > 140 && g - b >= 50 && r - b >= 45;
      }
    return count;
  };
  // The lungs' blue in the 3D view: the models are drawn.
  const auto lung_blue = [](const WindowPixels& p) {
    int count = 0;
    for (int y = k3DTop; y < kH; ++y)
      for (int x = k3DLeft; x < kW; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
        const int r = (rgb >> 16) & 255, b = rgb & 255;
        count += b - r >= 40;
      }
    return count;
  };
  const WindowPixels shown = WaitForPixels(
      window, [&](const WindowPixels& p) { return lung_blue(p) > 5000 && nodule_yellow(p) > 30; });
  Keep(shown, "Program.NoduleSeenThroughTheLungInTheThreeDView.png");
  ASSERT_GT(lung_blue(shown), 5000) << "the lungs shown in the 3D view";
  EXPECT_GT(nodule_yellow(shown), 30) << "the nodule's yellow through the right lung";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The info panel's rows answered no pointer: a right click opened no menu and logged nothing, and
// a hovered row was not highlighted. In a case started on the case start form (Home, Yes, Male,
// "Brain", "Lung", Finish: where the form puts them at this size), a right click on the first row
// opens the structure menu at the pointer and is logged.
TEST(Program, ARightClickOnAnInfoPanelRowOpensTheStructureMenu) {
  RunningProgram program(std::to_string(kW) + "\n" + std::to_string(kH) + "\n", MakeChestDemoData,
                         {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kW, kH));
  HoverUntilNamed(window, kNoduleX, kNoduleY);  // the case is ready for the pointer
  const struct {
    int x, y;
    const char* logged;
  } steps[] = {{1090, 35, "Home Button"}, {601, 440, "User Selected To Go Home"},
               {489, 380, nullptr},       {481, 362, nullptr},
               {480, 349, nullptr},       {438, 490, "Go Button (Tumor Selected): Form Resetup"}};
  // Each step waits for the next picture of the form (or the log) before the next click.
  const auto form_changes = [](const WindowPixels& a, const WindowPixels& b) {
    int different = 0;
    for (int y = 280; y < 520; ++y)
      for (int x = 290; x < 990; ++x)
        different += a.rgb[static_cast<size_t>(y) * a.width + x] !=
                     b.rgb[static_cast<size_t>(y) * b.width + x];
    return different;
  };
  for (const auto& step : steps) {
    const WindowPixels before = ReadWindowPixels(window);
    Click(window, step.x, step.y);
    if (step.logged != nullptr) {
      ASSERT_TRUE(program.WaitForLog(step.logged)) << step.logged << "\n" << program.Log();
      continue;
    }
    const WindowPixels after =
        WaitForPixels(window, [&](const WindowPixels& p) { return form_changes(p, before) > 200; });
    ASSERT_GT(form_changes(after, before), 200)
        << "the case start form's next step after " << step.x << ", " << step.y;
  }
  constexpr int kRowX = 1050, kRowY = 211;  // "Respiratory system", the first row
  // The row hovered turns its text the highlight colour (128, 128, 255). The pointer is moved on to
  // it again while waiting: a move during the load of the case's area reaches no control.
  const auto row_highlighted = [&](const WindowPixels& p) {
    int count = 0;
    for (int y = kRowY - 8; y < kRowY + 8; ++y)
      for (int x = kRowX - 50; x < kRowX + 70; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
        const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
        count += r >= 100 && r <= 150 && g >= 100 && g <= 150 && b >= 220;
      }
    return count;
  };
  int nudge = 0;
  const WindowPixels hovered = WaitForPixels(window, [&](const WindowPixels& p) {
    if (row_highlighted(p) > 20) return true;
    MoveTo(window, kRowX - (++nudge % 2), kRowY);
    MoveTo(window, kRowX, kRowY);
    return false;
  });
  Keep(hovered, "Program.InfoPanelRowHovered.png");
  ASSERT_GT(row_highlighted(hovered), 20) << "the hovered row highlighted";
  platform::RunChild({"xdotool", "click", "--window", std::to_string(window), "3"});
  ASSERT_TRUE(program.WaitForLog("Info Item: Info Item Right Clicked (Text=Respiratory system)"))
      << program.Log();
  const auto menu_text = [&](const WindowPixels& p) {
    int white = 0;
    for (int y = kRowY; y < kRowY + 140 && y < p.height; ++y)
      for (int x = kRowX; x < kRowX + 150 && x < p.width; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
        white += ((rgb >> 16) & 255) > 200 && ((rgb >> 8) & 255) > 200 && (rgb & 255) > 200;
      }
    return white;
  };
  const WindowPixels menu =
      WaitForPixels(window, [&](const WindowPixels& p) { return menu_text(p) > 200; });
  Keep(menu, "Program.InfoPanelRowMenuOpen.png");
  EXPECT_GT(menu_text(menu), 200) << "the structure menu at the pointer";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

}  // namespace
}  // namespace scene_pointer_program_test

// The real program, copied into a temporary base folder and started under the test's X server.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dicom_samples/HostileDicom.h"
#include "dicom_samples/SyntheticDicom.h"
#include "gui/Font.h"
#include "linkserver/LinkServer.h"
#include "linkserver/UpdateService.h"
#include "network/PortConfig.h"
#include "network/UpdateManifest.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "demo_case.h"
#include "running_program.h"
#include "window_pixels.h"

namespace {

TEST(Program, StartsLogsInOrderShowsTheAgreementAndEndsOnShiftEscape) {
  RunningProgram program("1024\n768\n");
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();

  const std::string log = program.Log();
  std::size_t at = 0;
  for (const char* piece : {"Version: ", "Current Working Directory: ", "Endianness: Little", "Executable: ",
                            "Current User: ", "Program Start (Width=1024, Height=768)", "OpenGL Version 1.2: ",
                            "OpenGL Version 4.3: ", "Make Document", "GLDocument Created",
                            "Create Form: ProgressBarForm", "Create Form: EULAForm", "MAIN LOOP"}) {
    const std::size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " after " << at << "\n" << log;
    at = found;
  }

  // The first frame shows the agreement over the black background (and the notice at the bottom left).
  const WindowPixels pixels = WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });
  EXPECT_EQ(pixels.width, kWidth);
  EXPECT_EQ(pixels.height, kHeight);
  const std::string screenshot = "Program.AgreementOnFirstFrame.png";
  if (SaveWindowPixels(pixels, screenshot)) std::printf("First frame kept as %s\n", screenshot.c_str());
  EXPECT_GT(AgreementPixels(pixels), 1000) << "the agreement form is drawn";
  EXPECT_EQ(CountLitPixels(pixels, 0, 0, kWidth, kFormTop), 0) << "nothing above it";
  EXPECT_GT(CountLitPixels(pixels, 0, kHeight - 30, 200, kHeight), 0) << "the notice";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  ExpectEndsWithMainLoopAndGoodbye(program.Log());
}

TEST(Program, AcceptOpensTheFirstCaseAndTheProgramKeepsDrawing) {
  RunningProgram program("1024\n768\n");
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });

  const ButtonCentres buttons = AgreementButtons();
  Click(window, buttons.accept_x, buttons.y);
  ASSERT_TRUE(program.WaitForLog("Go Button (Only Body Area) (BodyArea=5)")) << program.Log();

  const std::vector<std::string> steps = MessagesStartingWith(
      program.Log(), {"User accepted", "User declined", "Make Dazo", "Create Form: ", "Go Button (Only Body Area)"});
  const std::vector<std::string> expected = {
      "Create Form: ProgressBarForm", "Create Form: ColorForm", "Create Form: MessageBox",
      "Create Form: ConfigForm", "Create Form: EULAForm", "User accepted the terms of the agreement", "Make Dazo",
      "Create Form: LightingForm", "Create Form: OverlayImportForm", "Create Form: WindowForm",
      "Create Form: SearchForm", "Create Form: LogicForm", "Create Form: KeyForm", "Create Form: KeyAlignForm",
      "Create Form: TextureViewerForm", "Create Form: BodyAreaSelectionForm", "Create Form: ZorvaneForm",
      "Create Form: LoadFileForm", "Create Form: DrawToolsForm", "Create Form: MatrixForm",
      "Create Form: ScreenShotForm", "Create Form: ClipPlaneForm", "Create Form: AreaOfInterestForm",
      "Create Form: DiagnosticForm", "Create Form: HTMLForm", "Create Form: InfoForm",
      "Create Form: AreaOfInterestPreviewForm", "Create Form: OpacityForm", "Create Form: DisplacementForm",
      "Create Form: SegmentForm", "Create Form: BodyAreaTextureForm", "Go Button (Only Body Area)",
      "Go Button (Only Body Area) (BodyArea=5)"};
  EXPECT_EQ(steps, expected) << program.Log();

  // The next frames show the case's forms: the master form across the top of the window.
  const WindowPixels after =
      WaitForPixels(window, [](const WindowPixels& p) { return CountLitPixels(p, 0, 0, kWidth, 20) > 1000; });
  EXPECT_GT(CountLitPixels(after, 0, 0, kWidth, 20), 1000) << "the master form is drawn";
  SaveWindowPixels(after, "Program.AfterAccept.png");
  EXPECT_EQ(program.Log().find("Goodbye"), std::string::npos) << "still running";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}


// The scene area: right of the info panel, below the master form.
constexpr int kSceneLeft = 140, kSceneTop = 50;

// Pixels of the scene area that are scan grey (lit, channels within 12 of each other) and that
// are strongly coloured (one channel 80 above another: the structures).
std::pair<int, int> ScanAndColouredPixels(const WindowPixels& pixels) {
  int grey = 0, coloured = 0;
  for (int y = kSceneTop; y < pixels.height; y += 2)
    for (int x = kSceneLeft; x < pixels.width; x += 2) {
      const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      const int high = std::max({r, g, b}), low = std::min({r, g, b});
      if (high > 20 && high - low <= 12) ++grey;
      if (high - low >= 80) ++coloured;
    }
  return {grey, coloured};
}

// The saved scene's 3D view takes the lower-right quarter of the window beside the axial view.
// Its structure models are the demo's three element models, coloured red, green and blue in
// that order; its clip plane keeps x >= 0.6 of the scan, where only the green one lies.
constexpr int k3DLeft = kWidth / 2, k3DTop = kHeight / 2;
// Sampled scan pixels that show the scan's sphere: the slice is fitted beside the 3D quarter.
constexpr int kScanShown = 2500;

struct ModelPixels {
  int red = 0, green = 0, blue = 0;
};

// Pixels of the rectangle where one channel stands out strongly (the lit models' colours).
ModelPixels CountModelPixels(const WindowPixels& pixels, int left, int top, int right, int bottom) {
  ModelPixels found;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
      const int c[3] = {static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                        static_cast<int>(rgb & 255)};
      const auto stands_out = [&](int i) {
        return c[i] > 100 && c[i] > c[(i + 1) % 3] + 60 && c[i] > c[(i + 2) % 3] + 60;
      };
      found.red += stands_out(0);
      found.green += stands_out(1);
      found.blue += stands_out(2);
    }
  return found;
}

int DifferentPixels(const WindowPixels& a, const WindowPixels& b) {
  int different = 0;
  for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) different += a.rgb[i] != b.rgb[i];
  return different;
}

TEST(Program, AfterAcceptTheSavedSceneShowsTheAtlasOverTheScanAndItsCutThreeDViewAndTheArrowKeysStepSlices) {
  // Any free DICOM port: the message box of a port in use would cover the views.
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));

  const auto shows_scene = [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500 && CountModelPixels(p, k3DLeft, k3DTop, kWidth, kHeight).green > 100;
  };
  const WindowPixels scene = WaitForPixels(window, shows_scene);
  SaveWindowPixels(scene, "Program.AxialViewAfterAccept.png");
  const auto [grey, coloured] = ScanAndColouredPixels(scene);
  EXPECT_GT(grey, kScanShown) << "the scan";
  EXPECT_GT(coloured, 500) << "the structures of the saved scene";

  // The 3D view is cut by the saved plane: the model on the kept side shows, the two on the cut
  // side do not, although the axial view beside the 3D quarter shows the blue and the red one's
  // cross-sections (the quarter once covered the red one's).
  // (Below the area-of-interest bar, whose Quit button is red.)
  const ModelPixels axial = CountModelPixels(scene, kSceneLeft, 150, k3DLeft, kHeight);
  const ModelPixels cut = CountModelPixels(scene, k3DLeft, k3DTop, kWidth, kHeight);
  EXPECT_GT(axial.blue, 20) << "the blue model's cross-section in the axial view";
  EXPECT_GT(axial.red, 20) << "the red model's cross-section in the axial view";
  EXPECT_GT(cut.green, 100) << "the kept model in the 3D view";
  EXPECT_EQ(cut.red, 0) << "the red model lies on the cut side";
  EXPECT_EQ(cut.blue, 0) << "the blue model lies on the cut side";

  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "Up"});
  ASSERT_TRUE(program.WaitForLog("Slice Up (Slice=61)")) << program.Log();
  const WindowPixels up = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, scene) > 100; });
  SaveWindowPixels(up, "Program.AxialViewOneSliceUp.png");
  EXPECT_GT(DifferentPixels(up, scene), 100) << "the next slice looks different";
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "Down"});
  EXPECT_TRUE(program.WaitForLog("Slice Down (Slice=60)")) << program.Log();

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Presses the button at (x, y), moves by (dx, dy) in steps of about 10 pixels and lets go there.
void Drag(unsigned long window, const std::string& button, int x, int y, int dx, int dy) {
  const std::string id = std::to_string(window);
  std::vector<std::string> command = {"xdotool",         "mousemove",       "--window",  id,
                                      std::to_string(x), std::to_string(y), "mousedown", button};
  const int steps = std::max(std::abs(dx), std::abs(dy)) / 10;
  for (int step = 1; step <= steps; ++step)
    for (const std::string& part :
         {std::string("mousemove"), std::string("--window"), id,
          std::to_string(x + dx * step / steps), std::to_string(y + dy * step / steps),
          std::string("sleep"), std::string("0.02")})
      command.push_back(part);
  command.push_back("mouseup");
  command.push_back(button);
  platform::RunChild(command);
}

void RightDrag(unsigned long window, int x, int y, int dx, int dy) { Drag(window, "3", x, y, dx, dy); }

// Where the green model lies in the rectangle: the mean of its pixels, and how many there are.
struct Spot {
  double x = 0, y = 0;
  int count = 0;
};
Spot GreenSpot(const WindowPixels& pixels, int left, int top, int right, int bottom) {
  Spot spot;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      if (g > 100 && g > r + 60 && g > b + 60) spot.x += x, spot.y += y, ++spot.count;
    }
  if (spot.count > 0) spot.x /= spot.count, spot.y /= spot.count;
  return spot;
}

// The 3D quarter after a right drag: the kept model's spot has moved (or its picture changed).
template <typename Moved>
WindowPixels WaitForQuarter(unsigned long window, Moved moved) {
  return WaitForPixels(window, [&](const WindowPixels& p) {
    return moved(GreenSpot(p, k3DLeft, k3DTop, kWidth, kHeight));
  });
}

TEST(Program, ARightDragInTheThreeDQuarterTurnsTheViewAndShiftCtrlPansIt) {
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels start = WaitForPixels(window, [](const WindowPixels& p) {
    return GreenSpot(p, k3DLeft, k3DTop, kWidth, kHeight).count > 100;
  });
  SaveWindowPixels(start, "Program.ThreeDQuarterBeforeTheDrag.png");
  const Spot before = GreenSpot(start, k3DLeft, k3DTop, kWidth, kHeight);
  ASSERT_GT(before.count, 100) << "the kept model in the 3D quarter";
  const auto distance = [](const Spot& a, const Spot& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
  };

  // Along the quarter's bottom edge, clear of the models, so that no hover changes their look.
  constexpr int kDragX = k3DLeft + 40, kDragY = kHeight - 12;
  RightDrag(window, kDragX, kDragY, 120, 0);
  const WindowPixels turned =
      WaitForQuarter(window, [&](const Spot& s) { return distance(s, before) > 10; });
  SaveWindowPixels(turned, "Program.ThreeDQuarterTurned.png");
  EXPECT_GT(distance(GreenSpot(turned, k3DLeft, k3DTop, kWidth, kHeight), before), 10)
      << "the view turned";

  RightDrag(window, kDragX + 120, kDragY, -120, 0);
  const WindowPixels back =
      WaitForQuarter(window, [&](const Spot& s) { return distance(s, before) < 3; });
  SaveWindowPixels(back, "Program.ThreeDQuarterTurnedBack.png");
  EXPECT_LT(distance(GreenSpot(back, k3DLeft, k3DTop, kWidth, kHeight), before), 3)
      << "the drag back returns";

  // With Shift and Ctrl held the drag pans: the model follows the pointer to the right.
  const std::string id = std::to_string(window);
  platform::RunChild({"xdotool", "keydown", "--window", id, "shift", "ctrl"});
  RightDrag(window, kDragX, kDragY, 60, 0);
  platform::RunChild({"xdotool", "keyup", "--window", id, "ctrl", "shift"});
  const WindowPixels panned =
      WaitForQuarter(window, [&](const Spot& s) { return s.x > before.x + 10; });
  SaveWindowPixels(panned, "Program.ThreeDQuarterPanned.png");
  const Spot moved = GreenSpot(panned, k3DLeft, k3DTop, kWidth, kHeight);
  EXPECT_GT(moved.x, before.x + 10) << "panned right";
  EXPECT_NEAR(moved.y, before.y, 3) << "and not up or down";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The preview column at the window's left, below the area-of-interest bar, and a square on the
// scan's body below and right of its structures (over the left lung), beside the 3D quarter,
// drawn with the area-of-interest tool the case turns on.
constexpr int kPreviewRight = 128, kPreviewTop = 80;
constexpr int kSquareLeft = 400, kSquareTop = 320, kSquareSide = 56;

// Pixels of the rectangle in the drawn area's colour (128, 128, 255) laid half over grey: red and
// green alike, blue 40 to 90 above them.
int DrawnAreaPixels(const WindowPixels& pixels, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1 && y < pixels.height; ++y)
    for (int x = x0; x < x1 && x < pixels.width; ++x) {
      const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
      const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
      count += std::abs(r - g) <= 8 && b - r >= 40 && b - r <= 90;
    }
  return count;
}

// The square drawn round on the axial view; each corner reaches the program as its own point.
void DragRoundTheSquare(unsigned long window) {
  ASSERT_TRUE(DragRoundASquare(window, kSquareLeft, kSquareTop, kSquareSide));
}

// A cut outline file left a black view stuck at slice "0" with the reason only in the log; now
// the message box names the file and what is wrong, once.
TEST(Program, ACutOutlineFileIsToldOnceOnTheMessageBox) {
  const auto demo_with_cut_outlines = [](const TempFolder& base) {
    MakeDemoData(base);
    ASSERT_EQ(platform::RunChild({VEXA_ATLASGEN, base.Path(), "--fault", "cut-record"}).exit_status,
              0);
  };
  RunningProgram program("1024\n768\n", demo_with_cut_outlines, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));

  const std::vector<std::string> told = MessagesStartingWith(program.Log(), {"MESSAGE = "});
  ASSERT_EQ(told.size(), 1u) << program.Log();
  EXPECT_NE(told[0].find("The atlas of body area 5 could not be loaded."), std::string::npos)
      << told[0];
  EXPECT_NE(told[0].find("/Viewer/Zodu/B5.zip.tiny: outline record "), std::string::npos)
      << told[0];

  // The box stands in the middle of the window, over the black views.
  const auto box_drawn = [](const WindowPixels& p) {
    return CountLitPixels(p, kWidth / 4, kHeight / 3, 3 * kWidth / 4, 2 * kHeight / 3) > 15000;
  };
  const WindowPixels shown = WaitForPixels(window, box_drawn);
  SaveWindowPixels(shown, "Program.CutOutlineFileMessage.png");
  EXPECT_TRUE(box_drawn(shown)) << "the message box; kept as Program.CutOutlineFileMessage.png";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// A scan folder of damaged files gave "no Series matching ... found in" alone, with the reasons
// only in the log; now the message box also names a DICOM file that could not be read and why.
TEST(Program, AScanFolderOfDamagedFilesIsToldWithTheReasonOnTheMessageBox) {
  const auto demo_with_damaged_scans = [](const TempFolder& base) {
    MakeDemoData(base);
    std::filesystem::remove_all(base / "Viewer/Scans/Samples");
    base.WriteFile("Viewer/Scans/Samples/a-zeros.dcm", std::string(1 << 20, '\0'));
    base.WriteFile("Viewer/Scans/Samples/b-notes.txt", "not a scan\n");
    // Sequences nested without end after a valid first element.
    const auto little16 = [](int value) { return std::string{static_cast<char>(value & 255), static_cast<char>(value >> 8)}; };
    std::string nested = std::string(128, '\0') + "DICM" + little16(2) + little16(0x10) + "UI" + little16(20) +
                         "1.2.840.10008.1.2.1" + std::string(1, '\0') + little16(8) + little16(5) + "CS" +
                         little16(10) + "ISO_IR 100";
    for (int level = 0; level < 1000; ++level)
      nested += little16(8) + little16(0x1140) + "SQ" + little16(0) + std::string(4, '\xFF') + little16(0xFFFE) +
                little16(0xE000) + std::string(4, '\xFF');
    base.WriteFile("Viewer/Scans/Samples/c-nested.dcm", nested);
  };
  RunningProgram program("1024\n768\n", demo_with_damaged_scans, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));

  const std::vector<std::string> told = MessagesStartingWith(program.Log(), {"MESSAGE = "});
  ASSERT_EQ(told.size(), 1u) << program.Log();
  EXPECT_NE(told[0].find("There was no Series matching the requested Series Instance UID found in: "), std::string::npos)
      << told[0];
  // The zeros and the notes are no DICOM files, as the folder's scan descriptions are not: only
  // the file that begins as DICOM is named.
  EXPECT_NE(told[0].find(" A DICOM file there could not be read: Samples/c-nested.dcm: damaged DICOM file (sequences "
                         "nested more than 64 deep)"),
            std::string::npos)
      << told[0];

  const auto box_drawn = [](const WindowPixels& p) {
    return CountLitPixels(p, kWidth / 4, kHeight / 3, 3 * kWidth / 4, 2 * kHeight / 3) > 15000;
  };
  const WindowPixels shown = WaitForPixels(window, box_drawn);
  SaveWindowPixels(shown, "Program.DamagedScanFolderMessage.png");
  EXPECT_TRUE(box_drawn(shown)) << "the message box; kept as Program.DamagedScanFolderMessage.png";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// 20 sagittal images filed under the demo CT's UID (a reformat an archive files under the
// acquisition's) were left out without a word, or stacked as the scan when they outnumbered it.
// The axial scan is shown, and the message box names the images left out.
TEST(Program, TheMessageBoxOfAMixedSeriesNamesTheImagesLeftOut) {
  const auto demo_with_a_sagittal_reformat = [](const TempFolder& base) {
    MakeDemoData(base);
    const std::string folder = base / "Viewer/Scans/Samples/reformat";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 20; ++i) {
      SliceSpec spec;
      spec.patientId = "DEMO-0005";
      spec.patientName = "DEMO^CHEST";
      spec.studyUid = "1.2.826.0.1.3680043.9.7002.1";
      spec.seriesUid = "1.2.826.0.1.3680043.9.7002.1.1";
      spec.sopUid = spec.seriesUid + ".9" + std::to_string(100 + i);
      spec.orientation = "0\\1\\0\\0\\0\\-1";
      spec.position = std::to_string(-20 + i * 2) + "\\-80\\0";
      ASSERT_TRUE(WriteDicomFile(folder + "/" + std::to_string(i) + ".dcm", spec));
    }
  };
  RunningProgram program("1024\n768\n", demo_with_a_sagittal_reformat, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));

  ASSERT_TRUE(program.WaitForLog("MESSAGE = ")) << program.Log();
  const std::vector<std::string> told = MessagesStartingWith(program.Log(), {"MESSAGE = "});
  ASSERT_EQ(told.size(), 1u) << program.Log();
  EXPECT_NE(told[0].find("The selected volume was loaded: 20 images of another orientation were left out."),
            std::string::npos)
      << told[0];
  EXPECT_NE(program.Log().find("Volume of the series: 20 images of another orientation were left out"),
            std::string::npos)
      << program.Log();

  const auto box_drawn = [](const WindowPixels& p) {
    return CountLitPixels(p, kWidth / 4, kHeight / 3, 3 * kWidth / 4, 2 * kHeight / 3) > 15000;
  };
  const WindowPixels shown = WaitForPixels(window, box_drawn);
  SaveWindowPixels(shown, "Program.MixedSeriesMessage.png");
  EXPECT_TRUE(box_drawn(shown)) << "the message box; kept as Program.MixedSeriesMessage.png";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Deflated files in the scan folder that inflate to hundreds of megabytes of values or pixel data
// were read whole at every start (seconds and gigabytes each), and one cut short and padded with
// zeros was filed as noise. Each is skipped now with its reason, and the demo's scan shows.
TEST(Program, DeflatedFilesThatInflateToHundredsOfMegabytesInTheScanFolderAreSkipped) {
  const auto demo_with_hostile_files = [](const TempFolder& base) {
    MakeDemoData(base);
    const std::string folder = base / "Viewer/Scans/Samples/hostile";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteDeflatedWithLongValue(folder + "/values.dcm", 256u << 20));
    ASSERT_TRUE(WriteDeflatedWithLongPixelData(folder + "/pixels.dcm", 256u << 20));
    ASSERT_TRUE(WriteDeflatedCutAndPadded(folder + "/cut.dcm", 128, 59));
    // Nesting behind a meta header whose group length is 0 overflowed the stack: the program did
    // not open.
    ASSERT_TRUE(WriteNestingBehindLyingMetaHeader(folder + "/nesting.dcm", 15000));
  };
  RunningProgram program("1024\n768\n", demo_with_hostile_files, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));

  const auto scan_shown = [](const WindowPixels& p) { return ScanAndColouredPixels(p).first > kScanShown; };
  const WindowPixels shown = WaitForPixels(window, scan_shown);
  SaveWindowPixels(shown, "Program.HostileScanFilesSkipped.png");
  EXPECT_TRUE(scan_shown(shown)) << "the demo's scan; kept as Program.HostileScanFilesSkipped.png";
  const std::string log = program.Log();
  for (const char* skipped :
       {"hostile/values.dcm: damaged DICOM file (element (0009,1010) at byte 106 holds 268435456 "
        "bytes, more than the 64 MB",
        "hostile/pixels.dcm: damaged DICOM file (its pixel data at byte 390 holds 268435456 bytes, "
        "more than the 512",
        "hostile/cut.dcm: the file is cut short",
        "hostile/nesting.dcm: damaged DICOM file (sequences nested more than 64 deep)"})
    EXPECT_NE(log.find(skipped), std::string::npos) << skipped << "\n" << log;

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

TEST(Program, ARegionDrawnWithThePointerOnTheAxialViewShowsInThePreview) {
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels before = WaitForPixels(window, [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500;
  });
  EXPECT_EQ(DrawnAreaPixels(before, 0, kPreviewTop, kPreviewRight, kHeight), 0)
      << "no thumbnail yet";

  ASSERT_NO_FATAL_FAILURE(DragRoundTheSquare(window));
  ASSERT_TRUE(program.WaitForLog("FinalizeDrawnElement")) << program.Log();
  const WindowPixels after = WaitForPixels(window, [](const WindowPixels& p) {
    return DrawnAreaPixels(p, 0, kPreviewTop, kPreviewRight, kHeight) > 20;
  });
  SaveWindowPixels(after, "Program.RegionDrawnOnTheAxialView.png");
  std::printf("The drawn region kept as Program.RegionDrawnOnTheAxialView.png\n");
  EXPECT_GT(DrawnAreaPixels(after, kSquareLeft + 10, kSquareTop + 10,
                            kSquareLeft + kSquareSide - 10, kSquareTop + kSquareSide - 10),
            (kSquareSide - 20) * (kSquareSide - 20) / 2)
      << "the area fills the square on the axial view";
  EXPECT_GT(DrawnAreaPixels(after, 0, kPreviewTop, kPreviewRight, kHeight), 20)
      << "and shows in its thumbnail";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The region's report cut its lines at the form's right edge ("...right upper lob", "...selected
// regi"). Its lines now wrap within the form: no report text reaches the last columns before the
// body's right border (the body ends 7 + 16 pixels inside the form, which stands at the window's
// right edge).
// The report form stands at the window's right, 350 wide, below the area-of-interest bar.
constexpr int kReportLeft = kWidth - 350;

// Pixels of the report form's place that differ from `before` (the case without the report).
int ReportPixels(const WindowPixels& p, const WindowPixels& before) {
  int different = 0;
  for (int y = kPreviewTop; y < kHeight; ++y)
    for (int x = kReportLeft; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * p.width + x;
      different += i < p.rgb.size() && i < before.rgb.size() && p.rgb[i] != before.rgb[i];
    }
  return different;
}

// The case with the scan and the atlas shown.
WindowPixels WaitForTheCase(unsigned long window) {
  return WaitForPixels(window, [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500;
  });
}

TEST(Program, ARegionDrawnOnTheAxialViewOpensItsReportWithEveryLineInsideTheForm) {
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels before = WaitForTheCase(window);
  // The body starts below the form's buttons and tabs (its close box is white too).
  constexpr int kBodyRight = kWidth - 7 - 16, kReportBodyTop = 215;
  const auto report_pixels = [&](const WindowPixels& p) { return ReportPixels(p, before); };
  ASSERT_NO_FATAL_FAILURE(DragRoundTheSquare(window));
  ASSERT_TRUE(program.WaitForLog("FinalizeDrawnElement")) << program.Log();
  const WindowPixels shown =
      WaitForPixels(window, [&](const WindowPixels& p) { return report_pixels(p) > 20000; });
  SaveWindowPixels(shown, "Program.RegionReport.png");
  std::printf("The region's report kept as Program.RegionReport.png\n");
  ASSERT_GT(report_pixels(shown), 20000) << "the report form is shown at the window's right";
  // Report text is white (headings), light blue or a structure's colour (lines): bright pixels.
  int cut_text = 0;
  for (int y = kReportBodyTop; y < kHeight - 30; ++y)
    for (int x = kBodyRight - 6; x < kBodyRight - 1; ++x) {
      const uint32_t rgb = shown.rgb[static_cast<size_t>(y) * shown.width + x];
      cut_text += std::max({(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255}) > 200;
    }
  EXPECT_EQ(cut_text, 0) << "report text runs to the body's right border";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// After the window had been one pixel high, the region's report opened as a bare close box: the
// window had cut the report to nothing and never gave it its height back; nor did anything keep
// the window's minimum size, with no window manager to do it. Now the program asks for its
// minimum back, and once the window is large again the report opens whole.
TEST(Program, AfterTheWindowWasOnePixelHighTheReportOpensWhole) {
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels before = WaitForTheCase(window);
  const std::string id = std::to_string(window);
  platform::RunChild({"xdotool", "windowsize", id, std::to_string(kWidth), "1"});
  const WindowPixels small = WaitForPixels(window, [](const WindowPixels& p) { return p.height >= 512; });
  EXPECT_GE(small.height, 512) << "the program keeps its minimum height";
  platform::RunChild({"xdotool", "windowsize", id, std::to_string(kWidth), std::to_string(kHeight)});
  WaitForPixels(window, [](const WindowPixels& p) { return p.height == kHeight; });
  WaitForTheCase(window);

  ASSERT_NO_FATAL_FAILURE(DragRoundTheSquare(window));
  ASSERT_TRUE(program.WaitForLog("FinalizeDrawnElement")) << program.Log();
  const WindowPixels shown =
      WaitForPixels(window, [&](const WindowPixels& p) { return ReportPixels(p, before) > 20000; });
  SaveWindowPixels(shown, "Program.ReportAfterOnePixel.png");
  EXPECT_GT(ReportPixels(shown, before), 20000) << "the report form is shown whole at the window's right";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Window 1024 x 768 after Accept, where the layout puts them on this machine's fonts: the master
// form's Quit, Home and Intelligence, the "Home?" question's Yes, the case start form's Male,
// Brain, first tumour ("Lung") and Finish, and the first partial match of the results page.
constexpr int kQuitX = 1006, kQuitY = 31;
constexpr int kHomeX = 834, kHomeY = 35;
constexpr int kIntelligenceX = 616, kIntelligenceY = 15;
constexpr int kYesX = 474, kYesY = 435;
constexpr int kMaleX = 361, kMaleY = 357;
constexpr int kBrainX = 352, kBrainY = 346;
constexpr int kLungX = 345, kLungY = 332;
constexpr int kFinishX = 310, kFinishY = 458;
constexpr int kSearchBoxX = 200, kSearchBoxY = 15;
constexpr int kFirstPartialMatchX = 251, kFirstPartialMatchY = 677;
// Where the pointer rests between steps: the empty scene, away from every form.
constexpr int kRestX = 900, kRestY = 700;
// The case start form, centred.
constexpr int kCaseStartLeft = 170, kCaseStartTop = 272, kCaseStartRight = 854, kCaseStartBottom = 495;

// Clicks, rests the pointer on the empty scene (no tooltip), waits for the frame to change from
// `before` and keeps it as `shot`.
WindowPixels ClickAndKeep(unsigned long window, int x, int y, const WindowPixels& before, const std::string& shot,
                          int least_change = 500) {
  Click(window, x, y);
  MoveTo(window, kRestX, kRestY);
  const WindowPixels after =
      WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, before) > least_change; });
  SaveWindowPixels(after, shot);
  std::printf("Kept %s\n", shot.c_str());
  return after;
}

// A single left click on a slice that holds a region wiped the region: the click was taken for a
// stroke of its own. A click is no outline: the slice keeps its region.
TEST(Program, AClickOnTheSliceKeepsItsRegion) {
  RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  WaitForPixels(window, [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500;
  });
  const auto finished_strokes = [&] {
    const std::string log = program.Log();
    int count = 0;
    for (size_t at = log.find("FinalizeDrawnElement"); at != std::string::npos; at = log.find("FinalizeDrawnElement", at + 1))
      ++count;
    return count;
  };
  constexpr int kInsetLeft = kSquareLeft + 10, kInsetTop = kSquareTop + 10;
  constexpr int kInsetRight = kSquareLeft + kSquareSide - 10, kInsetBottom = kSquareTop + kSquareSide - 10;
  constexpr int kFilled = (kSquareSide - 20) * (kSquareSide - 20) / 2;
  ASSERT_NO_FATAL_FAILURE(DragRoundTheSquare(window));
  const WindowPixels drawn = WaitForPixels(window, [&](const WindowPixels& p) {
    return DrawnAreaPixels(p, kInsetLeft, kInsetTop, kInsetRight, kInsetBottom) > kFilled;
  });
  ASSERT_GT(DrawnAreaPixels(drawn, kInsetLeft, kInsetTop, kInsetRight, kInsetBottom), kFilled) << "the region";
  const int strokes = finished_strokes();

  Click(window, kSquareLeft + kSquareSide / 2, kSquareTop + kSquareSide / 2);
  const auto deadline = Clock::now() + kPatience;
  while (finished_strokes() == strokes && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(finished_strokes(), strokes) << "the click reached the slice";
  MoveTo(window, kRestX, kRestY);
  const WindowPixels clicked = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, drawn) > 0; });
  SaveWindowPixels(clicked, "Program.RegionKeptAfterAClick.png");
  EXPECT_GT(DrawnAreaPixels(clicked, kInsetLeft, kInsetTop, kInsetRight, kInsetBottom), kFilled)
      << "the region stays; kept as Program.RegionKeptAfterAClick.png";
  EXPECT_GT(DrawnAreaPixels(clicked, 0, kPreviewTop, kPreviewRight, kHeight), 20) << "and its thumbnail";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// Pixels of the rectangle that are exactly the colour rgb (0xRRGGBB).
int PixelsOfColour(const WindowPixels& p, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += p.rgb[static_cast<size_t>(y) * p.width + x] == rgb;
  return count;
}

// Pixels of the rectangle that are the tooltip's border blue (0, 0, 250).
int BorderBluePixels(const WindowPixels& p, int x0, int y0, int x1, int y1) {
  return PixelsOfColour(p, 0x0000FA, x0, y0, x1, y1);
}

int WhitePixels(const WindowPixels& p, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      count += ((rgb >> 16) & 255) > 200 && ((rgb >> 8) & 255) > 200 && (rgb & 255) > 200;
    }
  return count;
}

// Whether the case start form is on screen: its navy face, not merely lit pixels (the demo chest's
// greys light most of that box too).
bool CaseStartFormUp(const WindowPixels& p) {
  int navy = 0;
  for (int y = kCaseStartTop; y < kCaseStartBottom; ++y)
    for (int x = kCaseStartLeft; x < kCaseStartRight; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      navy += static_cast<int>(rgb & 255) > static_cast<int>((rgb >> 16) & 255) + 12;
    }
  return navy > 100000;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb At(const WindowPixels& pixels, int x, int y) {
  const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
  return {static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255)};
}
// The scan alone draws neutral greys; an outline or a model over it adds its colour's tint.
bool Neutral(const Rgb& c) { return c.r == c.g && c.g == c.b; }

// The shown organs' colours as the saved scene gives them, and how a pixel's tint is matched to
// one: by the direction of (red - blue, green - blue), which blending over grey and lighting keep.
// The airways' light grey is left out: it does not tint.
struct OrganColour {
  const char* name;
  Rgb colour;
};
const OrganColour kOrganColours[] = {
    {"lungs", {150, 200, 255}},   {"nodule", {255, 230, 0}},  {"heart", {200, 30, 40}},
    {"aorta", {255, 0, 0}},       {"vessels", {190, 90, 210}}, {"oesophagus", {235, 150, 110}},
    {"bones", {255, 250, 220}}};
constexpr int kOrganCount = sizeof kOrganColours / sizeof kOrganColours[0];

// The organ whose tint the pixel has, or -1 for a neutral or unmatched pixel. The bones' ivory
// tints (spine, ribs and sternum) point the same way: they count as one.
int OrganOfTint(const Rgb& c, int least_tint) {
  const double u = c.r - c.b, v = c.g - c.b;
  if (std::hypot(u, v) < least_tint) return -1;
  int best = -1;
  double best_angle = 0.35;  // radians
  for (int i = 0; i < kOrganCount; ++i) {
    const Rgb& o = kOrganColours[i].colour;
    const double ou = o.r - o.b, ov = o.g - o.b;
    const double angle = std::abs(std::remainder(std::atan2(v, u) - std::atan2(ov, ou), 2 * M_PI));
    if (angle < best_angle) best_angle = angle, best = i;
  }
  return best;
}

// The scan's grey under a pixel: itself when neutral; under a tint of a known colour S laid with
// some opacity a over grey g (c = a S + (1 - a) g in every channel), a comes from the channels'
// differences, which g does not change, and then g. -1 when it cannot be told.
double ScanGrey(const Rgb& c, int organ) {
  if (organ < 0) return Neutral(c) ? c.r : -1;
  const Rgb& s = kOrganColours[organ].colour;
  const int sc[3] = {s.r, s.g, s.b}, cc[3] = {c.r, c.g, c.b};
  int i = 0, j = 1;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if (std::abs(sc[a] - sc[b]) > std::abs(sc[i] - sc[j])) i = a, j = b;
  const double opacity = static_cast<double>(cc[i] - cc[j]) / (sc[i] - sc[j]);
  if (opacity <= 0.05 || opacity >= 0.95) return -1;
  return ((c.r + c.g + c.b) - opacity * (s.r + s.g + s.b)) / 3 / (1 - opacity);
}

struct EdgeShare {
  int border = 0, onEdge = 0;
};

// For each organ tinted in the rectangle: the pixels on the border of its tint with the bare scan
// and how many of them have a scan edge (greys at least `contrast` apart) within 2 pixels.
std::vector<EdgeShare> OutlinesOnEdges(const WindowPixels& p, int x0, int y0, int x1, int y1, double contrast) {
  const int w = x1 - x0, h = y1 - y0;
  std::vector<int> organ(static_cast<size_t>(w) * h);
  std::vector<double> grey(organ.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = At(p, x0 + x, y0 + y);
      organ[static_cast<size_t>(y) * w + x] = OrganOfTint(c, 8);
      grey[static_cast<size_t>(y) * w + x] = ScanGrey(c, organ[static_cast<size_t>(y) * w + x]);
    }
  std::vector<EdgeShare> shares(kOrganCount);
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const int k = organ[static_cast<size_t>(y) * w + x];
      if (k < 0) continue;
      // A border against the bare scan only: where two tints meet (the aorta over the left lung),
      // the scan's grey under the blend of both cannot be told.
      const int sides[4] = {
          organ[static_cast<size_t>(y - 1) * w + x], organ[static_cast<size_t>(y + 1) * w + x],
          organ[static_cast<size_t>(y) * w + x - 1], organ[static_cast<size_t>(y) * w + x + 1]};
      const bool border =
          std::count(sides, sides + 4, -1) > 0 &&
          std::all_of(sides, sides + 4, [k](int side) { return side == k || side == -1; });
      if (!border) continue;
      double low = 1e9, high = -1e9;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const double g = grey[static_cast<size_t>(y + dy) * w + x + dx];
          if (g >= 0) low = std::min(low, g), high = std::max(high, g);
        }
      ++shares[static_cast<size_t>(k)].border;
      shares[static_cast<size_t>(k)].onEdge += high - low >= contrast;
    }
  return shares;
}

// Separated bands of the neutral greys in the rectangle: runs of grey levels that each hold at
// least 1 % of the pixels, apart from each other by at least 30 levels.
int IntensityBands(const WindowPixels& p, int x0, int y0, int x1, int y1) {
  std::vector<int> counts(256, 0);
  int total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (const Rgb c = At(p, x, y); Neutral(c)) ++counts[static_cast<size_t>(c.r)], ++total;
  int bands = 0, last = -1000;
  for (int level = 0; level < 256; ++level)
    if (counts[static_cast<size_t>(level)] * 100 >= total) {
      if (level - last >= 30) ++bands;
      last = level;
    }
  return bands;
}

TEST(Program, TheDemoPatientShowsItsAtlasOnTheOrgansOfItsScan) {
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  // Organs of the 3D quarter: those whose colour tints at least 150 of its pixels.
  const auto models_shown = [](const WindowPixels& p) {
    std::vector<int> tinted(kOrganCount, 0);
    for (int y = k3DTop; y < kHeight; ++y)
      for (int x = k3DLeft; x < kWidth; ++x)
        if (const int organ = OrganOfTint(At(p, x, y), 30); organ >= 0) ++tinted[static_cast<size_t>(organ)];
    return static_cast<int>(std::count_if(tinted.begin(), tinted.end(), [](int n) { return n >= 150; }));
  };
  const WindowPixels scene = WaitForPixels(window, [&](const WindowPixels& p) { return models_shown(p) >= 3; });
  SaveWindowPixels(scene, "Program.DemoPatientAfterAccept.png");
  EXPECT_GE(models_shown(scene), 3) << "organ models in their colours; kept as Program.DemoPatientAfterAccept.png";

  // The saved scene's 3D camera once showed the chest small, low and off to one side of its
  // quarter; now the models' tint is centred in the quarter and spans most of it.
  {
    long long sum_x = 0, sum_y = 0, tinted = 0;
    int left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (int y = k3DTop; y < kHeight; ++y)
      for (int x = k3DLeft; x < kWidth; ++x)
        if (OrganOfTint(At(scene, x, y), 30) >= 0) {
          sum_x += x, sum_y += y, ++tinted;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GT(tinted, 0);
    constexpr int kQuarterWidth = kWidth - k3DLeft, kQuarterHeight = kHeight - k3DTop;
    EXPECT_NEAR(static_cast<double>(sum_x) / tinted, k3DLeft + kQuarterWidth / 2.0, kQuarterWidth / 10.0);
    EXPECT_NEAR(static_cast<double>(sum_y) / tinted, k3DTop + kQuarterHeight / 2.0, kQuarterHeight / 10.0);
    EXPECT_GE((right - left) * 100, kQuarterWidth * 65) << "the chest's width in its quarter";
    EXPECT_GE((bottom - top) * 100, kQuarterHeight * 80) << "the chest's height in its quarter";
  }

  // The axial view's body: the slice is fitted in the column left of the 3D quarter, below the
  // bars. With the lungs and bones tinted, the greys left are the air, fat and soft tissue.
  constexpr int kBodyLeft = kSceneLeft + 10, kBodyTop = 230, kBodyRight = k3DLeft - 17, kBodyBottom = 470;
  EXPECT_GE(IntensityBands(scene, kBodyLeft, kBodyTop, kBodyRight, kBodyBottom), 3)
      << "air black, fat dark grey, soft tissue mid-grey";

  // Every organ tinted on the slice (the airways' light grey does not tell from the scan) has
  // its outline on an edge of the scan along at least 85 % of its length (measured on the slice's
  // own slab with both lungs filled: lungs 86 %, heart 87 %). The bones' tint also covers the
  // ribs, whose models are cut to the whole slab: a rib sloping through the slab shows its cut
  // longer than the slice's cross-section, so the bones' share is 70 % (measured 71 %).
  const std::vector<EdgeShare> shares = OutlinesOnEdges(scene, kBodyLeft, kBodyTop, kBodyRight, kBodyBottom, 20);
  int organs = 0;
  for (int k = 0; k < kOrganCount; ++k) {
    const EdgeShare& share = shares[static_cast<size_t>(k)];
    if (share.border < 40) continue;
    ++organs;
    const int percent = std::string(kOrganColours[k].name) == "bones" ? 70 : 85;
    EXPECT_GE(share.onEdge * 100, share.border * percent)
        << kOrganColours[k].name << ": " << share.onEdge << " of " << share.border << " border pixels on an edge";
  }
  EXPECT_GE(organs, 4) << "lungs, nodule, aorta, oesophagus, bones";
}

// The scan's body across the upper half of the scene area (above where the 3D view may lie): the
// columns of its neutral greys, and its middle.
struct BodySpan {
  int left = 0, right = 0, middle = 0;
};
BodySpan UpperBodySpan(const WindowPixels& p) {
  BodySpan span{p.width, 0, 0};
  for (int y = kSceneTop; y < k3DTop; ++y)
    for (int x = kSceneLeft; x < p.width; ++x)
      if (const Rgb c = At(p, x, y); Neutral(c) && c.r > 60)
        span.left = std::min(span.left, x), span.right = std::max(span.right, x);
  span.middle = (span.left + span.right) / 2;
  return span;
}

// Lung-tinted pixels of the upper half of the body left and right of its middle.
std::pair<int, int> LungPixelsBySide(const WindowPixels& p, const BodySpan& body) {
  int left = 0, right = 0;
  for (int y = kSceneTop; y < k3DTop; ++y)
    for (int x = body.left; x <= body.right; ++x)
      if (OrganOfTint(At(p, x, y), 8) == 0) (x < body.middle ? left : right) += 1;
  return {left, right};
}

// Pixels of the body on the slice with the nodule's strong yellow (the bones' ivory tints far
// less); only left of the 3D quarter, whose model of the nodule shows through the lung.
int NodulePixels(const WindowPixels& p, const BodySpan& body) {
  const Rgb& yellow = kOrganColours[1].colour;
  const double want = std::atan2(yellow.g - yellow.b, yellow.r - yellow.b);
  int count = 0;
  for (int y = kSceneTop; y < p.height; ++y)
    for (int x = body.left; x <= body.right && x < k3DLeft; ++x) {
      const Rgb c = At(p, x, y);
      const double u = c.r - c.b, v = c.g - c.b;
      count += std::hypot(u, v) > 80 && std::abs(std::atan2(v, u) - want) < 0.2;
    }
  return count;
}

// Pixels of the rectangle in the colour of the name label's text (128, 128, 255) over its black box.
int NameLabelPixels(const WindowPixels& p, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = std::max(y0, 0); y < y1 && y < p.height; ++y)
    for (int x = std::max(x0, 0); x < x1 && x < p.width; ++x) {
      const Rgb c = At(p, x, y);
      count += c.r >= 100 && c.r <= 150 && c.g >= 100 && c.g <= 150 && c.b >= 220;
    }
  return count;
}

// The name label's pixels where the program draws it for a pointer at (x, y): one line right of
// and above it, in the program's default font.
int NameLabelBesidePointer(const WindowPixels& p, int x, int y) {
  static const int line = [] {
    Font font;
    for (const char* family : {"Arial", "Helvetica", "Arial Bold"})
      if (font.Load(10, family, 8, 2)) break;
    return font.LineHeight();
  }();
  return NameLabelPixels(p, x + line - 2, y - line, x + line + 120, y);
}

// Steps from slice `from` to slice `to` with Up or Down, one press per logged step, then waits for
// a frame that differs from `before` and has stayed the same for two seconds (the last step drawn).
WindowPixels StepSlices(RunningProgram& program, unsigned long window, int from, int to,
                        const WindowPixels& before) {
  const bool up = to > from;
  for (int slice = from; slice != to;) {
    slice += up ? 1 : -1;
    platform::RunChild({"xdotool", "key", "--window", std::to_string(window), up ? "Up" : "Down"});
    EXPECT_TRUE(program.WaitForLog(std::string(up ? "Slice Up" : "Slice Down") +
                                   " (Slice=" + std::to_string(slice) + ")"))
        << program.Log();
  }
  WindowPixels last = before;
  auto unchanged_since = Clock::now();
  return WaitForPixels(window, [&](const WindowPixels& p) {
    if (DifferentPixels(p, last) != 0) last = p, unchanged_since = Clock::now();
    return DifferentPixels(p, before) > 100 &&
           Clock::now() - unchanged_since >= std::chrono::seconds(2);
  });
}

// The left lung showed only its outline, and the models showed one slice late: the nodule's
// yellow was missing on slice 85, where the CT shows it, and stood on slice 93, where it does not.
// Now both lungs are filled, and the nodule's yellow is on 85 and gone on 93.
TEST(Program, TheDemoPatientShowsBothLungsFilledAndTheNoduleOnItsOwnSlices) {
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels scene = WaitForPixels(window, [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500;
  });
  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "mousemove", "--window", std::to_string(window), "1",
                      std::to_string(kHeight - 2)});

  // The saved scene opens on the nodule's middle slice, 89.
  ASSERT_TRUE(program.WaitForLog("Scene loaded from ")) << program.Log();
  const WindowPixels at85 = StepSlices(program, window, 89, 85, scene);
  SaveWindowPixels(at85, "Program.DemoPatientSlice85.png");
  const BodySpan body = UpperBodySpan(at85);
  ASSERT_GT(body.right - body.left, 200)
      << "the chest on the scan; kept as Program.DemoPatientSlice85.png";
  const auto [right_lung, left_lung] = LungPixelsBySide(at85, body);
  EXPECT_GT(right_lung, 2000) << "the patient's right lung, on the view's left";
  EXPECT_GT(left_lung, 2000) << "the patient's left lung, on the view's right";
  EXPECT_GT(NodulePixels(at85, body), 50) << "the nodule on slice 85";

  const WindowPixels at93 = StepSlices(program, window, 85, 93, at85);
  SaveWindowPixels(at93, "Program.DemoPatientSlice93.png");
  EXPECT_LT(NodulePixels(at93, body), 5)
      << "no nodule on slice 93; kept as Program.DemoPatientSlice93.png";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The demo patient's outline file cut in half: the message box named the file and the fault, and
// the view stayed black at slice 0 with the intact CT unseen. Now the CT shows without the atlas.
TEST(Program, ADamagedAtlasFileLeavesTheScanShownBesideTheMessage) {
  const auto chest_with_cut_outlines = [](const TempFolder& base) {
    MakeChestDemoData(base);
    const std::filesystem::path outlines = base / "Viewer/Zodu/B5.zip.tiny";
    std::filesystem::resize_file(outlines, std::filesystem::file_size(outlines) / 2);
  };
  RunningProgram program("1024\n768\n", chest_with_cut_outlines, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const std::vector<std::string> told = MessagesStartingWith(program.Log(), {"MESSAGE = "});
  ASSERT_EQ(told.size(), 1u) << program.Log();
  EXPECT_NE(told[0].find("/Viewer/Zodu/B5.zip.tiny: "), std::string::npos) << told[0];

  // The scan's greys left of the box, which stands in the middle of the window.
  const auto scan_greys = [](const WindowPixels& p) {
    int grey = 0;
    for (int y = kSceneTop; y < kHeight; y += 2)
      for (int x = kSceneLeft; x < kWidth / 4; x += 2)
        if (const Rgb c = At(p, x, y); std::max({c.r, c.g, c.b}) > 20 &&
                                       std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 12)
          ++grey;
    return grey;
  };
  const WindowPixels shown =
      WaitForPixels(window, [&](const WindowPixels& p) { return scan_greys(p) > 2000; });
  SaveWindowPixels(shown, "Program.DamagedAtlasFileScanShown.png");
  EXPECT_GT(scan_greys(shown), 2000) << "the CT; kept as Program.DamagedAtlasFileScanShown.png";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The 3D view took the window's lower-right quarter over the axial view and cut away the slice's
// right part (the patient's left chest wall and lung). Now the slice is fitted beside the quarter:
// the whole body shows, with black between it and the 3D view. And a structure's name labels the
// scene under the pointer only: hovering the text viewer's link of the right lung drew the name
// over the viewer's text.
TEST(Program, TheDemoPatientsWholeSliceShowsBesideTheThreeDViewAndNamesLabelOnlyTheScene) {
  constexpr int kW = 1280, kH = 800, kLeft3D = kW / 2, kTop3D = kH / 2;
  RunningProgram program("1280\n800\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kW, kH));
  const auto lung_tint = [](const WindowPixels& p, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += OrganOfTint(At(p, x, y), 30) == 0;
    return count;
  };
  // The axial view's part: right of the area preview, below the area-of-interest bar, left of
  // the 3D view; the body's middle is the middle of that column.
  constexpr int kAxialLeft = 128, kAxialTop = 150, kBodyMiddle = (kAxialLeft + kLeft3D) / 2;
  const WindowPixels scene = WaitForPixels(window, [&](const WindowPixels& p) {
    return lung_tint(p, kLeft3D, kTop3D, kW, kH) > 1000 && lung_tint(p, kAxialLeft, kAxialTop, kBodyMiddle, kH) > 1000;
  });
  SaveWindowPixels(scene, "Program.DemoPatientWholeSliceBesideTheThreeDView.png");
  std::printf("Kept Program.DemoPatientWholeSliceBesideTheThreeDView.png\n");
  EXPECT_EQ(CountLitPixels(scene, kLeft3D - 3, kTop3D, kLeft3D, kH), 0)
      << "nothing of the slice runs into the 3D view's left edge";
  EXPECT_EQ(CountLitPixels(scene, kLeft3D, kTop3D - 3, kW, kTop3D), 0) << "nor above it";
  // The body's scan on both sides of its middle: the patient's right and left chest.
  const auto scan_grey = [](const WindowPixels& p, int x0, int y0, int x1, int y1) {
    int grey = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) grey += Neutral(At(p, x, y)) && At(p, x, y).r > 40;
    return grey;
  };
  EXPECT_GT(scan_grey(scene, kAxialLeft, kAxialTop, kBodyMiddle, kH), 10000) << "the right chest, left in the view";
  EXPECT_GT(scan_grey(scene, kBodyMiddle, kAxialTop, kLeft3D, kH), 10000) << "the left chest, right in the view";
  EXPECT_GT(lung_tint(scene, kAxialLeft, kAxialTop, kBodyMiddle, kH), 1000) << "the right lung";
  EXPECT_GT(lung_tint(scene, kLeft3D, kTop3D, kW, kH), 1000) << "the lungs' models in the 3D view";

  // On the right lung's outline the label names it, one line right of and above the pointer.
  const auto label_at = NameLabelBesidePointer;
  // The pointer is moved on to it again while waiting: a move that comes while a load after the
  // case's start still runs under the busy screen reaches no control.
  constexpr int kModelX = 220, kModelY = 421;
  int nudge = 0;
  const WindowPixels named = WaitForPixels(window, [&](const WindowPixels& p) {
    if (label_at(p, kModelX, kModelY) > 20) return true;
    MoveTo(window, kModelX - (++nudge % 2), kModelY);
    MoveTo(window, kModelX, kModelY);
    return false;
  });
  SaveWindowPixels(named, "Program.NameLabelOverTheScene.png");
  EXPECT_GT(label_at(named, kModelX, kModelY), 20) << "the name beside the pointer over the scene";

  // The text viewer of the right lung, over the axial view; the pointer on its structure link.
  Click(window, kSearchBoxX, kSearchBoxY);
  platform::RunChild({"xdotool", "type", "--window", std::to_string(window), "--delay", "80", "Right lung"});
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "Return"});
  const WindowPixels viewer = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, named) > 20000; });
  ASSERT_GT(DifferentPixels(viewer, named), 20000) << "the text viewer opened";
  constexpr int kLinkX = 248, kLinkY = 253;  // "Right lung" under "Name" on the page
  // The hovered link turns white.
  const WindowPixels over_form = WaitForPixels(window, [&](const WindowPixels& p) {
    if (WhitePixels(p, kLinkX - 25, kLinkY - 8, kLinkX + 25, kLinkY + 8) > 20) return true;
    MoveTo(window, kLinkX - (++nudge % 2), kLinkY);
    MoveTo(window, kLinkX, kLinkY);
    return false;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const WindowPixels settled = ReadWindowPixels(window);
  SaveWindowPixels(settled, "Program.NoNameLabelOverTheTextViewer.png");
  EXPECT_GT(WhitePixels(over_form, kLinkX - 25, kLinkY - 8, kLinkX + 25, kLinkY + 8), 20) << "the link hovered";
  EXPECT_EQ(label_at(settled, kLinkX, kLinkY), 0) << "no name drawn over the viewer";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The pixels of the 3D quarter that an organ model's colour tints.
int QuarterTintedPixels(const WindowPixels& p) {
  int tinted = 0;
  for (int y = k3DTop; y < kHeight; ++y)
    for (int x = k3DLeft; x < kWidth; ++x) tinted += OrganOfTint(At(p, x, y), 30) >= 0;
  return tinted;
}

// A right drag in the 3D view was handled and drawn motion event by motion event, and went on
// turning long after the pointer had stopped. Now the motion waiting behind a move is merged into
// it: after a fast drag of 150 steps the view shows a few pictures at most (the turned view, its
// hover highlight) and rests, however slowly the frames come. On the way, the first move after
// Accept names the model under the pointer.
TEST(Program, AFastRightDragInTheThreeDViewIsDrawnAtItsEndAndNotStepByStep) {
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const auto quarter_changes = [](const WindowPixels& a, const WindowPixels& b) {
    int different = 0;
    for (int y = k3DTop; y < kHeight; ++y)
      for (int x = k3DLeft; x < kWidth; ++x)
        different += a.rgb[static_cast<size_t>(y) * a.width + x] != b.rgb[static_cast<size_t>(y) * b.width + x];
    return different;
  };
  const WindowPixels models =
      WaitForPixels(window, [&](const WindowPixels& p) { return QuarterTintedPixels(p) > 3000; });
  ASSERT_GT(QuarterTintedPixels(models), 3000) << "the organ models";

  // The first move after Accept reaches the scene: the Accept button, hidden with its form under
  // the pointer, took it and the model under the pointer went unnamed. The pointer then goes to
  // the drag's start, clear of the models, and the name goes: that move's pick is done before the
  // drag, which is measured alone.
  constexpr int kModelX = k3DLeft + 180, kModelY = k3DTop + 180;
  constexpr int kDragX = k3DLeft + 40, kDragY = kHeight - 12;
  MoveTo(window, kModelX, kModelY);
  const WindowPixels named =
      WaitForPixels(window, [&](const WindowPixels& p) { return NameLabelBesidePointer(p, kModelX, kModelY) > 20; });
  SaveWindowPixels(named, "Program.FirstMoveAfterAcceptNamesTheModel.png");
  EXPECT_GT(NameLabelBesidePointer(named, kModelX, kModelY), 20) << "the first move after Accept named the model";
  MoveTo(window, kDragX, kDragY);
  const WindowPixels start =
      WaitForPixels(window, [&](const WindowPixels& p) { return NameLabelBesidePointer(p, kModelX, kModelY) == 0; });
  ASSERT_EQ(NameLabelBesidePointer(start, kModelX, kModelY), 0) << "the name gone with the pointer";

  // 150 steps of 2 pixels along the quarter's bottom edge, without a pause.
  const std::string id = std::to_string(window);
  std::vector<std::string> command = {"xdotool", "mousemove", "--window", id, std::to_string(kDragX),
                                      std::to_string(kDragY), "mousedown", "3"};
  for (int step = 1; step <= 150; ++step)
    for (const std::string& part : {std::string("mousemove"), std::string("--window"), id,
                                    std::to_string(kDragX + 2 * step), std::to_string(kDragY)})
      command.push_back(part);
  command.push_back("mouseup");
  command.push_back("3");

  // The quarter's pictures after the drag until it has not changed for three seconds. A drag that
  // comes while a load after the case's start still runs under the busy screen reaches no control:
  // it is made again (at most four times) while nothing changed.
  int pictures = 0;
  WindowPixels last = start;
  auto unchanged_since = Clock::now();
  const auto deadline = Clock::now() + kPatience;
  WindowReader reader(window);
  for (int attempt = 0; attempt < 4 && pictures == 0; ++attempt) {
    platform::RunChild(command);
    unchanged_since = Clock::now();
    while (Clock::now() - unchanged_since < std::chrono::seconds(3) && Clock::now() < deadline) {
      const WindowPixels& now = reader.Read();
      if (quarter_changes(now, last) > 0) {
        ++pictures;
        last = now;
        unchanged_since = Clock::now();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  SaveWindowPixels(last, "Program.ThreeDViewAfterAFastDrag.png");
  EXPECT_GT(quarter_changes(start, last), 1000) << "the drag turned the view";
  EXPECT_LE(pictures, 6) << "the turn was drawn at its end, not step by step";
  EXPECT_GE(Clock::now() - unchanged_since, std::chrono::seconds(3)) << "and the view came to rest";

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

// The window destroyed from outside (a crashed window manager, a logout) ended the run on Xlib's
// BadWindow error, with no "Goodbye" and the received objects left in Scratch/; after Accept,
// frames still drawn into the destroyed window (the busy screen's during the load, the scene's
// with the demo patient open) ended it with a segfault in the GL driver, and the client killed
// (the connection broken) with Xlib's exit status 1. Now the run ends as on Quit in each: status
// 0, Scratch/ removed, the log closed with "Goodbye".
TEST(Program, TheWindowDestroyedFromOutsideEndsTheRunAsQuitDoes) {
  enum class Stage { kBeforeAccept, kDuringTheLoad, kDemoPatientOpen };
  struct Case {
    const char* name;
    Stage stage;
    std::vector<std::string> command;  // the window's id follows
  };
  const std::vector<Case> cases = {
      {"closed before Accept", Stage::kBeforeAccept, {"xdotool", "windowclose"}},
      {"closed during the load after Accept", Stage::kDuringTheLoad, {"xdotool", "windowclose"}},
      {"closed with the demo patient open", Stage::kDemoPatientOpen, {"xdotool", "windowclose"}},
      {"its client killed with the demo patient open", Stage::kDemoPatientOpen, {"xkill", "-id"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool demo = c.stage != Stage::kBeforeAccept;
    RunningProgram program("1024\n768\n", demo ? MakeChestDemoData : nullptr,
                           {"--dicom-port", "0"});
    const unsigned long window = program.FindWindow();
    ASSERT_NE(window, 0u) << program.Log();
    ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
    if (demo) {
      WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });
      Click(window, AgreementButtons().accept_x, AgreementButtons().y);
      // The scan is read next, step by step under the busy screen.
      ASSERT_TRUE(program.WaitForLog("Loading Volume")) << program.Log();
    }
    if (c.stage == Stage::kDemoPatientOpen) {
      const WindowPixels open = WaitForPixels(
          window, [](const WindowPixels& p) { return QuarterTintedPixels(p) > 3000; });
      ASSERT_GT(QuarterTintedPixels(open), 3000) << "the organ models";
      SaveWindowPixels(open, "Program.DemoPatientOpenBeforeTheWindowIsDestroyed.png");
    }
    const std::string scratch = program.Base() / "Scratch";
    ASSERT_TRUE(std::filesystem::is_directory(scratch)) << "the receiver's storage folder";
    program.Base().WriteFile("Scratch/received.dcm", std::string(4096, 'x'));
    std::vector<std::string> command = c.command;
    command.push_back(std::to_string(window));
    platform::RunChild(command);

    EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
    ExpectEndsWithMainLoopAndGoodbye(program.Log());
    EXPECT_FALSE(std::filesystem::exists(scratch)) << "Scratch/ removed";
  }
}

// Shift+Escape tapped while the busy screen was up (the body area loading after Accept) was lost:
// the load's message pump let both the press and the release through, and the loop, back from the
// load, found the keys up. Now the press is kept, and the run ends as soon as the load returns.
TEST(Program, AShiftEscapeTapDuringTheLoadEndsTheRunWhenTheLoadReturns) {
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });
  Click(window, AgreementButtons().accept_x, AgreementButtons().y);
  // The scan is read next, step by step under the busy screen.
  ASSERT_TRUE(program.WaitForLog("Loading Volume")) << program.Log();
  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "shift+Escape"});

  EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
  const std::string log = program.Log();
  EXPECT_NE(log.find("Go Button (Only Body Area) (BodyArea=5)"), std::string::npos) << "the load ran to its end\n"
                                                                                    << log;
  ExpectEndsWithMainLoopAndGoodbye(log);
}

// What a new user meets first, on the demo case with a link server that then stops: the tooltip
// of the Quit button at the window's right edge, the Intelligence toggle, Home and Yes leading to
// the case start form, a case chosen there and opened by Finish, a structure's text that the
// stopped server never sends, and a quick tap of Shift+Escape that ends the run.
TEST(Program, WhatANewUserMeetsFirst) {
  TempFolder served;
  served.WriteFile("Texts/1001.txt", "Structure 1\nServed.");
  linkserver::LinkServerOptions options;
  options.folder = served.Path();
  linkserver::LinkServer server(options);
  ASSERT_TRUE(server.Start());
  const uint16_t port = server.Port();
  RunningProgram program(
      "1024\n768\n",
      [port](const TempFolder& base) {
        MakeDemoData(base);
        PointAtLinkServer(base, port);
      },
      {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels scene = WaitForPixels(window, [](const WindowPixels& p) {
    const auto [grey, coloured] = ScanAndColouredPixels(p);
    return grey > kScanShown && coloured > 500;
  });

  // The Quit button's tooltip after more than a second: a box ending at the window's right edge,
  // over the master form and the bar below it, with its text in it.
  MoveTo(window, kQuitX, kQuitY);
  MoveTo(window, kQuitX, kQuitY + 1);
  const int tipTop = kQuitY + 1 + 20;
  const WindowPixels tip = WaitForPixels(window, [&](const WindowPixels& p) {
    return BorderBluePixels(p, kWidth - 1, tipTop, kWidth, tipTop + 20) > 10;
  });
  SaveWindowPixels(tip, "Program.TooltipAtTheRightEdge.png");
  EXPECT_GT(BorderBluePixels(tip, kWidth - 1, tipTop, kWidth, tipTop + 20), 10) << "its right edge, in the window";
  EXPECT_GT(WhitePixels(tip, kWidth - 160, tipTop, kWidth, tipTop + 20), 60) << "its text";
  EXPECT_GT(BorderBluePixels(tip, kWidth - 160, tipTop, kWidth - 100, tipTop + 1), 20) << "its top edge";

  // Intelligence opens the logic search form in front and closes it again.
  MoveTo(window, kRestX, kRestY);
  const WindowPixels rest = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, scene) < 2000; });
  const WindowPixels logic =
      ClickAndKeep(window, kIntelligenceX, kIntelligenceY, rest, "Program.IntelligenceOpen.png", 50000);
  EXPECT_GT(DifferentPixels(logic, rest), 50000) << "the logic search form";
  Click(window, kIntelligenceX, kIntelligenceY);
  MoveTo(window, kRestX, kRestY);
  const WindowPixels closed = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, rest) < 2000; });
  SaveWindowPixels(closed, "Program.IntelligenceClosed.png");
  EXPECT_LT(DifferentPixels(closed, rest), 2000) << "closed again";

  // Home, Yes: the case start form comes and stays.
  Click(window, kHomeX, kHomeY);
  ASSERT_TRUE(program.WaitForLog("Home Button Hit")) << program.Log();
  MoveTo(window, kRestX, kRestY);
  const WindowPixels question = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, closed) > 5000; });
  SaveWindowPixels(question, "Program.CaseStart.0.HomeQuestion.png");
  Click(window, kYesX, kYesY);
  ASSERT_TRUE(program.WaitForLog("User Selected To Go Home")) << program.Log();
  MoveTo(window, kRestX, kRestY);
  const auto form_up = CaseStartFormUp;
  const WindowPixels home = WaitForPixels(window, form_up);
  SaveWindowPixels(home, "Program.CaseStart.1.Form.png");
  ASSERT_TRUE(form_up(home)) << "the case start form is on screen";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(form_up(ReadWindowPixels(window))) << "and stays there";

  const WindowPixels sex = ClickAndKeep(window, kMaleX, kMaleY, home, "Program.CaseStart.2.Male.png");
  const WindowPixels area = ClickAndKeep(window, kBrainX, kBrainY, sex, "Program.CaseStart.3.Brain.png");
  ClickAndKeep(window, kLungX, kLungY, area, "Program.CaseStart.4.Lung.png");
  Click(window, kFinishX, kFinishY);
  ASSERT_TRUE(program.WaitForLog("InfoFormTitle='Male Lung")) << program.Log();
  MoveTo(window, kRestX, kRestY);
  const WindowPixels opened = WaitForPixels(
      window, [&](const WindowPixels& p) { return !form_up(p) && ScanAndColouredPixels(p).first > kScanShown; });
  SaveWindowPixels(opened, "Program.CaseStart.5.CaseOpened.png");
  EXPECT_FALSE(form_up(opened));
  EXPECT_GT(ScanAndColouredPixels(opened).first, kScanShown) << "the chosen case's scan";
  const std::string log = program.Log();
  EXPECT_NE(log.find("BodyAreaNumber=5", log.find("User Selected To Go Home")), std::string::npos) << log;

  // The link server stops; a structure's page asked for then says that it did not answer.
  server.Stop();
  Click(window, kSearchBoxX, kSearchBoxY);
  platform::RunChild({"xdotool", "type", "--window", std::to_string(window), "--delay", "80", "Structure 0"});
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "Return"});
  MoveTo(window, kRestX, kRestY);
  const WindowPixels results = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, opened) > 20000; });
  SaveWindowPixels(results, "Program.TextViewer.0.Results.png");
  Click(window, kFirstPartialMatchX, kFirstPartialMatchY);
  ASSERT_TRUE(program.WaitForLog("Navigate To URL (UID=5000001)")) << program.Log();
  ASSERT_TRUE(program.WaitForLog("Text Request Unanswered (UID=5000001)")) << program.Log();
  MoveTo(window, kRestX, kRestY + 1);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  SaveWindowPixels(ReadWindowPixels(window), "Program.TextViewer.1.ServerDidNotAnswer.png");

  // Shift+Escape tapped (pressed and released at once) ends the run.
  platform::RunChild({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  platform::RunChild({"xdotool", "key", "--window", std::to_string(window), "shift+Escape"});
  EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
  // (The link's shutdown lines come between the loop's end and the last line.)
  const std::vector<std::string> lines = Lines(program.Log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(Message(lines.back()), "Goodbye. LogOffQuit=0") << program.Log();
}

// Home, Yes and a tumour case chosen on the case start form (Male, Brain, Lung, Finish), each step
// kept as "<shots>.<n>.<step>.png" from `first`; the frame once the case is open.
WindowPixels OpenTumourCase(const RunningProgram& program, unsigned long window, const std::string& shots, int first) {
  const WindowPixels before = ReadWindowPixels(window);
  Click(window, kHomeX, kHomeY);
  EXPECT_TRUE(program.WaitForLog("Home Button Hit")) << program.Log();
  MoveTo(window, kRestX, kRestY);
  const WindowPixels question = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, before) > 5000; });
  SaveWindowPixels(question, shots + "." + std::to_string(first) + ".Home.png");
  const WindowPixels form =
      ClickAndKeep(window, kYesX, kYesY, question, shots + "." + std::to_string(first + 1) + ".Yes.png");
  const WindowPixels sex = ClickAndKeep(window, kMaleX, kMaleY, form, shots + ".Male.png");
  const WindowPixels area = ClickAndKeep(window, kBrainX, kBrainY, sex, shots + ".Brain.png");
  ClickAndKeep(window, kLungX, kLungY, area, shots + ".Lung.png");
  Click(window, kFinishX, kFinishY);
  EXPECT_TRUE(program.WaitForLog("InfoFormTitle='Male Lung")) << program.Log();
  MoveTo(window, kRestX, kRestY);
  const WindowPixels opened = WaitForPixels(
      window, [&](const WindowPixels& p) { return !CaseStartFormUp(p) && ScanAndColouredPixels(p).first > kScanShown; });
  SaveWindowPixels(opened, shots + "." + std::to_string(first + 2) + ".TumourCase.png");
  return opened;
}

// A step of a program test waits for what it needs this long at most: a frame comes within a
// second or two even under the sanitizers on a busy machine; only loads take longer.
constexpr auto kStepPatience = std::chrono::seconds(45);

// Polls the window until `ready` holds for its pixels; when it does not hold within `bound` the
// test fails there, naming `step`. The last pixels read.
template <typename Ready>
WindowPixels WaitForStep(unsigned long window, const std::string& step, Ready ready,
                         std::chrono::seconds bound = kStepPatience) {
  const auto deadline = Clock::now() + bound;
  WindowReader reader(window);
  const WindowPixels* pixels = &reader.Read();
  while (!ready(*pixels)) {
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "gave up after " << bound.count() << " s waiting for: " << step;
      return *pixels;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pixels = &reader.Read();
  }
  return *pixels;
}

// Waits (bounded, naming the step) until two reads half a second apart are the same: a frame at
// rest. A slide draws a frame every few milliseconds, so a still picture is no frame between reads.
WindowPixels WaitForRest(unsigned long window, const std::string& step) {
  WindowPixels previous = ReadWindowPixels(window);
  return WaitForStep(window, step, [&](const WindowPixels& p) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const WindowPixels now = ReadWindowPixels(window);
    const bool still = DifferentPixels(now, previous) == 0 && DifferentPixels(now, p) == 0;
    previous = now;
    return still;
  });
}

// Where the key panel and the alignment tool stand in the 1024 x 768 window on this machine's
// fonts: the panel's tab at the left edge (below the auto-hide box on it), its "QuadView" switch
// once the panel is in, the tool's "Align" switch and the middle of its axial key view.
constexpr int kKeyTabX = 10, kKeyTabY = 480;
constexpr int kQuadViewX = 36, kQuadViewY = 595;
constexpr int kAlignX = 211, kAlignY = 360;
constexpr int kAxialKeyX = 400, kAxialKeyY = 260;
// Part of the panel's sagittal key view that the scene leaves black while the panel is out.
int KeyPanelPixels(const WindowPixels& p) { return CountLitPixels(p, 140, 570, 330, 700); }

// Waits for the key panel to hide, moves onto its tab, waits for the panel to stand still in the
// window and presses its alignment switch; the tool's frame. Steps kept from shot number `first`.
// The panel slid only in the frames that input or the caret's blink brought, so a test that took
// two equal reads for a panel at rest clicked beside a panel still on its way, and then waited its
// whole patience at every later step. A slide now draws its own frames; each step here waits a
// bounded time and says which step it gave up on.
WindowPixels OpenAlignmentTool(unsigned long window, const std::string& shots, int first) {
  // The panel hides a second after the case opens, in frames of its own.
  MoveTo(window, kRestX, kRestY);
  WaitForStep(window, "the key panel to hide",
              [](const WindowPixels& p) { return KeyPanelPixels(p) < 100; });
  for (int step = 0; step < 3; ++step) {
    MoveTo(window, kKeyTabX + step, kKeyTabY + step);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const WindowPixels hovered =
      WaitForStep(window, "the key panel to slide in under the pointer on its tab",
                  [](const WindowPixels& p) { return KeyPanelPixels(p) > 2000; });
  SaveWindowPixels(hovered, shots + "." + std::to_string(first) + ".TabHovered.png");
  const WindowPixels panel = WaitForRest(window, "the key panel to stand still");
  SaveWindowPixels(panel, shots + "." + std::to_string(first + 1) + ".Panel.png");
  Click(window, kQuadViewX, kQuadViewY);
  const WindowPixels tool =
      WaitForStep(window, "the alignment tool to open after a click on QuadView",
                  [&](const WindowPixels& p) { return DifferentPixels(p, panel) > 100000; });
  SaveWindowPixels(tool, shots + "." + std::to_string(first + 2) + ".AlignmentTool.png");
  return tool;
}

// The atlas's translation in the atlas alignment file of the base folder ("TX TY TZ"); empty
// when there is none.
std::string AtlasTranslation(const TempFolder& base) {
  const std::string folder = base / "Viewer/Zodu/SaveFiles";
  if (!std::filesystem::exists(folder)) return "";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string text = ReadWholeFile(entry.path());
    const std::size_t at = text.find("<Template");
    if (at == std::string::npos) continue;
    std::string values;
    for (const char* axis : {"<TX Value=\"", "<TY Value=\"", "<TZ Value=\""}) {
      const std::size_t start = text.find(axis, at) + std::strlen(axis);
      values += (values.empty() ? "" : " ") + text.substr(start, text.find('"', start) - start);
    }
    return values;
  }
  return "";
}

// The atlas's translation once the alignment file holds one other than `unwanted`: the file is
// written when the drag or click has ended, which can come after the frame that shows the press.
// Empty when none comes within a step's patience.
std::string AtlasTranslationOnceSaved(const TempFolder& base, const std::string& unwanted) {
  const auto deadline = Clock::now() + kStepPatience;
  std::string values = AtlasTranslation(base);
  while ((values.empty() || values.rfind(unwanted, 0) == 0) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    values = AtlasTranslation(base);
  }
  return values;
}

// In a case with a tumour the key panel's tab lay under the column of region thumbnails and the
// panel never came: the alignment tool was out of reach. Now the tab brings the panel, its switch
// the tool, a drag with "Align" on moves the atlas, and the move is read back after a restart.
TEST(Program, TheKeyPanelOpensTheAlignmentToolWhoseMoveIsKeptAcrossARestart) {
  const std::string shots = "Program.KeyPanel";
  std::string moved;
  TempFolder kept;
  {
    RunningProgram program("1024\n768\n", MakeDemoData, {"--dicom-port", "0"});
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
    WaitForPixels(window, [](const WindowPixels& p) { return ScanAndColouredPixels(p).first > kScanShown; });
    OpenTumourCase(program, window, shots, 0);
    const WindowPixels tool = OpenAlignmentTool(window, shots, 3);
    const WindowPixels align = ClickAndKeep(window, kAlignX, kAlignY, tool, shots + ".6.AlignOn.png", 100);

    Drag(window, "1", kAxialKeyX, kAxialKeyY, 40, 24);
    MoveTo(window, kRestX, kRestY);
    const WindowPixels after = WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, align) > 0; });
    SaveWindowPixels(after, shots + ".7.AtlasMoved.png");
    moved = AtlasTranslationOnceSaved(program.Base(), "0.00000 0.00000");
    EXPECT_NE(moved, "") << "the atlas alignment file";
    EXPECT_NE(moved.rfind("0.00000 0.00000", 0), 0u) << moved << ": the drag moved the atlas";
    EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
    std::filesystem::copy(program.Base() / "Viewer/Zodu/SaveFiles", kept.Path(),
                          std::filesystem::copy_options::recursive);
  }

  // Started again on the same demo data and the files the first run saved, the same case reads the
  // alignment back: a click in the axial key view (which saves it) writes the same move.
  RunningProgram again("1024\n768\n",
                       [&](const TempFolder& base) {
                         MakeDemoData(base);
                         std::filesystem::copy(kept.Path(), base / "Viewer/Zodu/SaveFiles",
                                               std::filesystem::copy_options::recursive);
                       },
                       {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(again, window));
  WaitForPixels(window, [](const WindowPixels& p) { return ScanAndColouredPixels(p).first > kScanShown; });
  OpenTumourCase(again, window, shots + ".Restart", 0);
  const WindowPixels tool = OpenAlignmentTool(window, shots + ".Restart", 3);
  ClickAndKeep(window, kAxialKeyX, kAxialKeyY, tool, shots + ".8.AfterRestart.png", 0);
  EXPECT_EQ(AtlasTranslation(again.Base()), moved);
  EXPECT_EQ(EndWithShiftEscape(again, window), 0) << again.Log();
}

// The master form's background swatch, and the colour picker it opens: its green preset and Save.
constexpr int kBackgroundSwatchX = 799, kBackgroundSwatchY = 15;
constexpr int kGreenPresetX = 586, kGreenPresetY = 386;
constexpr int kPickerSaveX = 558, kPickerSaveY = 734;
constexpr uint32_t kPresetGreen = 0x00FF00;

int DarkPixels(const WindowPixels& p, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      count += ((rgb >> 16) & 255) < 24 && ((rgb >> 8) & 255) < 24 && (rgb & 255) < 24;
    }
  return count;
}

// With a green background chosen, the dark pixels of the demo patient's CT (the air in and
// around the lungs) showed exactly that green: the scan slice let the background through. The
// slice is opaque: its dark pixels stay black and the green shows only beside the scan.
TEST(Program, AChosenBackgroundShowsBesideTheScanNeverThroughIt) {
  RunningProgram program("1024\n768\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window));
  const WindowPixels scene =
      WaitForPixels(window, [](const WindowPixels& p) { return ScanAndColouredPixels(p).first > kScanShown; });
  const WindowPixels picker = ClickAndKeep(window, kBackgroundSwatchX, kBackgroundSwatchY, scene,
                                           "Program.GreenBackground.0.Picker.png");
  // The picker shows its choice at once: the green fills the scene beside the scan.
  Click(window, kGreenPresetX, kGreenPresetY);
  MoveTo(window, kRestX, kRestY);
  const auto green_beside = [](const WindowPixels& p) {
    return PixelsOfColour(p, kPresetGreen, kSceneLeft, kSceneTop, kWidth, kHeight) > 20000;
  };
  const WindowPixels green = WaitForPixels(window, green_beside);
  SaveWindowPixels(green, "Program.GreenBackground.1.Chosen.png");
  ASSERT_TRUE(green_beside(green)) << "kept as Program.GreenBackground.1.Chosen.png";

  // The air in front of the chest, above the picker and clear of the orientation labels: the slice
  // is fitted in the column left of the 3D quarter.
  constexpr int kAirLeft = kSceneLeft + 12, kAirTop = 176, kAirRight = k3DLeft - 12, kAirBottom = 220;
  EXPECT_GT(DarkPixels(green, kAirLeft, kAirTop, kAirRight, kAirBottom),
            (kAirRight - kAirLeft) * (kAirBottom - kAirTop) * 9 / 10)
      << "the scan's air, black";
  EXPECT_EQ(PixelsOfColour(green, kPresetGreen, kAirLeft, kAirTop, kAirRight, kAirBottom), 0)
      << "no background through the scan";

  // Saved, the picker closes over the whole slice (the lungs' air black too).
  Click(window, kPickerSaveX, kPickerSaveY);
  MoveTo(window, kRestX, kRestY);
  SaveWindowPixels(WaitForPixels(window, [&](const WindowPixels& p) { return DifferentPixels(p, green) > 50000; }),
                   "Program.GreenBackground.2.Saved.png");

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
}

TEST(Program, DeclineEndsTheRun) {
  RunningProgram program("1024\n768\n");
  const unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  WaitForPixels(window, [](const WindowPixels& p) { return AgreementPixels(p) > 1000; });

  Click(window, AgreementButtons().decline_x, AgreementButtons().y);
  EXPECT_EQ(program.WaitForExit(), 0) << program.Log();
  const std::string log = program.Log();
  const std::size_t declined = log.find("User declined the terms of the agreement");
  ASSERT_NE(declined, std::string::npos) << log;
  EXPECT_EQ(log.find("Make Dazo"), std::string::npos);
  EXPECT_LT(declined, log.find("Goodbye. LogOffQuit=0"));
  ExpectEndsWithMainLoopAndGoodbye(log);
}

// The program could never install an update: its update key was a built-in empty default that
// nothing set. Now it takes the key from its settings file, installs a signed update from the
// update service on its timer, and refuses the same update when it comes again.
TEST(Program, InstallsASignedUpdateWithTheKeyOfItsSettingsFileAndRefusesItsReplay) {
  std::string secret, open;
  ASSERT_TRUE(GenerateUpdateKeyPair(secret, open));
  TempFolder update, uploads;
  update.WriteFile("tool.dat", "tool v2");
  ASSERT_TRUE(linkserver::SignUpdateFolder(update.Path(), secret, 1));
  linkserver::UpdateService service({0, update.Path(), uploads.Path(), false});
  ASSERT_TRUE(service.Start());
  setenv("VEXA_UPDATE_INTERVAL_MS", "1000", 1);
  RunningProgram program("800\n600\n",
                         [&](const TempFolder& base) {
                           PortConfig port;
                           port.connectionPort = service.Port();
                           port.shouldUpdate = true;
                           ASSERT_TRUE(port.Save(base / "Port.cfg"));
                           base.WriteFile("Viewer/Viewer.ini", "1\n127.0.0.1\n");
                           base.WriteFile("Viewer/settings.cfg",
                                          "# the update key\nUpdatePublicKey = " + open + "\n");
                           base.WriteFile("Viewer/tool.dat", "tool v1");
                         },
                         {"--dicom-port", "0"});
  unsetenv("VEXA_UPDATE_INTERVAL_MS");
  const auto deadline = Clock::now() + kPatience;
  const std::string refused =
      "Update refused: the update's version 1 is not above the installed version 1";
  while (program.ThreadLogs("Rnnr").find(refused) == std::string::npos && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string log = program.ThreadLogs("Rnnr");
  // Kept beside the test's screenshots.
  std::ofstream("program_update_rnnr.log", std::ios::binary) << log;
  EXPECT_EQ(ReadWholeFile(program.Base() / "Viewer/tool.dat"), "tool v2") << log;
  EXPECT_NE(log.find("Update: installed 1 files of version 1"), std::string::npos) << log;
  EXPECT_NE(log.find(refused), std::string::npos) << "the second run brings the same update:\n"
                                                  << log;
  EXPECT_LT(log.find("Update: installed"), log.find(refused));
}

// The demo patient's way to the alignment tool in a 1500 x 950 window, where this machine's fonts
// put them: the master form's Home, the question's Yes, the case start form's Male, Brain, Lung and
// Finish, the key panel's tab and its QuadView switch, the tool's Align switch, the info panel's
// left box of "Respiratory system", and where the pointer rests (no tooltip, no form).
struct ChestPoint {
  int x, y;
};
constexpr int kChestWidth = 1500, kChestHeight = 950;
constexpr ChestPoint kChestHome{1309, 33}, kChestYes{711, 517}, kChestMale{599, 447},
    kChestBrain{590, 436}, kChestLung{583, 423}, kChestFinish{548, 553}, kChestKeyTab{9, 645},
    kChestQuadView{42, 778}, kChestAlign{357, 361}, kChestRespiratoryLeft{1170, 211},
    kChestRest{1400, 900};
// The case start form's close box there (the way back to the case), the tool's "Reset" and the
// coronal key view's turn handle.
constexpr ChestPoint kChestCaseStartClose{1070, 370}, kChestReset{361, 415},
    kChestCoronalTurn{1140, 523};
// The tool's key views: the axial one top left, the sagittal and coronal ones below.
struct KeyBox {
  int x0, y0, x1, y1;
};
constexpr KeyBox kAxialKey{408, 111, 783, 507}, kSagittalKey{408, 508, 783, 903},
    kCoronalKey{784, 508, 1157, 903};
// Air in the axial view (its top left corner, outside the body; inside the right lung) and in the
// sagittal view (in front of the chest, within the scan's height).
constexpr KeyBox kAxialCornerAir{412, 116, 470, 160}, kAxialLungAir{490, 300, 530, 340},
    kSagittalAir{412, 560, 460, 600};
// The axial key view draws 396 pixels (its height) over the chest's largest extent, 358.4 mm.
constexpr double kAxialKeyPixelsPerMm = 396 / 358.4;

int PixelsWhere(const WindowPixels& p, const KeyBox& box,
                const std::function<bool(int, int, int)>& test) {
  int count = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
      count += test(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                    static_cast<int>(rgb & 255));
    }
  return count;
}
int BlackPixels(const WindowPixels& p, const KeyBox& box) {
  return PixelsWhere(p, box, [](int r, int g, int b) { return r == 0 && g == 0 && b == 0; });
}
int Area(const KeyBox& box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }
// The reference outlines' green (40, 255, 120) laid over the scan; the lungs' pale blue (150, 200,
// 255).
bool ReferenceGreen(int r, int g, int b) { return g >= r + 40 && g >= b + 20; }
bool LungBlue(int r, int g, int b) {
  return b >= r + 40 && b >= g + 10 && b >= 120;
}  // not the forms' navy
int ReferencePixels(const WindowPixels& p, const KeyBox& box) {
  return PixelsWhere(p, box, ReferenceGreen);
}

// The first reference-green pixel from the left along row y of the box, and from the top along
// column x; -1 when there is none.
int GreenFromLeft(const WindowPixels& p, const KeyBox& box, int y) {
  for (int x = box.x0; x < box.x1; ++x) {
    const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
    if (ReferenceGreen((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)) return x;
  }
  return -1;
}
int GreenFromTop(const WindowPixels& p, const KeyBox& box, int x) {
  for (int y = box.y0; y < box.y1; ++y) {
    const uint32_t rgb = p.rgb[static_cast<size_t>(y) * p.width + x];
    if (ReferenceGreen((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)) return y;
  }
  return -1;
}

// The shift (dx, dy), each from -5 to 50 pixels, that lays the most reference-green pixels of the
// box in `before` onto reference-green pixels in `after`.
std::pair<int, int> GreenShift(const WindowPixels& before, const WindowPixels& after,
                               const KeyBox& box) {
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  const auto mask = [&](const WindowPixels& p) {
    std::vector<uint8_t> m(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t rgb = p.rgb[static_cast<size_t>(box.y0 + y) * p.width + box.x0 + x];
        m[static_cast<size_t>(y) * w + x] =
            ReferenceGreen((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
      }
    return m;
  };
  const std::vector<uint8_t> a = mask(before), b = mask(after);
  int best = -1;
  std::pair<int, int> shift{0, 0};
  for (int dy = -5; dy <= 50; ++dy)
    for (int dx = -5; dx <= 50; ++dx) {
      int matched = 0;
      // Every other row: enough to find the best shift, in a quarter of the time.
      for (int y = std::max(0, -dy); y < std::min(h, h - dy); y += 2)
        for (int x = std::max(0, -dx); x < std::min(w, w - dx); ++x)
          matched +=
              a[static_cast<size_t>(y) * w + x] & b[static_cast<size_t>(y + dy) * w + x + dx];
      if (matched > best) best = matched, shift = {dx, dy};
    }
  return shift;
}

// The atlas's translation in the atlas alignment file, as numbers (x, y); zero without a file.
std::pair<double, double> AtlasTranslationXY(const TempFolder& base) {
  std::istringstream values(AtlasTranslation(base));
  double x = 0, y = 0;
  values >> x >> y;
  return {x, y};
}

// Clicks at the point, rests the pointer and waits (bounded, naming the step) for the frame to
// change from `before`; keeps the frame as `shot`.
WindowPixels ClickForStep(unsigned long window, const ChestPoint& at, const WindowPixels& before,
                          const std::string& step, const std::string& shot,
                          int least_change = 500) {
  Click(window, at.x, at.y);
  MoveTo(window, kChestRest.x, kChestRest.y);
  const WindowPixels after = WaitForStep(window, step, [&](const WindowPixels& p) {
    return DifferentPixels(p, before) > least_change;
  });
  SaveWindowPixels(after, shot);
  return after;
}

// Clicks at the point until `done` holds: a click that comes while the program still works under
// its busy screen reaches no control (the program tests have met such a load after a case's
// start), and one that arrived shows within a few frames. Each try waits 15 s; the step fails
// after kStepPatience, naming `step`. The last pixels read.
template <typename Done>
WindowPixels ClickUntil(unsigned long window, const ChestPoint& at, const std::string& step,
                        Done done) {
  const auto deadline = Clock::now() + kStepPatience;
  WindowReader reader(window);
  WindowPixels pixels;
  do {
    MoveTo(window, at.x, at.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Click(window, at.x, at.y);
    MoveTo(window, kChestRest.x, kChestRest.y);
    const auto try_end = Clock::now() + std::chrono::seconds(15);
    do {
      pixels = reader.Read();
      if (done(pixels)) return pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < try_end);
  } while (Clock::now() < deadline);
  ADD_FAILURE() << "gave up after " << kStepPatience.count() << " s clicking for: " << step;
  return pixels;
}

// The white of the key panel's switches and their labels in the column left of the scene, right
// of the panel's tab: none while the panel is hidden, whatever the scene shows beside it.
int KeyPanelLabelPixels(const WindowPixels& p) { return WhitePixels(p, 25, 620, 120, 880); }

// How wide the case's slice is drawn: the columns of the scene, between the area preview column
// and the info panel, with more than 40 lit pixels (the orientation letters have fewer).
int SliceColumns(const WindowPixels& p) {
  int columns = 0;
  for (int x = 130; x < 1140; ++x) columns += CountLitPixels(p, x, 140, x + 1, 920) > 40;
  return columns;
}

// The scan's transform ("MX" of "Texture") in the atlas alignment file; empty without one.
std::string SavedScanMatrix(const TempFolder& base) {
  const std::string folder = base / "Viewer/Zodu/SaveFiles";
  if (!std::filesystem::exists(folder)) return "";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string text = ReadWholeFile(entry.path());
    const std::size_t scan = text.find("<Texture");
    if (text.find("<Template") == std::string::npos || scan == std::string::npos) continue;
    const char* const mx = "<MX Value=\"";
    const std::size_t start = text.find(mx, scan);
    if (start == std::string::npos) continue;
    const std::size_t value = start + std::strlen(mx);
    return text.substr(value, text.find('"', value) - value);
  }
  return "";
}
constexpr const char* kStraightScan =
    "1.00000 0.00000 0.00000 0.00000 0.00000 1.00000 0.00000 0.00000 0.00000 0.00000 1.00000 "
    "0.00000 0.00000 0.00000 0.00000 1.00000";

// Following the README's way to align the atlas on the demo patient, the user could not see what
// they aligned: the key views showed no reference outline (the demo atlas had none, and the views
// drew none), the axial key view showed no ticked structure (a structure with a model keeps no
// outline points, and the view drew no models), and the scan's air showed the form behind it.
// Now the body and lung contours lie green over the scan in all three views and move with a drag
// by the drag's amount, the ticked lung shows in the axial view, and the air is black. On the way
// the case comes back once through the case start form's close box, and the scan is turned and
// put straight again with "Reset" at the end.
TEST(Program, TheAlignmentToolShowsTheDemoPatientsReferenceOutlinesMovingWithADrag) {
  const std::string shots = "Program.AlignChest";
  RunningProgram program("1500\n950\n", MakeChestDemoData, {"--dicom-port", "0"});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kChestWidth, kChestHeight));
  const WindowPixels scene = WaitForStep(
      window, "the saved scene after Accept",
      [](const WindowPixels& p) { return CountLitPixels(p, 200, 200, 800, 700) > 50000; },
      std::chrono::seconds(180));

  const WindowPixels question =
      ClickForStep(window, kChestHome, scene, "the Home question", shots + ".0.Home.png");
  const WindowPixels sexes =
      ClickForStep(window, kChestYes, question, "the case start form", shots + ".1.Yes.png");
  const WindowPixels areas =
      ClickForStep(window, kChestMale, sexes, "the body areas", shots + ".2.Male.png");
  const WindowPixels tumours =
      ClickForStep(window, kChestBrain, areas, "the tumours", shots + ".3.Brain.png");
  ClickForStep(window, kChestLung, tumours, "the chosen tumour", shots + ".4.Lung.png", 20);
  Click(window, kChestFinish.x, kChestFinish.y);
  ASSERT_TRUE(program.WaitForLog("InfoFormTitle='Male Lung")) << program.Log();
  MoveTo(window, kChestRest.x, kChestRest.y);
  // The case opens (the chest shows below the case start form's place, where the area was black)
  // with the key panel in the same frame, which then hides at the left edge.
  WaitForStep(
      window, "the case",
      [](const WindowPixels& p) { return CountLitPixels(p, 140, 600, 1130, 950) > 40000; },
      std::chrono::seconds(180));
  WaitForStep(window, "the key panel to hide at the left edge",
              [](const WindowPixels& p) { return KeyPanelLabelPixels(p) < 20; });
  const WindowPixels fitted = WaitForRest(window, "the hidden key panel to stand still");

  // The case comes back through the case start form's close box, its slice as wide as when the
  // case opened: it was drawn at about half that, in the middle of its room.
  const WindowPixels home_again =
      ClickForStep(window, kChestHome, fitted, "the Home question again", shots + ".5a.Home.png");
  // The form itself, with its red close box where the next click goes: a frame that differs from
  // the question only by the Yes button lit under the pointer, or the busy screen, is not it.
  Click(window, kChestYes.x, kChestYes.y);
  MoveTo(window, kChestRest.x, kChestRest.y);
  const WindowPixels case_start =
      WaitForStep(window, "the case start form again", [](const WindowPixels& p) {
        return PixelsWhere(p, KeyBox{1055, 360, 1086, 381},
                           [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; }) > 30;
      });
  SaveWindowPixels(case_start, shots + ".5b.Yes.png");
  // The case loads again behind a busy screen, which under load can stand still long enough to
  // pass for the case at rest: its frames are taken once the load has logged its elements.
  const size_t loads = program.CountInLog("Loading Typical Elements");
  Click(window, kChestCaseStartClose.x, kChestCaseStartClose.y);
  MoveTo(window, kChestRest.x, kChestRest.y);
  ASSERT_TRUE(program.WaitForLogAgain("Loading Typical Elements", loads)) << program.Log();
  WaitForStep(
      window, "the case back after the close box",
      [&](const WindowPixels& p) {
        return DifferentPixels(p, case_start) > 100000 && SliceColumns(p) > 100;
      },
      std::chrono::seconds(180));
  WaitForStep(window, "the key panel to hide again",
              [](const WindowPixels& p) { return KeyPanelLabelPixels(p) < 20; });
  const WindowPixels back = WaitForRest(window, "the case back at rest");
  SaveWindowPixels(back, shots + ".5c.CaseBack.png");
  EXPECT_GT(SliceColumns(fitted), 600) << "the slice fitted when the case opened";
  EXPECT_NEAR(SliceColumns(back), SliceColumns(fitted), 3) << "the slice's width, back";

  for (int step = 0; step < 3; ++step) {
    MoveTo(window, kChestKeyTab.x + step, kChestKeyTab.y + step);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const WindowPixels hovered = WaitForStep(
      window, "the key panel to slide in under the pointer",
      [](const WindowPixels& p) { return KeyPanelLabelPixels(p) > 500; });
  const WindowPixels panel = WaitForRest(window, "the key panel to stand still");
  SaveWindowPixels(panel, shots + ".5.KeyPanel.png");
  const WindowPixels tool = ClickForStep(window, kChestQuadView, panel, "the alignment tool",
                                         shots + ".6.Tool.png", 100000);

  // The scan is opaque in the key views: its air black, not the form's face behind it.
  EXPECT_GE(BlackPixels(tool, kAxialCornerAir), Area(kAxialCornerAir) * 95 / 100)
      << "the axial view's air";
  EXPECT_GE(BlackPixels(tool, kAxialLungAir), Area(kAxialLungAir) * 95 / 100)
      << "the right lung's air";
  EXPECT_GE(BlackPixels(tool, kSagittalAir), Area(kSagittalAir) * 95 / 100)
      << "the sagittal view's air";

  // A ticked structure shows in the axial view as it does in the others.
  const auto tick_logged = [&](const WindowPixels&) {
    return program.Log().find("Info Item Clicked (Text=Respiratory system") != std::string::npos;
  };
  ClickUntil(window, kChestRespiratoryLeft, "the tick of the lungs' box", tick_logged);
  const WindowPixels ticked = WaitForRest(window, "the ticked lungs at rest");
  SaveWindowPixels(ticked, shots + ".7.Ticked.png");
  EXPECT_GT(PixelsWhere(ticked, kAxialKey, LungBlue), 3000) << "the right lung in the axial view";

  // Align shows its handles and the reference outlines in the three views.
  ClickUntil(window, kChestAlign, "Align on (its handles)",
             [&](const WindowPixels& p) { return DifferentPixels(p, ticked) > 10000; });
  const WindowPixels aligning = WaitForRest(window, "the aligning views at rest");
  SaveWindowPixels(aligning, shots + ".8.AlignOn.png");
  for (const auto& [name, box] : {std::pair<const char*, KeyBox>{"axial", kAxialKey},
                                  {"sagittal", kSagittalKey},
                                  {"coronal", kCoronalKey}})
    EXPECT_GT(ReferencePixels(aligning, box), 3000)
        << "the reference outlines in the " << name << " view";

  // A drag moves them by the drag's amount: half the pointer's way in atlas millimetres.
  constexpr int kRow = 250, kColumn = 520;
  const int left_before = GreenFromLeft(aligning, kAxialKey, kRow),
            top_before = GreenFromTop(aligning, kAxialKey, kColumn);
  Drag(window, "1", 596, 306, 40, 24);
  MoveTo(window, kChestRest.x, kChestRest.y);
  WaitForStep(window, "the outlines moved by the drag", [&](const WindowPixels& p) {
    return GreenFromLeft(p, kAxialKey, kRow) != left_before &&
           GreenFromTop(p, kAxialKey, kColumn) != top_before;
  });
  const WindowPixels dragged = WaitForRest(window, "the moved outlines at rest");
  SaveWindowPixels(dragged, shots + ".9.Dragged.png");
  const auto [tx, ty] = AtlasTranslationXY(program.Base());
  EXPECT_NEAR(tx, 20, 1) << "the atlas alignment file";
  EXPECT_NEAR(ty, 12, 1) << "the atlas alignment file";
  ASSERT_GE(left_before, 0) << "the body's contour on row " << kRow;
  ASSERT_GE(top_before, 0) << "the body's contour on column " << kColumn;
  const auto [dx, dy] = GreenShift(aligning, dragged, kAxialKey);
  EXPECT_NEAR(dx, tx * kAxialKeyPixelsPerMm, 2) << "the outlines' move across, in pixels";
  EXPECT_NEAR(dy, ty * kAxialKeyPixelsPerMm, 2) << "the outlines' move down, in pixels";

  // The coronal view's handle turns the scan, and the turn is saved; "Reset" puts the scan
  // straight, and the pointer's next way over the key views saves that (the file kept the turn).
  Drag(window, "1", kChestCoronalTurn.x, kChestCoronalTurn.y, -30, 0);
  MoveTo(window, kChestRest.x, kChestRest.y);
  WaitForStep(window, "the turn saved", [&](const WindowPixels&) {
    const std::string saved = SavedScanMatrix(program.Base());
    return !saved.empty() && saved != kStraightScan;
  });
  SaveWindowPixels(WaitForRest(window, "the turned scan at rest"), shots + ".10.Turned.png");
  Click(window, kChestReset.x, kChestReset.y);
  for (int x = kSagittalKey.x0 + 20; x < kCoronalKey.x1; x += 40) {
    MoveTo(window, x, (kSagittalKey.y0 + kSagittalKey.y1) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  MoveTo(window, kChestRest.x, kChestRest.y);
  WaitForStep(window, "the straight scan saved after Reset and a move over the key views",
              [&](const WindowPixels&) { return SavedScanMatrix(program.Base()) == kStraightScan; });
  SaveWindowPixels(WaitForRest(window, "the straight scan at rest"), shots + ".11.Reset.png");

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  EXPECT_EQ(SavedScanMatrix(program.Base()), kStraightScan) << "kept after Shift+Escape";
}

TEST(Program, EndsCleanlyOnSigtermAndSighup) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    RunningProgram program("800\n600\n");
    ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
    kill(program.Pid(), signal_number);
    EXPECT_EQ(program.WaitForExit(), 0) << signal_number << "\n" << program.Log();
    ExpectEndsWithMainLoopAndGoodbye(program.Log());
  }
}

}  // namespace

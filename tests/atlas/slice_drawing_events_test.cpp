// The drawing tools on the axial view: the pointer's drags, releases, moves and clicks, as the
// input dispatch hands them to the body area, draw the outline of an area of interest (made into
// the slice's drawn element on release), freehand strokes and the eraser, or pan without a tool.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TenSliceArea.h"
#include "atlas/BezierObject.h"
#include "atlas/DrawnElements.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/BodyAreaPicking.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/RecordingSceneActions.h"

namespace {

// One pointer event as the dispatch derives it, sent to the handler the document routes it to:
//   d x,y  left drag (button held; the first of a drag starts it) -> OnAxialLeftDrag
//   r x,y  release ending the drag          -> OnAxialLeftDrag
//   e x,y  the move that repeats a release  -> OnAxialMouseMove (button changed, not held)
//   m x,y  move with the button up          -> OnAxialMouseMove
//   c x,y  click (press and release in place) -> OnAxialLeftClick
void Send(Scene& scene, BodyArea& area, char kind, double x, double y, bool drag_started) {
  MouseEventArgs event;
  event.dragStarted = drag_started;
  event.x = x;
  event.y = y;
  event.leftDown = kind == 'd';
  if (event.leftDown) event.dx = event.dy = 2;  // what a pan would move by
  event.leftChanged = kind == 'r' || kind == 'e' || kind == 'c';
  event.dragEnded = kind == 'r';
  event.kind = kind == 'd'                  ? MouseEventKind::LeftDrag
               : kind == 'r' || kind == 'c' ? MouseEventKind::LeftRelease
                                            : MouseEventKind::Move;
  if (kind == 'd' || kind == 'r')
    OnAxialLeftDrag(scene, area, event);
  else if (kind == 'c')
    OnAxialLeftClick(scene, area, event);
  else
    OnAxialMouseMove(scene, area, event);
}

// Runs a script of events such as "d10,10 d14,10 r14,10 e14,10".
void Play(Scene& scene, BodyArea& area, const std::string& script) {
  std::istringstream in(script);
  char previous = 0;
  for (std::string step; in >> step;) {
    double x = 0, y = 0;
    char comma = 0;
    std::istringstream(step.substr(1)) >> x >> comma >> y;
    Send(scene, area, step[0], x, y, step[0] == 'd' && previous != 'd');
    previous = step[0];
  }
}

std::vector<size_t> PieceSizes(const DrawMode& strokes) {
  std::vector<size_t> sizes;
  for (const DrawMode::Piece& piece : strokes.Pieces())
    if (!piece.empty()) sizes.push_back(piece.size());
  return sizes;
}

class SliceDrawingEvents : public testing::Test {
 protected:
  void SetUp() override {
    ObjectStateRegistry::Reset();
    connection_ = DrawnElementFinished().connect([this] { ++finished_; });
  }
  void TearDown() override {
    DeleteAllOutlines();
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ObjectStateRegistry::Reset();
  }

  RecordingSceneActions actions_;
  int finished_ = 0;
  boost::signals2::scoped_connection connection_;
};

}  // namespace

TEST_F(SliceDrawingEvents, ToolsAndHeldKeysDecideWhatTheDragsAndClicksDo) {
  // A 4-unit square drawn with the pointer, the release repeated as a move, then a plain move.
  const std::string square = "d10,10 d14,10 d14,14 d10,14 r10,14 e10,14 m12,20";
  // Five freehand points 4 apart on y = 10: the eraser at (18, 10) hits the middle one only.
  const std::string erase_middle = "c18,10";
  const struct {
    const char* what;
    bool area_tool, freehand, eraser, area_strokes;
    int held_key;  // 0: none
    bool prefill_freehand;
    std::string script;
    size_t element_points;  // 0: no drawn element
    int finished;
    std::vector<size_t> freehand_pieces;
    bool panned;
  } cases[] = {
      // clang-format off
      {"area tool: the drag's points make the element on release", true, false, false, true, 0, false, square, 4, 1,
       {}, false},
      {"area and freehand tools: the repeated release keeps the element just made", true, true, false, true, 0,
       false, square, 4, 1, {}, false},
      {"area tool with Ctrl: the click test, nothing drawn", true, false, false, true, platform::vk::kControl, false,
       square, 0, 0, {}, false},
      // Only the slice current at the last layout had area strokes: no other could be drawn on.
      {"area tool on a slice without area strokes: the drag's start gives it some", true, false, false, false, 0,
       false, square, 4, 1, {}, false},
      {"area tool on a slice without area strokes: a click draws nothing", true, false, false, false, 0, false,
       "c10,10", 0, 0, {}, false},
      {"no tool: the drag pans", false, false, false, true, 0, false, square, 0, 0, {}, true},
      {"freehand: a move with the button up ends the stroke", false, true, false, true, 0, false,
       "d10,10 d14,10 r18,10 m20,20 d30,30 d34,30 r38,30", 0, 0, {3, 3}, false},
      {"freehand with Shift: a click erases the middle point, splitting the stroke", false, true, false, true,
       platform::vk::kShift, true, erase_middle, 0, 0, {2, 2}, false},
      {"eraser alone: a click erases", false, false, true, true, 0, true, erase_middle, 0, 0, {2, 2}, false},
      // The drawing event and the click test must not hand this drag back and forth for ever.
      {"area tool with Ctrl and the eraser: the drag erases", true, false, true, true, platform::vk::kControl, true,
       "d18,10", 0, 0, {2, 2}, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    finished_ = 0;
    auto settings = std::make_shared<CurrentDrawSettings>();
    BodyArea area;
    SceneOverArea scene(area, settings);
    scene.SetActions(&actions_);
    MakeTenSliceArea(area, settings, scene.Views());
    settings->Zoom2D = 6;  // eraser radius 3 x 6 / 6 = 3
    settings->AreaOfInterestMode = c.area_tool;
    settings->FreehandMode = c.freehand;
    settings->FreehandErase = c.eraser;
    SliceRecord& slice = *area.SliceRecords[4];
    if (c.area_strokes) slice.NewDrawMode();
    if (c.prefill_freehand)
      for (float x = 10; x <= 26; x += 4) slice.FreehandStrokes.AddPoint(x, 10, settings.get());
    if (c.held_key != 0) Toolkit().Window.KeyState[c.held_key] = 0x80;
    const double translate_x = settings->TranslateX2D;

    Play(scene, area, c.script);

    EXPECT_EQ(slice.DrawnArea != nullptr ? slice.DrawnArea->Points.size() : 0u, c.element_points);
    EXPECT_EQ(finished_, c.finished);
    EXPECT_EQ(PieceSizes(slice.FreehandStrokes), c.freehand_pieces);
    EXPECT_EQ(settings->TranslateX2D != translate_x, c.panned);
    if (c.element_points > 0 && slice.DrawnArea != nullptr) {
      const std::vector<Point2f> expected = {{10, 10}, {14, 10}, {14, 14}, {10, 14}};
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(slice.DrawnArea->Points[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(slice.DrawnArea->Points[i].y, expected[i].y) << i;
      }
      ASSERT_TRUE(slice.AreaStrokes);
      EXPECT_TRUE(slice.AreaStrokes->Pieces().empty()) << "the next area starts empty";
      for (size_t i = 0; i < area.SliceRecords.size(); ++i) {
        if (i == 4) continue;
        EXPECT_EQ(area.SliceRecords[i]->DrawnArea, nullptr) << "drawn on the current slice only";
      }
    }
    std::fill(Toolkit().Window.KeyState, Toolkit().Window.KeyState + 256, 0);
    ClearDrawnAreas(area);
  }
}

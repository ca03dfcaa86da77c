// The segment list draws its shown segments in their own colours and leaves the hidden ones out.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "atlas/Segment.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SegmentManager.h"
#include "atlasviews/SliceDrawing.h"
#include "gui/GLPrimitiveRestart.h"
#include "gui/GLTaskQueue.h"
#include "support/GLTestFixture.h"

namespace {

// A flat square x0..x0 + 80, y 80..160 (window units).
vtkSmartPointer<vtkPolyData> Square(double x0) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  // Bit 0 of i picks the x side and bit 1 the y side, so the points run (x0, 80), (x0 + 80, 80),
  // (x0, 160), (x0 + 80, 160).
  for (int i = 0; i < 4; ++i) points->InsertNextPoint(i & 1 ? x0 + 80 : x0, i & 2 ? 160 : 80, 0);
  // Points 2 and 3 swap places so that the polygon follows its border; in the order 0, 1, 2, 3 its
  // edges would cross.
  const vtkIdType square[4] = {0, 1, 3, 2};
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->InsertNextCell(4, square);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

class SegmentDrawTest : public GLTestFixture {};

TEST_F(SegmentDrawTest, HiddenSegmentsAreNotDrawn) {
  SegmentManager manager;
  auto shown = std::make_shared<Segment>();
  auto hidden = std::make_shared<Segment>();
  // Square(40) spans x 40..120 and Square(200) x 200..280, so the pixels read below, (80, 120) and
  // (240, 120), are their centres.
  shown->SetPolyData(Square(40), true);
  hidden->SetPolyData(Square(200), true);
  shown->Color = {255, 0, 0, 255};
  hidden->Color = {0, 255, 0, 255};
  hidden->Hidden = true;
  manager.Add(shown);
  manager.Add(hidden);

  RenderFrame([&] {
    // Queued GL work runs inside the frame and before the draw, so that what it prepares is there
    // to be drawn.
    GLTaskQueue::Shared().RunAll();
    manager.Draw();
  });
  EXPECT_TRUE(PixelIs(80, 120, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(240, 120, {0, 0, 0, 255})) << "the hidden segment";

  hidden->Hidden = false;
  // The task queue is not run again here: clearing the flag alone must be enough to make the
  // segment appear.
  RenderFrame([&] { manager.Draw(); });
  EXPECT_TRUE(PixelIs(240, 120, {0, 255, 0, 255}));
  EXPECT_FALSE(GL::PrimitiveRestartEnabled()) << "primitive restart is off again";
}

// The slice views draw the scene's own list: its shown segments, not its hidden ones.
TEST_F(SegmentDrawTest, TheSlicePassDrawsTheScenesShownSegments) {
  Scene scene;
  auto shown = std::make_shared<Segment>();
  auto hidden = std::make_shared<Segment>();
  shown->SetPolyData(Square(40), true);
  hidden->SetPolyData(Square(200), true);
  shown->Color = {255, 0, 0, 255};
  hidden->Color = {0, 255, 0, 255};
  hidden->Hidden = true;
  // Both segments go in through the scene's own manager, and the draw call below receives only the
  // scene, so the red square can appear only if that list is used.
  scene.GetSegmentManager()->Add(shown);
  scene.GetSegmentManager()->Add(hidden);

  RenderFrame([&] {
    GLTaskQueue::Shared().RunAll();
    DrawSceneSegments(scene);
  });
  EXPECT_TRUE(PixelIs(80, 120, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(240, 120, {0, 0, 0, 255})) << "the hidden segment";
}

}  // namespace

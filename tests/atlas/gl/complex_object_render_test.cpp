// A mesh reaches the screen only through the GL task queue's upload; a clipped closed mesh shows
// its cut face filled, also when the draw leaves out the pieces a thin slab cuts away. The fixture checks after every frame that the nesting counters are at 0.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/ComplexObject.h"
#include "atlas/StripIndices.h"
#include "atlasviews/MeshDrawing.h"
#include "gui/GLPrimitiveRestart.h"
#include "gui/GLTaskQueue.h"
#include "support/ClosedBoxMesh.h"
#include "support/GLTestFixture.h"

namespace complex_object_render_test {

namespace {

// A closed box with outward faces, x 100..200, y 60..160, z -50..50 (window units).
vtkSmartPointer<vtkPolyData> Box() { return ClosedBoxMesh({100, 60, -50}, {200, 160, 50}); }

constexpr Rgba kRed = {255, 0, 0, 255};

class ComplexObjectRender : public GLTestFixture {
 protected:
  // What every strip pass does around its draws.
  static void WithRestart(const std::function<void()>& draw) {
    GL::EnablePrimitiveRestart(kStripRestartIndex);
    draw();
    GL::DisablePrimitiveRestart();
  }
};

TEST_F(ComplexObjectRender, DrawsOnceTheQueuedUploadHasRun) {
  auto box = std::make_shared<ComplexObject>();
  box->SetPolyData(Box(), false);
  ASSERT_FALSE(box->Open());
  EXPECT_EQ(box->VertexArray(), 0u);
  RenderFrame([&] { WithRestart([&] { DrawMeshColored(*box, kRed); }); });
  EXPECT_TRUE(PixelIs(150, 110, {0, 0, 0, 255}));  // not uploaded yet: nothing drawn

  // The queue holds the upload; dropping the object first must not leave it dangling.
  auto dropped = std::make_shared<ComplexObject>();
  dropped->SetPolyData(Box(), false);
  dropped.reset();
  RenderFrame([&] {
    GLTaskQueue::Shared().RunAll();
    WithRestart([&] { DrawMeshColored(*box, kRed); });
  });
  EXPECT_NE(box->VertexArray(), 0u);
  EXPECT_TRUE(PixelIs(150, 110, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(250, 110, {0, 0, 0, 255}));
}

TEST_F(ComplexObjectRender, ClippedClosedMeshIsCappedWhereItIsCut) {
  ComplexObject box;
  box.SetPolyData(Box(), false);
  RenderFrame([] { GLTaskQueue::Shared().RunAll(); });
  // Keep the half of the box behind z = 0; the viewer looks into it from +z.
  const GLClipPlane cut{{0, 0, -1, 0}, {0, 0, 0}, -1};
  // With back faces culled an uncapped cut shows nothing inside; find which winding that is.
  GLenum culled_winding = 0;
  for (GLenum winding : {GL_CCW, GL_CW}) {
    std::vector<GLClipPlane> planes = {cut};
    RenderFrame([&] {
      glEnable(GL_CULL_FACE);
      glFrontFace(winding);
      WithRestart([&] { DrawMeshWithPlanesTransformed(box, kRed, planes, glm::dmat4(1.0)); });
      glDisable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
    });
    if (PixelIs(150, 110, {0, 0, 0, 255})) culled_winding = winding;
  }
  ASSERT_NE(culled_winding, 0u);
  std::vector<GLClipPlane> planes = {cut};
  RenderFrame([&] {
    glEnable(GL_CULL_FACE);
    glFrontFace(culled_winding);
    WithRestart([&] { DrawMeshClipped(box, kRed, planes); });
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  });
  EXPECT_TRUE(PixelIs(150, 110, {255, 0, 0, 255}));  // the cap
  EXPECT_TRUE(PixelIs(250, 110, {0, 0, 0, 255}));    // nothing outside the box
  EXPECT_EQ(planes[0].number, -1);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

// A thin slab through a sphere of many strips: the passes draw only the pieces their planes keep,
// and the two caps share one count taken on the side of the slab with less of the sphere, so the
// cut must still be filled exactly over the sphere's cross-section at the slab, whether the slab
// crosses the middle or, the sphere moved by the matrix, near its top or its bottom.
TEST_F(ComplexObjectRender, ASlabThroughAMeshOfManyStripsIsCappedOverItsCrossSection) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetRadius(60);
  source->SetThetaResolution(48);
  source->SetPhiResolution(48);
  source->Update();
  ComplexObject sphere;
  sphere.SetPolyData(source->GetOutput(), false);
  ASSERT_FALSE(sphere.Open());
  RenderFrame([] { GLTaskQueue::Shared().RunAll(); });
  const struct {
    double depth;               // of the sphere's centre
    int inside, outside;        // pixel distances from the centre across the window
  } cases[] = {{0, 55, 65}, {-50, 28, 38}, {50, 28, 38}};  // cross-sections of radius 60 and about 33
  for (const auto& c : cases) {
    std::vector<GLClipPlane> slab(2);
    slab[0].equation = {0, 0, 1, 2};
    slab[1].equation = {0, 0, -1, 0};
    const glm::dmat4 placed = glm::translate(glm::dmat4(1.0), glm::dvec3(150, 110, c.depth));
    RenderFrame(
        [&] { WithRestart([&] { DrawMeshClippedTransformed(sphere, kRed, slab, placed); }); });
    for (const auto& [x, y] : {std::pair{150, 110}, {150 + c.inside, 110}, {150, 110 - c.inside}})
      EXPECT_TRUE(PixelIs(x, y, {255, 0, 0, 255})) << c.depth << " at " << x << ", " << y;
    for (const auto& [x, y] : {std::pair{150 + c.outside, 110}, {150, 110 - c.outside}})
      EXPECT_TRUE(PixelIs(x, y, {0, 0, 0, 255})) << c.depth << " at " << x << ", " << y;
  }
}

// Where the program moves no point, a cut is counted from the loops the plane cuts out of the mesh
// instead of from the mesh's faces on one side of it; the caps must cover the same pixels either
// way: a slab through the middle and near the top of a sphere, a tilted plane, and two planes
// that form no slab. The faces are counted when the program may move points (a reach above 0).
TEST_F(ComplexObjectRender, ACutCountedFromItsLoopsCapsTheSamePixelsAsOneCountedFromTheFaces) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  source->SetRadius(60);
  source->SetThetaResolution(40);
  source->SetPhiResolution(30);
  source->Update();
  ComplexObject sphere;
  sphere.SetPolyData(source->GetOutput(), false);
  RenderFrame([] { GLTaskQueue::Shared().RunAll(); });
  const auto plane = [](double a, double b, double c, double d) {
    GLClipPlane p;
    p.equation = {a, b, c, d};
    return p;
  };
  const struct {
    const char* name;
    double depth;  // of the sphere's centre
    std::vector<GLClipPlane> planes;
  } cases[] = {
      {"slab through the middle", 0, {plane(0, 0, 1, 2), plane(0, 0, -1, 0)}},
      {"slab near the top", -47, {plane(0, 0, 1, 2), plane(0, 0, -1, 0)}},
      {"tilted plane", 0, {plane(0.4, 0.2, -1, 5)}},
      {"two planes, no slab", 10, {plane(0, 0, -1, 0), plane(-1, 0, 0, 160)}},
  };
  glm::dvec3& reach = MeshVertexShiftBound();
  for (const auto& c : cases) {
    const glm::dmat4 placed = glm::translate(glm::dmat4(1.0), glm::dvec3(150, 110, c.depth));
    const auto frame = [&](const glm::dvec3& shift) {
      reach = shift;
      std::vector<GLClipPlane> planes = c.planes;
      RenderFrame(
          [&] { WithRestart([&] { DrawMeshClippedTransformed(sphere, kRed, planes, placed); }); });
      reach = glm::dvec3(0);
      std::vector<ColorRGBA> pixels;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
      return pixels;
    };
    const std::vector<ColorRGBA> from_loops = frame(glm::dvec3(0));
    const std::vector<ColorRGBA> from_faces = frame(glm::dvec3(1e-9));
    int differing = 0, red = 0;
    for (size_t i = 0; i < from_loops.size(); ++i) {
      differing += from_loops[i] != from_faces[i];
      red += from_loops[i].r == 255;
    }
    EXPECT_GT(red, 1000) << c.name;
    EXPECT_EQ(differing, 0) << c.name;
  }
}

}  // namespace

}  // namespace complex_object_render_test

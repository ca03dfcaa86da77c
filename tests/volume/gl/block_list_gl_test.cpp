// The block list is drawn from vertex and index buffers instead of a call per vertex; drawn,
// each part (every face, the outer faces) must give the same pixels as its faces sent one vertex
// at a time, depth ties included, leave the current colour where the per-vertex form left it,
// and put back the array state it changes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gui/ColorRGBA.h"
#include "support/GLTestFixture.h"
#include "volume/BlockFaces.h"
#include "volume/GLVolumeGraphics.h"
#include "volume/block_faces_reference.h"
#include "volume/VolumeBlockNode.h"

namespace {

class BlockListGLTest : public GLTestFixture {
 protected:
  // Frames the unit cube turned so that three sides of it show, depth tested as the face passes
  // draw it, then draws.
  void DrawTurned(const std::function<void()>& draw) {
    RenderFrame([&] {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glOrtho(-1, 1, -0.75, 0.75, -3, 3);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      glRotated(30, 1, 0, 0);
      glRotated(-40, 0, 1, 0);
      glTranslated(-0.5, -0.5, -0.5);
      glDisable(GL_BLEND);
      glEnable(GL_DEPTH_TEST);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw();
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopAttrib();
    });
  }

  std::vector<ColorRGBA> Pixels() const {
    std::vector<ColorRGBA> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(PixelAt(x, y));
    return pixels;
  }
};

// The faces as the lists were recorded before: one call per colour and vertex.
void DrawOneByOne(const std::vector<BlockFace>& faces) {
  glBegin(GL_QUADS);
  for (const BlockFace& face : faces)
    for (const auto& corner : face.corners) {
      glColor3fv(corner);
      glVertex3fv(corner);
    }
  glEnd();
}

TEST_F(BlockListGLTest, ListsDrawTheSamePixelsAsTheirFacesOneByOne) {
  // A 16^3 grid with a ball of high values and a ramp along x: boxes of several sizes, some
  // pruned, with faces shared between neighbours.
  constexpr int kSide = 16;
  std::vector<float> voxels;
  for (int z = 0; z < kSide; ++z)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double r = std::hypot(x - 7.5, y - 7.5, z - 7.5);
        voxels.push_back(r < 6 ? 1.0f : static_cast<float>(x) / (4 * kSide));
      }
  VolumeBlockNode tree;
  tree.BuildRoot(VoxelGrid{voxels.data(), kSide, kSide, kSide}, 2, 2, 2);
  tree.Classify(5, 0.1f, 1.0f);
  BlockFaceCollector collector;
  tree.Draw(5, collector);
  ASSERT_GT(collector.faces.size(), 6u);
  const std::vector<BlockFace> outer = OuterFaces(collector.faces);
  ASSERT_LT(outer.size(), collector.faces.size());

  BlockListRecord record;
  TheGLVolumeGraphics().RecordBlockList(record, BlockListFacesOf(tree, 5));
  ASSERT_NE(record.buffer, 0u);
  ASSERT_NE(record.index_buffer, 0u);
  // A buffer of the caller's stays bound, as corners and as indices, across the draw.
  GLuint callers_buffer = 0;
  glGenBuffers(1, &callers_buffer);
  struct Case {
    const char* name;
    bool outer;
    const std::vector<BlockFace>& faces;
  };
  for (const Case& c :
       {Case{"all faces", false, collector.faces}, Case{"outer faces", true, outer}}) {
    SCOPED_TRACE(c.name);
    GLfloat after_list[4] = {}, after_one_by_one[4] = {};
    GLint bound_after = 0, indices_bound_after = 0;
    GLboolean arrays_after[2] = {GL_TRUE, GL_TRUE};
    DrawTurned([&] {
      glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
      glBindBuffer(GL_ARRAY_BUFFER, callers_buffer);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, callers_buffer);
      DrawBlockList(record, c.outer);
      glGetFloatv(GL_CURRENT_COLOR, after_list);
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound_after);
      glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indices_bound_after);
      arrays_after[0] = glIsEnabled(GL_VERTEX_ARRAY);
      arrays_after[1] = glIsEnabled(GL_COLOR_ARRAY);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    });
    EXPECT_EQ(static_cast<GLuint>(bound_after), callers_buffer);
    EXPECT_EQ(static_cast<GLuint>(indices_bound_after), callers_buffer);
    EXPECT_FALSE(arrays_after[0]);
    EXPECT_FALSE(arrays_after[1]);
    const std::vector<ColorRGBA> from_list = Pixels();
    DrawTurned([&] {
      glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
      DrawOneByOne(c.faces);
      glGetFloatv(GL_CURRENT_COLOR, after_one_by_one);
    });
    const std::vector<ColorRGBA> one_by_one = Pixels();
    int differing = 0, lit = 0;
    for (size_t i = 0; i < one_by_one.size(); ++i) {
      const ColorRGBA& a = from_list[i];
      const ColorRGBA& b = one_by_one[i];
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
      if (b.r + b.g + b.b > 0) ++lit;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, kWidth * kHeight / 10);  // the boxes fill a good part of the frame
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(after_list[k], after_one_by_one[k]);
  }
  glDeleteBuffers(1, &callers_buffer);
  TheGLVolumeGraphics().ReleaseBlockList(record);
  EXPECT_EQ(record.buffer, 0u);
}

}  // namespace
